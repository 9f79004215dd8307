/*
 * Puts a short-lived circle at the pointer for each press of button 1 or 3 that the hook reports.
 * The subscription's callback hands over to the event loop, where flash() opens a ripple window
 * that animates and closes by itself. The only state kept between clicks is the subscription
 * token, zero while there is none.
 */
#include "capture/recording/ClickHighlighter.h"

#include "capture/recording/OverlayPanel.h"
#include "platform/DebugLog.h"
#include "platform/PointerHook.h"

#include <QCursor>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

namespace pictavo {

namespace {

// The system blue.
const QColor kRippleBlue(0x00, 0x7A, 0xFF);

// A circle that grows from 0.35 to full size in 0.35 s while it fades out over 0.45 s.
class Ripple : public QWidget {
public:
    Ripple() {
        OverlayPanel::configure(this);
        // Nothing else owns the ripple, so the close() that flash() schedules is also what frees
        // it.
        setAttribute(Qt::WA_DeleteOnClose);
        auto *clock = new QVariantAnimation(this);
        // The value runs to 450 over 450 ms with linear easing, so it can be read directly as
        // elapsed milliseconds.
        clock->setStartValue(0.0);
        clock->setEndValue(450.0);
        clock->setDuration(450);
        connect(clock, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            elapsedMs_ = v.toDouble();
            update();
        });
        clock->start();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        // At 175 ms the scale is 0.35 + 0.65 * 0.5 = 0.675 and the opacity about 0.61. From 350 ms
        // the size stays full while the fade goes on.
        const double scale = 0.35 + 0.65 * std::min(1.0, elapsedMs_ / 350.0);
        const double opacity = std::max(0.0, 1.0 - elapsedMs_ / 450.0);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(opacity);
        const double side = ClickHighlighter::rippleSide * scale;
        const QRectF circle(QPointF(width() - side, height() - side) / 2, QSizeF(side, side));
        QColor fill = kRippleBlue, border = kRippleBlue;
        fill.setAlphaF(0.4);
        border.setAlphaF(0.8);
        p.setBrush(fill);
        p.setPen(QPen(border, 2 * scale));
        // The inset is half the pen's width, which keeps the border's outer edge inside the window
        // at full size.
        p.drawEllipse(circle.adjusted(scale, scale, -scale, -scale));
    }

private:
    double elapsedMs_ = 0;
};

} // namespace

ClickHighlighter &ClickHighlighter::shared() {
    static ClickHighlighter highlighter;
    return highlighter;
}

void ClickHighlighter::start() {
    if (token_)
        return;
    token_ = PointerHook::shared().subscribe([](const PointerHook::Event &e) {
        if (e.kind != PointerHook::Event::Kind::press || (e.button != 1 && e.button != 3))
            return;
        // Where the pointer is now, as the ripple is drawn.
        QTimer::singleShot(0, [] { flash(QCursor::pos()); });
    });
    // The token stays zero here, so isRunning() is false and a later start() tries again.
    if (!token_)
        DebugLog::log("recording: no pointer hook, clicks are not highlighted");
}

void ClickHighlighter::stop() {
    if (!token_)
        return;
    PointerHook::shared().unsubscribe(token_);
    token_ = 0;
}

QWidget *ClickHighlighter::flash(QPointF p) {
    auto *ripple = new Ripple;
    // A point at (100.4, 200.6) rounds to (100, 201), and with a half side of 28 the window's
    // corner lands at (72, 173).
    const int half = rippleSide / 2;
    ripple->setGeometry(int(std::lround(p.x())) - half, int(std::lround(p.y())) - half, rippleSide,
                        rippleSide);
    ripple->show();
    ripple->raise();
    // The lifetime outlasts the 450 ms fade, so the circle is already invisible when it closes.
    // With the ripple as context, the timer does nothing if the window is gone sooner.
    QTimer::singleShot(rippleLifetimeMs, ripple, [ripple] { ripple->close(); });
    return ripple;
}

} // namespace pictavo
