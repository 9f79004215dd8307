#pragma once

#include "FakeCommandHost.h"
#include "canvas/automation/BulkConfig.h"

#include <QDir>
#include <optional>

namespace pictavo::test {

// A fake editor that also serves the scene builder's editor operations: the canvas size is
// fixed on the framing as the editor does, one style preset ("Big": font size 50) exists, and
// exports write the canvas's own export rendering as PNG.
class SceneEditor : public FakeEditor {
public:
    using FakeEditor::FakeEditor;

    bool debugApplyAnnoPresetNamed(const std::string &name, std::int64_t index) override {
        return name == "Big" && BulkConfig::debugConfigAnno(view, index, {{"fontSize", 50}});
    }
    void debugFixCanvas(std::optional<double> width, std::optional<double> height, double alignX,
                        double alignY) override {
        ++fixes;
        CanvasFraming &f = view.document().framing;
        QSizeF size = f.bgCanvasSize.value_or(view.document().image().pointSize);
        if (width)
            size.setWidth(*width);
        if (height)
            size.setHeight(*height);
        f.bgSizeMode = true;
        f.bgCanvasSize = size;
        f.bgAlignX = alignX;
        f.bgAlignY = alignY;
        view.refreshCard(CardRefresh::relayout);
    }
    bool debugExport(const std::string &path, bool selectionOnly) override {
        (void)selectionOnly;
        const auto image = view.exportRep();
        return image && image->save(QString::fromStdString(path), "PNG");
    }

    int fixes = 0;
};

} // namespace pictavo::test
