#pragma once

#include "document/Tool.h"
#include "editor/inspector/StylePresetActions.h"

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>
#include <optional>

namespace pictavo {

class CanvasView;

// The object inspector's three preset areas, rebuilt from the preset stores: the grid of shape
// styles, the grid of line styles and the annotation presets of one tool (a list for text, a
// grid for the others). Grids hold rows of at most five 48 x 37 swatches ending in the dashed
// save button; every swatch carries its preset's visible index as its tag, valid until the
// next rebuild. The buttons call StylePresetActions on the current canvas.
class StylePresetGrids {
public:
    struct Hooks {
        std::function<CanvasView *()> canvas;
        std::function<void()> syncObjectControls;
        std::function<void()> focusCanvas;
        std::function<void(const Color &)> showObjectColor;
        // The name and deletion questions (see StylePresetActions::Hooks).
        decltype(StylePresetActions::Hooks::askText) askText;
        decltype(StylePresetActions::Hooks::confirmDelete) confirmDelete;
    };

    // The stacks are vertical-box widgets; a missing one makes its rebuild do nothing.
    StylePresetGrids(QWidget *shapeStack, QWidget *lineStack, QWidget *annoStack, Hooks hooks);

    // The tool whose annotation presets the area shows.
    Tool annoPresetTool = Tool::text;

    void rebuildShapePresets();
    void rebuildLinePresets();
    void rebuildAnnoPresets();
    // Shows the presets of `tool` and rebuilds.
    void showAnnoPresets(Tool tool);

    // The preset actions on the current canvas, their follow-ups wired to these areas; null
    // without a canvas. They live as long as these areas, since a question they ask may be
    // answered later.
    StylePresetActions *actions();

    QWidget *shapeStack() const { return shapeStack_; }
    QWidget *lineStack() const { return lineStack_; }
    QWidget *annoStack() const { return annoStack_; }

private:
    void withActions(const std::function<void(StylePresetActions &)> &f);
    // Rows of five 48 x 37 swatches (tags 0, 1, …) and the dashed save button.
    void fillGrid(QWidget *stackView, const std::vector<QImage> &images, const char *toolTipSource,
                  void (StylePresetActions::*apply)(int), void (StylePresetActions::*remove)(int),
                  void (StylePresetActions::*save)());

    QPointer<QWidget> shapeStack_, lineStack_, annoStack_;
    Hooks hooks_;
    QPointer<CanvasView> actionsCanvas_;
    std::vector<std::unique_ptr<StylePresetActions>> actions_; // the last is the current one
};

} // namespace pictavo
