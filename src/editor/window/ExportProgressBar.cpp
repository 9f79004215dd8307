#include "editor/window/ExportProgressBar.h"

#include "kit/theme/EditorTheme.h"
#include "platform/ScreenFrameRate.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace pictavo {

namespace {

constexpr double radius = 3;

// What assistive technology reads: a progress bar with its value.
class BarAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit BarAccessible(ExportProgressBar *bar)
        : QAccessibleWidget(bar, QAccessible::ProgressBar) {}
    void *interface_cast(QAccessible::InterfaceType t) override {
        return t == QAccessible::ValueInterface ? static_cast<QAccessibleValueInterface *>(this)
                                                : QAccessibleWidget::interface_cast(t);
    }
    QVariant currentValue() const override { return bar().value(); }
    void setCurrentValue(const QVariant &) override {}
    QVariant maximumValue() const override { return bar().maximum(); }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 0; }

private:
    const ExportProgressBar &bar() const { return *static_cast<ExportProgressBar *>(widget()); }
};

QAccessibleInterface *barFactory(const QString &, QObject *object) {
    if (auto *bar = dynamic_cast<ExportProgressBar *>(object))
        return new BarAccessible(bar);
    return nullptr;
}

int frameMilliseconds() {
    return int(std::lround(1000.0 * primaryScreenFrameSeconds()));
}

} // namespace

ExportProgressBar::ExportProgressBar(int maximum, QWidget *parent)
    : QWidget(parent), maximum_(std::max(1, maximum)) {
    static const bool installed = [] {
        QAccessible::installFactory(barFactory);
        return true;
    }();
    (void)installed;
    // It fills all of itself, so the sheet beneath is never repainted with it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    pacer_.setSingleShot(true);
    pacer_.setInterval(frameMilliseconds());
    QObject::connect(&pacer_, &QTimer::timeout, this, [this] { flush(); });
}

void ExportProgressBar::setValue(int value) {
    value = std::clamp(value, 0, maximum_);
    if (value == value_)
        return;
    value_ = value;
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, value_);
        QAccessible::updateAccessibility(&event);
    }
    if (!isVisible()) {
        // Nothing on the screen to keep in step: the next showing draws the value.
        painted_ = value_;
        return;
    }
    // The first change after a quiet frame is drawn at once; the rest wait for the next frame.
    if (!pacer_.isActive())
        flush();
}

double ExportProgressBar::doneWidth(int value) const {
    return double(width()) * double(value) / double(maximum_);
}

void ExportProgressBar::flush() {
    if (value_ == painted_)
        return;
    // The strip between the two ends, with room for the rounded end on either side.
    const double from = std::min(doneWidth(painted_), doneWidth(value_));
    const double to = std::max(doneWidth(painted_), doneWidth(value_));
    const int margin = int(std::ceil(radius)) + 1;
    const int left = std::max(0, int(std::floor(from)) - margin);
    const int right = std::min(width(), int(std::ceil(to)) + margin);
    painted_ = value_;
    update(QRect(left, 0, right - left, height()));
    pacer_.start();
}

void ExportProgressBar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF track(rect());
    p.setBrush(EditorTheme::track());
    p.drawRoundedRect(track, radius, radius);
    const double done = doneWidth(painted_);
    if (done <= 0)
        return;
    const double r = std::min(radius, done / 2);
    p.setBrush(EditorTheme::accent());
    p.drawRoundedRect(QRectF(0, 0, done, track.height()), r, std::min(radius, track.height() / 2));
}

} // namespace pictavo
