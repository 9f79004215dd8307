/*
 * Assembles one mixer strip from a title, a fader, an optional dB scale, two meters and a
 * percentage label, all in a fixed width. The fader's integer value is the only store of the
 * volume: volume() converts it back, and both the owner's callback and the label read it there. A
 * move runs faderMoved(), which tells the owner first and then refreshes the label. The muted
 * state is set at construction and only chooses what the label shows.
 */
#include "video/timeline/MixerChannelView.h"

#include "foundation/Localization.h"
#include "kit/theme/EditorTheme.h"
#include "kit/video/EditorVideoControls.h"
#include "video/timeline/DBScaleView.h"
#include "video/timeline/MixerStripTitle.h"
#include "video/timeline/TLFaderCell.h"
#include "video/timeline/VUMeterView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace pictavo {

namespace {

// The percentage label: a long muted text in a narrow strip is truncated at the tail, not cut.
class StripPctLabel : public QLabel {
public:
    using QLabel::QLabel;
    // A minimum width of zero lets the column squeeze the label below its text width, which is
    // when the eliding in paintEvent takes effect.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    // The text colour comes from the palette's WindowText, so updatePct() must set that role to
    // recolour the label.
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setFont(font());
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(rect(), Qt::AlignCenter,
                   fontMetrics().elidedText(text(), Qt::ElideRight, width()));
    }
};

} // namespace

MixerChannelView::MixerChannelView(int index, const QString &name, double volume, bool muted,
                                   bool /*solo*/, bool isMaster, bool showScale, QWidget *parent)
    : QWidget(parent), clipIndex_(index), muted_(muted) {
    title_ = new MixerStripTitle(name, isMaster);

    fader_ = new EditorMixerSlider(Qt::Vertical);
    // Each fader needs its own cell, because install() hands ownership of the cell to the slider.
    TLSliderLook::install(fader_, new TLFaderCell);
    fader_->setAccessibleName(LE(QStringLiteral("音量")) + QStringLiteral(" · ") + name);
    fader_->setRange(0, 2 * faderSteps);
    // A volume of 0.8 becomes step 800. The slider clamps to its range, so 2.5 would end at step
    // 2000 and read back as 2.
    fader_->setValue(int(std::lround(volume * faderSteps)));
    fader_->setFixedWidth(15);
    fader_->setFocusPolicy(Qt::NoFocus);

    meterL_ = new VUMeterView;
    meterR_ = new VUMeterView;
    meterL_->setFixedWidth(6);
    meterR_->setFixedWidth(6);

    // The row takes all the height the strip has; fader, scale and meters span the whole row.
    auto *rowWidget = new QWidget;
    auto *row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(fader_);
    if (showScale) {
        scale_ = new DBScaleView;
        scale_->setFixedWidth(17);
        row->addWidget(scale_);
    }
    row->addWidget(meterL_);
    row->addWidget(meterR_);
    rowWidget->setMinimumHeight(30);
    rowWidget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

    pctLabel_ = new StripPctLabel;
    pctLabel_->setFont(EditorTheme::font(10, QFont::DemiBold));
    pctLabel_->setAlignment(Qt::AlignCenter);
    pctLabel_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(4, 3, 4, 4);
    column->setSpacing(4);
    column->addWidget(title_, 0, Qt::AlignHCenter);
    column->addWidget(rowWidget, 1, Qt::AlignHCenter);
    column->addWidget(pctLabel_);

    // The 8 points of side margins leave 48 or 68 points. The row needs 15 + 4 + 6 + 4 + 6 = 35,
    // or 56 with the 17-point scale and its gap.
    setFixedWidth(showScale ? scaleWidth : plainWidth);

    // Connected after the initial setValue(), so building a strip reports no volume change. Later
    // setValue() calls from code do report when they change the value, just as drags do.
    connect(fader_, &QAbstractSlider::valueChanged, this, [this] { faderMoved(); });
    // The first text has to be set by hand, since no signal has reached the label yet.
    updatePct();
}

double MixerChannelView::volume() const {
    return double(fader_->value()) / faderSteps;
}

void MixerChannelView::faderMoved() {
    // Calling an empty std::function throws, so a strip without a listener skips the call.
    if (onVolume)
        onVolume(volume());
    // Runs after the callback, so the label shows the value the fader ends up with.
    updatePct();
}

void MixerChannelView::updatePct() {
    QPalette pal = pctLabel_->palette();
    if (muted_) {
        pctLabel_->setText(LE(QStringLiteral("ミュート中")));
        pal.setColor(QPalette::WindowText, VUMeterView::red());
    } else {
        // Rounded to whole percent: step 1234 is volume 1.234 and shows as 123%.
        pctLabel_->setText(QString::number(std::lround(volume() * 100)) + QStringLiteral("%"));
        pal.setColor(QPalette::WindowText, QColor::fromRgbF(1, 1, 1, 0.5f));
    }
    pctLabel_->setPalette(pal);
}

} // namespace pictavo
