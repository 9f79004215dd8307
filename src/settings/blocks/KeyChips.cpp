/*
 * Paints the small key tiles of the settings pages: single caps, the chips of a stored
 * combination, and the chip shown while recording. Each tile measures its text once, when it is
 * built, and keeps that fixed size. Colours are fetched at every paint. The recording chip also
 * runs an endless animation that stores a glow strength and requests a repaint, so its painting
 * only reads that value.
 */
#include "settings/blocks/KeyChips.h"

#include "foundation/Localization.h"
#include "settings/blocks/SettingsStyle.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <cmath>

namespace pictavo {

namespace {

// One part of a stored combination: at least 20 wide, 22 high.
class ComboChipPart : public QWidget {
public:
    ComboChipPart(const QString &text, QWidget *parent) : QWidget(parent), text_(text) {
        setFont(SettingsStyle::font(12));
        // Leaves 5 on each side of the text: an advance of 14.3 gives 24.3, rounded up to 25,
        // while 6 gives 16 and is raised to 20.
        const double w = QFontMetricsF(font()).horizontalAdvance(text_) + 10;
        setFixedSize(int(std::ceil(std::max(20.0, w))), 22);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 5, 5);
        p.fillPath(path, SettingsStyle::primary(this, 0.045));
        p.setPen(QPen(SettingsStyle::primary(this, 0.14), 0.5));
        p.drawPath(path);
        p.setPen(SettingsStyle::primary(this));
        p.drawText(rect(), Qt::AlignCenter, text_);
    }

private:
    QString text_;
};

} // namespace

KeyCap::KeyCap(const QString &text, QWidget *parent) : QWidget(parent), text_(text) {
    QFont f = SettingsStyle::font(11.5, QFont::Medium);
    setFont(f);
    // sizeHint() measures with font(), so this has to follow setFont(); taken earlier, the size
    // would fit the default font.
    setFixedSize(sizeHint());
}

QSize KeyCap::sizeHint() const {
    const QFontMetricsF fm(font());
    return {int(std::ceil(fm.horizontalAdvance(text_) + 14)), int(std::ceil(fm.height() + 6))};
}

void KeyCap::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    p.fillPath(path, SettingsStyle::primary(this, 0.07));
    p.setPen(QPen(SettingsStyle::primary(this, 0.12), 1));
    p.drawPath(path);
    p.setPen(SettingsStyle::primary(this));
    p.drawText(rect(), Qt::AlignCenter, text_);
}

KeyComboChips::KeyComboChips(const KeyCombo &combo, QWidget *parent)
    : QWidget(parent), parts_(combo.displayParts()) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);
    for (const QString &part : parts_)
        row->addWidget(new ComboChipPart(part, this));
}

RecordingChip::RecordingChip(QWidget *parent)
    : QWidget(parent), text_(L10n::shared().string("shortcut.pressKeys")),
      pulse_(new QVariantAnimation(this)) {
    setFont(SettingsStyle::font(11));
    setFixedSize(sizeHint());
    // Swells for 0.6 s and fades for 0.6 s, for as long as the chip shows.
    pulse_->setStartValue(0.0);
    // The easing maps the middle of a loop to itself, so the peak stays at 600 ms. Equal start and
    // end values let the loops join without a jump.
    pulse_->setKeyValueAt(0.5, 1.0);
    pulse_->setEndValue(0.0);
    pulse_->setDuration(1200);
    pulse_->setEasingCurve(QEasingCurve::InOutSine);
    pulse_->setLoopCount(-1);
    connect(pulse_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        glow_ = v.toDouble();
        update();
    });
    pulse_->start();
}

QSize RecordingChip::sizeHint() const {
    const QFontMetricsF fm(font());
    // Room for the glow (3) on each side.
    return {int(std::ceil(fm.horizontalAdvance(text_) + 6 + 6 + 24 + 6)), 22 + 6};
}

void RecordingChip::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF chip = QRectF(rect()).adjusted(3.5, 3.5, -3.5, -3.5);
    QColor glow = SettingsStyle::accent();
    // Widest first: at full glow the outlines are 6, 4 and 2 wide with alpha 0.1125, 0.15 and
    // 0.225, so the light builds up towards the edge. The widest reaches 3 beyond the chip, within
    // its inset of 3.5.
    for (int i = 3; i >= 1; --i) {
        glow.setAlphaF(float(0.45 * glow_ / (i + 1)));
        p.setPen(QPen(glow, i * 2.0));
        p.drawRoundedRect(chip, 5, 5);
    }
    QPainterPath path;
    path.addRoundedRect(chip, 5, 5);
    p.fillPath(path, SettingsStyle::primary(this, 0.06));
    p.setPen(QPen(SettingsStyle::accent(), 1));
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(SettingsStyle::accent());
    // The dot starts 12 inside the chip, so its centre is 3.5 + 12 + 3 = 18.5 and the text begins
    // at 18.5 + 3 + 6 = 27.5. Of the 42 that sizeHint() adds to the text, about 11 remain after it
    // inside the chip.
    const double cx = chip.left() + 12 + 3;
    p.drawEllipse(QPointF(cx, chip.center().y()), 3, 3);
    p.setPen(SettingsStyle::accent());
    p.drawText(QRectF(cx + 3 + 6, chip.top(), chip.width(), chip.height()),
               Qt::AlignVCenter | Qt::AlignLeft, text_);
}

} // namespace pictavo
