#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

class QAbstractScrollArea;
class QScrollBar;

namespace pictavo {

class BlendScroller;

// Scroll bars that float over a scroll area's viewport instead of taking room beside it: the
// area's own bars are turned off (they keep the range and value), and two knob-only
// `BlendScroller`s drawn above the viewport's right and bottom edges mirror them both ways. A
// bar shows only while there is something to scroll. Owned by the area.
// A style or theme change may bring the area's own bars back (a style that prefers classic
// bars, a theme switched at run time): at the next turn of the event loop the area gets its
// floating bars again, whatever the new style prefers, and they are placed for it.
class OverlayScrollers : public QObject {
    Q_OBJECT

public:
    explicit OverlayScrollers(QAbstractScrollArea *area);

    BlendScroller *vertical() const { return vertical_; }
    BlendScroller *horizontal() const { return horizontal_; }

    // Where the bars lie over a viewport (in the area's coordinates): along its right and
    // bottom edges, `thickness` thick; the horizontal one stops short of the vertical one when
    // both show. An empty rectangle for a bar that does not show.
    struct Placement {
        QRect vertical;
        QRect horizontal;
    };
    static Placement place(QRect viewport, bool verticalShows, bool horizontalShows, int thickness);

    // Places and shows the bars again (after a range or geometry change).
    void relayout();
    // Turns the area's own bars off again and places the floating ones (after a style change).
    void restore();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void mirror(QScrollBar *inner, BlendScroller *outer);

    QAbstractScrollArea *area_;
    bool restorePending_ = false;
    QPointer<BlendScroller> vertical_;
    QPointer<BlendScroller> horizontal_;
};

} // namespace pictavo
