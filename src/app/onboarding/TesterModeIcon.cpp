/*
 * Shows the icon, counts quick taps on it to toggle the shared tester mode, and repaints whenever
 * that mode reports a change. The TesterMode is held by reference and must outlive the widget.
 */
#include "app/onboarding/TesterModeIcon.h"

#include "app/onboarding/OKComponents.h"
#include "foundation/TesterMode.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace pictavo {

TesterModeIcon::TesterModeIcon(double size, TesterMode &tester, QWidget *parent, Clock clock)
    : QWidget(parent), size_(size), tester_(tester), clock_(std::move(clock)) {
    if (!clock_)
        clock_ = [] {
            using namespace std::chrono;
            return duration<double>(steady_clock::now().time_since_epoch()).count();
        };
    // A size of 64 gives a side of 72, which leaves 4 pixels around the centred icon for the ring.
    const int side = int(std::lround(size + 8));
    setFixedSize(side, side);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *icon = new AppIconView(size);
    // Clicks on the icon must reach this widget, since it counts them.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(icon, 0, Qt::AlignCenter);
    observer_ = tester_.observe([this](bool) { update(); });
}

// The observer captures this, so it must not stay registered past destruction.
TesterModeIcon::~TesterModeIcon() {
    tester_.unobserve(observer_);
}

void TesterModeIcon::tap() {
    const double now = clock_();
    // A gap of exactly 2 seconds still continues the run.
    if (now - lastClick_ > 2.0)
        clicks_ = 0;
    lastClick_ = now;
    ++clicks_;
    if (clicks_ >= 8) {
        clicks_ = 0;
        tester_.toggle();
    }
}

void TesterModeIcon::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        tap();
}

void TesterModeIcon::paintEvent(QPaintEvent *) {
    if (!tester_.enabled())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double radius = size_ * 0.225 + 3;
    p.setPen(QPen(QColor(0xFF, 0x3B, 0x30), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius - 1, radius - 1);
}

} // namespace pictavo
