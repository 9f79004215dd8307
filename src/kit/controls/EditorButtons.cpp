/*
 * Implements an image button and a titled action button, with helpers that make their images and
 * assemble ready-made buttons. The images are black templates: EditorIconButton tints its own anew
 * at each paint, so a change of state needs only a repaint. Symbol lookups end in a transparent
 * image when no name is found, which leaves the button blank but usable.
 */
#include "kit/controls/EditorButtons.h"

#include "document/Tool.h"
#include "foundation/Localization.h"
#include "kit/icons/KitIcons.h"
#include "kit/pills/HoverPill.h"
#include "kit/theme/EditorTheme.h"

#include <QPainter>
#include <QPainterPath>

namespace pictavo {

EditorIconButton::EditorIconButton(const QPixmap &templateImage, QWidget *parent)
    : EditorButton(parent), image_(templateImage) {
    setCursor(Qt::ArrowCursor);
}

void EditorIconButton::setImage(const QPixmap &templateImage) {
    image_ = templateImage;
    update();
}

void EditorIconButton::setToggleActive(bool active) {
    toggleActive_ = active;
    update();
}

// The first matching state wins: disabled, then active pill, then toggled on, then hover. The pill
// is found only as the direct parent, so a widget placed between the two would lose the dark tint.
QColor EditorIconButton::tintColor() const {
    if (!isEnabled())
        return EditorTheme::disabledText();
    if (auto *pill = dynamic_cast<HoverPill *>(parentWidget()); pill && pill->isActive())
        return QColor(28, 28, 30);
    if (toggleActive_)
        return EditorTheme::accent();
    return isHovered() ? EditorTheme::text() : EditorTheme::textDim();
}

void EditorIconButton::paintContent(QPainter &p) {
    const QPixmap tinted = KitIcons::tinted(image_, tintColor());
    if (tinted.isNull())
        return;
    // Centring works in points, not pixels: a 28-pixel image at ratio 2 counts as 14, so in a
    // button 32 wide it starts at x = 9.
    const QSizeF s = tinted.deviceIndependentSize();
    p.drawPixmap(QPointF((width() - s.width()) / 2, (height() - s.height()) / 2), tinted);
}

EditorActionButton::EditorActionButton(const QString &title, QWidget *parent)
    : EditorButton(parent) {
    setText(title);
    setFixedHeight(26);
    setMinimumWidth(60);
}

QSize EditorActionButton::sizeHint() const {
    const QFont f = EditorTheme::font(12.5, QFont::DemiBold);
    // The 28 leaves 14 on each side of the title: a title 50 wide gives 78, while one 20 wide
    // gives 48 and is raised to 60.
    return {std::max(60, QFontMetrics(f).horizontalAdvance(text()) + 28), 26};
}

void EditorActionButton::paintContent(QPainter &p) {
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 7, 7);
    QColor fill = EditorTheme::actionFill();
    // Disabled overrides both other states, and a held button darkens even though it is also
    // hovered.
    if (!isEnabled())
        fill = EditorTheme::disabledFill();
    else if (isDown())
        fill = fill.darker(115);
    else if (isHovered())
        fill = fill.lighter(110);
    p.fillPath(path, fill);
    p.setFont(EditorTheme::font(12.5, QFont::DemiBold));
    p.setPen(isEnabled() ? QColor(Qt::white) : EditorTheme::disabledText());
    p.drawText(rect(), Qt::AlignCenter, text());
}

namespace EditorImages {

namespace {
// Symbols are drawn in this one colour, as templates their users tint; a tool's image at this
// size.
const QColor symbolTemplateTint = Qt::black;
constexpr double toolImagePoints = 14;

QString toolSymbol(int toolCode) {
    // A code that matches no tool gives an empty name.
    const auto tool = ToolInfo::fromRaw(toolCode);
    return tool ? QString::fromLatin1(ToolInfo::symbol(*tool)) : QString();
}

QPixmap emptyImage(double side) {
    // Two pixels per point: a side of 14 makes a 28 x 28 pixmap that lays out as 14 x 14.
    QPixmap empty(int(side * 2), int(side * 2));
    empty.setDevicePixelRatio(2);
    empty.fill(Qt::transparent);
    return empty;
}

QPixmap firstSymbol(std::initializer_list<QString> names, double pointSize) {
    for (const QString &n : names) {
        QPixmap p = KitIcons::symbol(n, pointSize, symbolTemplateTint);
        if (!p.isNull())
            return p;
    }
    return emptyImage(pointSize);
}
} // namespace

QPixmap safeSymbol(const QString &name, double pointSize) {
    return firstSymbol({name, QStringLiteral("questionmark")}, pointSize);
}

QPixmap toolImage(int toolCode) {
    return firstSymbol({toolSymbol(toolCode), QStringLiteral("questionmark.square.dashed")},
                       toolImagePoints);
}

void prepareToolImages(const std::vector<int> &toolCodes) {
    std::vector<QString> names;
    for (int code : toolCodes)
        names.push_back(toolSymbol(code));
    // Size and tint must equal those toolImage() asks for, or the images drawn ahead would not be
    // the ones it needs.
    KitIcons::prepare(names, toolImagePoints, symbolTemplateTint);
}

QPixmap alignSym(const QString &name) {
    QPixmap p = KitIcons::symbol(name, 14, Qt::black);
    return p.isNull() ? emptyImage(14) : p;
}

QPixmap mtmpl(const QString &name) {
    // Symbols are drawn in one colour on transparency: every one is usable as a template.
    return alignSym(name);
}

QPixmap symbolTemplate(const QString &name) {
    return firstSymbol({name, QStringLiteral("square")}, 14);
}

QPixmap chevronDown() {
    QPixmap p = KitIcons::symbol(QStringLiteral("chevron.down"), 9, Qt::black);
    return p.isNull() ? emptyImage(9) : p;
}

QPixmap shapeToolIcon() {
    // 32 pixels at ratio 2 make a 16 x 16 canvas, and the coordinates below are in those units.
    QPixmap pm(32, 32);
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(Qt::black, 1.4);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(1.7, 1.7, 8.6, 8.6), 1.8, 1.8);
    // The circle sits over the square's corner; the part of the square under it is cleared so
    // the two read as overlapping outlines.
    const QRectF circle(5.8, 5.8, 8.8, 8.8);
    // Clear mode erases what the shape covers whatever the brush colour, but a brush must be set
    // for the inside to be filled at all.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setBrush(Qt::black);
    p.setPen(Qt::NoPen);
    p.drawEllipse(circle);
    // Back to normal drawing, since the circle's outline would otherwise erase as well.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setBrush(Qt::NoBrush);
    p.setPen(pen);
    p.drawEllipse(circle);
    return pm;
}

HoverPill *toolbarButton(const QString &symbol, const QString &tooltipSource,
                         EditorIconButton **button) {
    // The pill has no parent yet, so the caller must give it one or delete it; the button inside
    // belongs to the pill.
    auto *pill = new HoverPill;
    pill->setFixedSize(32, 28);
    auto *b = new EditorIconButton(safeSymbol(symbol), pill);
    b->setToolTip(LE(tooltipSource));
    b->setAccessibleName(LE(tooltipSource));
    // This copies the pill's size once, so it has to come after setFixedSize().
    b->setGeometry(pill->rect()); // pinned to every edge of its pill
    if (button)
        *button = b;
    return pill;
}

EditorIconButton *toggleButton(const QString &symbol, const QString &tooltipSource) {
    // Created without a parent, so the caller takes ownership.
    auto *b = new EditorIconButton(safeSymbol(symbol));
    b->setToolTip(LE(tooltipSource));
    b->setFixedSize(30, 30);
    return b;
}

} // namespace EditorImages

} // namespace pictavo
