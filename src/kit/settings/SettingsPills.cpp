/*
 * Draws the settings window's pills and keeps them matched to the desktop's palette. The two
 * painted pills work out dark or light anew in paintEvent, so a change of look needs only
 * update(). The segment bar instead hands finished colours to its base class through setLook, so
 * it has to build them again on such a change. PVSegmented and PVPillButton add behaviour through
 * callbacks: a getter read by refresh(), a setter installed as onSelect, and an action run on each
 * click.
 */
#include "kit/settings/SettingsPills.h"

#include "kit/choosers/SegmentMath.h"
#include "kit/controls/PillFace.h"
#include "kit/icons/KitIcons.h"
#include "kit/settings/PillTheme.h"
#include "kit/theme/EditorTheme.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace pictavo {

namespace {
// The widget's own palette, the application's palette and the style can each alter the Window
// colour that PillTheme::isDark reads, so all three count.
bool lookChanged(QEvent *e) {
    return e->type() == QEvent::PaletteChange || e->type() == QEvent::ApplicationPaletteChange ||
           e->type() == QEvent::StyleChange;
}

} // namespace

SettingsPulldownPill::SettingsPulldownPill(const QString &title, QWidget *parent)
    : QAbstractButton(parent) {
    setText(title);
    setFont(EditorTheme::font(12, QFont::Medium));
}

QSize SettingsPulldownPill::sizeHint() const {
    // Left inset 10, title, gap 5, chevron 9, right inset 9: the same figures paintEvent lays out
    // with, so change both together. A title 60 wide gives 93.
    return {fontMetrics().horizontalAdvance(text()) + 10 + 5 + 9 + 9, 26};
}

void SettingsPulldownPill::changeEvent(QEvent *e) {
    QAbstractButton::changeEvent(e);
    if (lookChanged(e))
        update();
}

void SettingsPulldownPill::paintEvent(QPaintEvent *) {
    const bool dark = PillTheme::isDark(palette());
    QPainter p(this);
    const QColor border = PillTheme::fieldBorder(dark);
    PillFace::paint(p, rect(), PillTheme::field(dark), 7, &border);
    const QPixmap chevron =
        KitIcons::symbol(QStringLiteral("chevron.down"), 9, PillTheme::secondaryLabel(dark));
    // Without a chevron its 9 points stay reserved, so the title keeps its place.
    const double cw = chevron.isNull() ? 9 : chevron.deviceIndependentSize().width();
    const double cx = width() - 9 - cw;
    if (!chevron.isNull())
        p.drawPixmap(QPointF(cx, (height() - chevron.deviceIndependentSize().height()) / 2),
                     chevron);
    p.setPen(PillTheme::label(dark));
    // At the hinted 93 points with a 9-point chevron, cx is 75 and the label gets 60, just what
    // the title needs. Anything narrower elides it, and the max keeps a very narrow pill from
    // getting a negative width.
    const QRectF label(10, 0, std::max(cx - 5 - 10, 0.0), height());
    p.drawText(label, Qt::AlignCenter,
               fontMetrics().elidedText(text(), Qt::ElideRight, int(label.width())));
}

SettingsPillButton::SettingsPillButton(const QString &title, bool filled, QWidget *parent)
    : QAbstractButton(parent), filled_(filled) {
    setText(title);
    setFont(EditorTheme::font(11, QFont::DemiBold));
}

QSize SettingsPillButton::sizeHint() const {
    return {fontMetrics().horizontalAdvance(text()) + 16 + 24, 24};
}

void SettingsPillButton::changeEvent(QEvent *e) {
    QAbstractButton::changeEvent(e);
    if (lookChanged(e))
        update();
}

void SettingsPillButton::paintEvent(QPaintEvent *) {
    const bool dark = PillTheme::isDark(palette());
    QPainter p(this);
    const QColor border = PillTheme::fieldBorder(dark);
    // A filled pill has no border, and its title is white in both looks because the accent does
    // not depend on the palette.
    PillFace::paint(p, rect(), filled_ ? EditorTheme::accent() : PillTheme::field(dark), 8,
                    filled_ ? nullptr : &border);
    p.setPen(filled_ ? QColor(Qt::white) : PillTheme::label(dark));
    p.drawText(rect(), Qt::AlignCenter, text());
}

SettingsCapsuleSeg::SettingsCapsuleSeg(std::vector<QPixmap> images, const QStringList &tooltips,
                                       int width, int height, std::optional<double> cornerRadius,
                                       QWidget *parent)
    : CapsuleSegmentedControl(std::move(images), tooltips, width, height, cornerRadius, parent) {
    // changeEvent reports only later changes, so the first look has to be set here.
    restyle();
}

void SettingsCapsuleSeg::restyle() {
    const bool dark = PillTheme::isDark(palette());
    setLook(
        Look{PillTheme::segOverlay(dark), PillTheme::label(dark), PillTheme::secondaryLabel(dark)});
}

void SettingsCapsuleSeg::changeEvent(QEvent *e) {
    CapsuleSegmentedControl::changeEvent(e);
    if (lookChanged(e))
        restyle();
}

namespace {
std::vector<QPixmap> symbolImages(const QStringList &symbols) {
    std::vector<QPixmap> out;
    for (const QString &s : symbols)
        out.push_back(KitIcons::symbol(s, 12, Qt::white));
    return out;
}
} // namespace

PVSegmented::PVSegmented(const QStringList &symbols, const QStringList &tooltips, int width,
                         int height, std::function<int()> get, std::function<void(int)> set,
                         QWidget *parent)
    : SettingsCapsuleSeg(symbolImages(symbols), tooltips, width, height, 6.0, parent),
      get_(std::move(get)) {
    // The first selection comes before onSelect is set, so building the control can't write to the
    // bound value.
    refresh();
    onSelect = std::move(set);
}

void PVSegmented::refresh() {
    // get_ is called without a check, so the getter must not be empty. Nothing here watches the
    // bound value; call this after changing it elsewhere.
    select(SegmentMath::clampIndex(get_(), segmentCount()));
}

PVPillButton::PVPillButton(const QString &title, bool filled, std::function<void()> action,
                           QWidget *parent)
    : SettingsPillButton(title, filled, parent), action_(std::move(action)) {
    // action_ is read at the click, so setAction takes effect without connecting again, and an
    // empty action makes the click do nothing.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (action_)
            action_();
    });
}

} // namespace pictavo
