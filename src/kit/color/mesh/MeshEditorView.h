#pragma once

#include "kit/color/mesh/MeshEditorModel.h"

#include <QWidget>
#include <functional>

namespace pictavo {

// The mesh picker's preview: the mesh with a marker per colour point (mode 0), or the swirl
// centre (mode 1). `onWillChange` fires at every press before anything changes, `onSelect`
// after the selection changed, `onChange` after the mesh changed by mouse.
class MeshEditorView : public QWidget {
public:
    explicit MeshEditorView(QWidget *parent = nullptr);

    MeshEditorModel &model() { return model_; }
    const MeshEditorModel &model() const { return model_; }

    std::function<void()> onChange;
    std::function<void()> onSelect;
    std::function<void()> onWillChange;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    MeshEditorModel model_;
};

} // namespace pictavo
