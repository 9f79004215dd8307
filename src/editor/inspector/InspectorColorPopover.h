#pragma once

#include <QPointer>
#include <QWidget>

namespace pictavo {

class ColorWellRow;

// The colour popover of the inspector's colour wells: a popup beside the well that hosts one
// paint editor at a time and refits to its content whenever a tab panel inside changes height.
// It is made once per inspector and reused; opening it for another well moves it there.
class InspectorColorPopover : public QWidget {
public:
    explicit InspectorColorPopover(QWidget *parent = nullptr);
    ~InspectorColorPopover() override;

    // Shows `content` anchored at the well's right edge and marks the well active.
    void open(QWidget *content, ColorWellRow *well);
    QWidget *content() const { return content_; }
    ColorWellRow *activeWell() const { return well_; }
    // Lays the content out again and takes its fitting size when it differs by more than half a
    // point.
    void refit();

protected:
    void hideEvent(QHideEvent *) override;

private:
    QPointer<QWidget> content_;
    QPointer<ColorWellRow> well_;
    std::uint64_t observer_ = 0;
};

} // namespace pictavo
