#include "editor/framing/FramingPresetBarView.h"

#include "foundation/Localization.h"
#include "kit/rows/InspectorRows.h"
#include "kit/theme/EditorTheme.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <algorithm>

namespace pictavo {

// A rounded view with a fill and a one-point border (the bar, the dot).
class FramingPresetBarView::Rounded : public QWidget {
public:
    Rounded(double radius, QWidget *parent = nullptr) : QWidget(parent), radius_(radius) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setColours(QColor fill, QColor border) {
        fill_ = fill;
        border_ = border;
        update();
    }
    QColor fill_ = Qt::transparent;
    QColor border_ = Qt::transparent;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(border_.alpha() ? QPen(border_, 1) : Qt::NoPen);
        p.setBrush(fill_);
        p.drawRoundedRect(r, radius_, radius_);
    }

private:
    double radius_;
};

namespace {

QLabel *presetBarLabel(const QString &text, const QFont &font, const QColor &colour) {
    auto *l = new QLabel(text);
    l->setFont(font);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, colour);
    l->setPalette(pal);
    return l;
}

} // namespace

FramingPresetBarView::FramingPresetBarView(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("presetStatusBar"));
    face_ = new Rounded(9, this);
    face_->lower();
    dot_ = new Rounded(3.5);
    dot_->setObjectName(QStringLiteral("presetStatusDot"));
    dot_->setFixedSize(7, 7);
    kicker_ = presetBarLabel(LE(QStringLiteral("適用中")), EditorTheme::font(10.5),
                             EditorTheme::textDim());
    name_ = presetBarLabel(QStringLiteral("—"), EditorTheme::font(12, QFont::Bold),
                           EditorTheme::text());
    name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    name_->setMinimumWidth(20);
    star_ = presetBarLabel(QStringLiteral("*"), EditorTheme::font(13, QFont::Black),
                           FramingPresetBar::yellow);
    note_ = presetBarLabel(LE(QStringLiteral("未保存")), EditorTheme::mono(),
                           QColor::fromRgbF(1.0f, 0.81f, 0.42f));
    note_->hide();
    defaultChip_ = InspectorRows::goldChip(QStringLiteral("既定"));
    update_ = pill(QStringLiteral("更新"), true);
    discard_ = pill(QStringLiteral("破棄"), false);
    connect(update_, &QPushButton::clicked, this, [this] {
        if (onUpdate)
            onUpdate();
    });
    connect(discard_, &QPushButton::clicked, this, [this] {
        if (onDiscard)
            onDiscard();
    });

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(11, 8, 8, 8);
    row->setSpacing(5);
    row->addWidget(dot_, 0, Qt::AlignVCenter);
    row->addWidget(kicker_, 0, Qt::AlignVCenter);
    row->addWidget(name_, 1, Qt::AlignVCenter);
    row->addWidget(star_, 0, Qt::AlignVCenter);
    row->addStretch(0);
    row->addWidget(note_, 0, Qt::AlignVCenter);
    row->addWidget(defaultChip_, 0, Qt::AlignVCenter);
    row->addWidget(update_, 0, Qt::AlignVCenter);
    row->addWidget(discard_, 0, Qt::AlignVCenter);
    setFixedSize(InspectorRows::panelWidth, 42);
    face_->setGeometry(rect());
}

QPushButton *FramingPresetBarView::pill(const QString &title, bool filled) {
    auto *p = new QPushButton(LE(title));
    p->setFlat(true);
    p->setFont(EditorTheme::font(11, QFont::DemiBold));
    // 42 × 24 holds the Japanese titles; a longer translation widens the pill to fit.
    const int textWidth = QFontMetrics(p->font()).horizontalAdvance(p->text());
    p->setFixedSize(std::max(42, textWidth + 12), 24);
    p->setCursor(Qt::PointingHandCursor);
    const QColor text = filled ? QColor(Qt::white) : EditorTheme::text();
    const QString background = filled ? EditorTheme::accent().name(QColor::HexRgb)
                                      : QStringLiteral("rgba(255, 255, 255, 26)");
    const QString border =
        filled ? QStringLiteral("none") : QStringLiteral("1px solid rgba(255, 255, 255, 46)");
    p->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: %3;"
                                    " border-radius: 6px; padding: 0; }")
                         .arg(text.name(), background, border));
    return p;
}

void FramingPresetBarView::show(const PresetBarState &state) {
    name_->setText(state.name);
    QPalette pal = name_->palette();
    pal.setColor(QPalette::WindowText,
                 state.nameDim ? EditorTheme::textDim() : EditorTheme::text());
    name_->setPalette(pal);
    kicker_->setHidden(state.kickerHidden);
    star_->setHidden(state.starHidden);
    note_->setHidden(state.noteHidden);
    update_->setHidden(state.buttonsHidden);
    discard_->setHidden(state.buttonsHidden);
    defaultChip_->setHidden(state.defaultChipHidden);
    dot_->setColours(state.dotFill, Qt::transparent);
    face_->setColours(state.barBackground, state.barBorder);
}

QColor FramingPresetBarView::dotFill() const {
    return dot_->fill_;
}
QColor FramingPresetBarView::barBackground() const {
    return face_->fill_;
}
QColor FramingPresetBarView::barBorder() const {
    return face_->border_;
}

} // namespace pictavo
