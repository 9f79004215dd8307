#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <map>

class QAbstractScrollArea;
class QPropertyAnimation;
class QScrollBar;

namespace pictavo {

// Scrollers that show while their view scrolls and fade out shortly after: each scroll shows
// the view's vertical scroller at once, and 0.5 s after the last one it fades out over 0.25 s.
// The delay runs on the editors' clock; the fade animates the scroller's opacity.
class ScrollerFade : public QObject {
public:
    static constexpr double hideDelay = 0.5;
    static constexpr int fadeMilliseconds = 250;

    explicit ScrollerFade(QObject *parent = nullptr);

    // The scroller a view shows while scrolling: the bar it floats over its viewport when it
    // has one, else its own vertical bar unless that is turned off; none otherwise.
    static QScrollBar *verticalScroller(QAbstractScrollArea *area);
    // The opacity a scroller is drawn at (1 for one that never faded).
    static double opacity(const QScrollBar *scroller);

    // Follows the view's scrolling: its scroller starts hidden, and each scroll calls
    // `scrolled` (when set) and then bumps the view.
    void watch(QAbstractScrollArea *area, std::function<void()> scrolled = {});
    // Shows the view's scroller at once and (re)starts its hide delay.
    void bump(QAbstractScrollArea *area);
    // The running fade of a scroller, if any (for tests and for stopping it).
    QPropertyAnimation *fadeOf(const QScrollBar *scroller) const;

private:
    static void setOpacity(QScrollBar *scroller, double value);
    void fadeOut(QScrollBar *scroller);

    // A bump replaces the pending hide of its scroller: older hides find a newer serial.
    std::map<const QScrollBar *, quint64> serials_;
    std::map<const QScrollBar *, QPointer<QPropertyAnimation>> fades_;
    quint64 nextSerial_ = 0;
};

} // namespace pictavo
