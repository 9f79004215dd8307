/*
 * Draws a rail entry from three inputs: its panel, the selected flag and the button's enabled and
 * hover state. The colour methods turn those into a background and a tint, and paintContent draws
 * the rounded background, the icon and then the title with them. The selected flag is only stored
 * by its setter, so whoever changes it calls appearanceChanged() afterwards to update the
 * accessible state and repaint. prepareIcons asks for the same symbols, size and enabled tints
 * that painting uses.
 */
#include "kit/shell/EditorRailButton.h"

#include "foundation/Localization.h"
#include "kit/icons/KitIcons.h"
#include "kit/theme/EditorTheme.h"

#include <QAccessible>
#include <QPainter>

namespace pictavo {

QString EditorRailButton::title(EditorPanel panel) {
    switch (panel) {
    case EditorPanel::canvas:
        return LE(QStringLiteral("キャンバス"));
    case EditorPanel::annotation:
        return LE(QStringLiteral("注釈"));
    case EditorPanel::history:
        return LE(QStringLiteral("履歴"));
    case EditorPanel::terminal:
        return LE(QStringLiteral("ターミナル"));
    }
    return {};
}

QString EditorRailButton::symbolName(EditorPanel panel) {
    switch (panel) {
    case EditorPanel::canvas:
        return QStringLiteral("photo.artframe");
    case EditorPanel::annotation:
        return QStringLiteral("pencil.tip.crop.circle");
    case EditorPanel::history:
        return QStringLiteral("clock.arrow.circlepath");
    case EditorPanel::terminal:
        return QStringLiteral("terminal");
    }
    return {};
}

EditorRailButton::EditorRailButton(EditorPanel panel, QWidget *parent)
    : EditorButton(parent), panel_(panel) {
    setFixedSize(52, 58);
    const QString t = title(panel);
    setAccessibleName(t);
    setToolTip(t);
    // Sets the accessible description to "0" from the start, before any selection is made.
    appearanceChanged();
}

QColor EditorRailButton::backgroundColor() const {
    // Selection wins over hover, so a selected button looks the same under the mouse.
    if (selected_) {
        QColor c = EditorTheme::accent();
        c.setAlphaF(0.18f);
        return c;
    }
    return isHovered() ? EditorTheme::card() : QColor(Qt::transparent);
}

namespace {
// Shared by tintColor and prepareIcons: if the two chose tints separately, the icons drawn ahead
// could miss the ones painted.
QColor enabledTint(bool selected) {
    return selected ? EditorTheme::focus() : EditorTheme::textDim();
}
} // namespace

QColor EditorRailButton::tintColor() const {
    if (!isEnabled())
        return EditorTheme::disabledText();
    return enabledTint(selected_);
}

void EditorRailButton::prepareIcons() {
    std::vector<QString> names;
    for (EditorPanel panel : allEditorPanels)
        names.push_back(symbolName(panel));
    // The disabled tint is left out, so a disabled button's icon is first requested when it is
    // painted.
    for (bool selected : {false, true})
        KitIcons::prepare(names, iconPoints, enabledTint(selected));
}

void EditorRailButton::appearanceChanged() {
    // Assistive tools get the selection as "1" or "0" in the description.
    setAccessibleDescription(selected_ ? QStringLiteral("1") : QStringLiteral("0"));
    update();
}

QFont EditorRailButton::labelFont() {
    // 9.5 × 2 is 19, a whole pixel size.
    return EditorTheme::font(labelPixelSize * labelOversample, QFont::Medium);
}

QRectF EditorRailButton::labelRect(double lineHeight) const {
    // Top inset 8, icon box 20 and gap 4 put the title at y 32; paintContent places the icon by
    // the same 8 and 20. A width of 52 leaves 48 for the text.
    return QRectF(2, 8 + 20 + 4, width() - 4, lineHeight);
}

void EditorRailButton::paintContent(QPainter &p) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(backgroundColor());
    p.drawRoundedRect(QRectF(rect()), 9, 9);

    const QColor tint = tintColor();
    const QPixmap icon = KitIcons::symbol(symbolName(panel_), iconPoints, tint);
    if (!icon.isNull()) {
        const QSizeF s = icon.deviceIndependentSize();
        // The icon is centred in its 20-point box: one 16 high lands at y 10. A taller one would
        // overhang the box equally above and below.
        p.drawPixmap(QPointF((width() - s.width()) / 2, 8 + (20 - s.height()) / 2), icon);
    }
    // Interface fonts come in whole pixels, and 10 instead of 9.5 would cut the longest titles
    // ("キャンバス", "ターミナル": five full-width glyphs) to three and an ellipsis in the 48
    // points between the insets. The title is laid out at twice its size and drawn at half
    // scale, which is 9.5 exactly.
    p.save();
    p.setPen(tint);
    p.setFont(labelFont());
    // These metrics belong to the double-size font, so the height is halved for labelRect: 26
    // becomes 13.
    const QFontMetricsF metrics = p.fontMetrics();
    const double k = labelOversample;
    const QRectF label = labelRect(metrics.height() / k);
    p.scale(1 / k, 1 / k);
    // The painter is scaled to a half, so the rectangle and the eliding width are doubled to
    // match: 48 points become 96 in font units.
    p.drawText(QRectF(label.topLeft() * k, label.size() * k), Qt::AlignHCenter | Qt::AlignTop,
               metrics.elidedText(title(panel_), Qt::ElideRight, label.width() * k));
    p.restore();
}

} // namespace pictavo
