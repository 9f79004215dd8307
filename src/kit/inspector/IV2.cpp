/*
 * Supplies the inspector's shared look: colours and fonts built from EditorTheme, label factories,
 * and the keyframe-style diamond as both an icon and a direct drawing. Each constant is computed
 * on its first call and then kept, so a later change in what EditorTheme returns does not reach
 * it. The label factories combine these constants with localised text. diamondImage() wraps an
 * engine whose paint() ends in drawDiamond(), so icons and painted views share one shape.
 */
#include "kit/inspector/IV2.h"

#include "foundation/Localization.h"
#include "kit/theme/EditorTheme.h"

#include <QIconEngine>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace pictavo::IV2 {

// Defines an accessor around a function-local static, which delays the EditorTheme call until
// first use instead of running it during static initialisation. A comma outside parentheses in
// `value` would split the macro argument.
#define PICTAVO_IV2_CONSTANT(type, name, value)                                                    \
    const type &name() {                                                                           \
        static const type v = value;                                                               \
        return v;                                                                                  \
    }

PICTAVO_IV2_CONSTANT(QColor, cardBG, EditorTheme::card())
PICTAVO_IV2_CONSTANT(QColor, cardBorder, EditorTheme::hair())
PICTAVO_IV2_CONSTANT(QColor, fillTint, EditorTheme::field())
PICTAVO_IV2_CONSTANT(QColor, fillControl, EditorTheme::segSelected())
PICTAVO_IV2_CONSTANT(QColor, textPrimary, EditorTheme::text())
PICTAVO_IV2_CONSTANT(QColor, textSecondary, EditorTheme::textDim())
PICTAVO_IV2_CONSTANT(QColor, textTertiary, EditorTheme::textFaint())
PICTAVO_IV2_CONSTANT(QColor, textQuaternary, EditorTheme::disabledText())
PICTAVO_IV2_CONSTANT(QColor, brand, EditorTheme::accent())
PICTAVO_IV2_CONSTANT(QColor, brand400, EditorTheme::focus())
PICTAVO_IV2_CONSTANT(QColor, link, EditorTheme::focus())
PICTAVO_IV2_CONSTANT(QColor, orange, QColor::fromRgbF(1.0f, 149 / 255.0f, 0.0f, 1.0f))
PICTAVO_IV2_CONSTANT(QColor, chipSelBG, [] {
    // A copy is changed here, so the accent itself keeps its alpha; the lambda runs once, when the
    // static is initialised.
    QColor c = EditorTheme::accent();
    c.setAlphaF(0.16f);
    return c;
}())
PICTAVO_IV2_CONSTANT(QColor, trackBG, EditorTheme::track())
PICTAVO_IV2_CONSTANT(QFont, groupLabelFont, EditorTheme::font(11, QFont::DemiBold))
PICTAVO_IV2_CONSTANT(QFont, rowFont, EditorTheme::font(12))
PICTAVO_IV2_CONSTANT(QFont, chipLabelFont, EditorTheme::font(10, QFont::Medium))
PICTAVO_IV2_CONSTANT(QFont, editorTitleFont, EditorTheme::font(12, QFont::Bold))
PICTAVO_IV2_CONSTANT(QFont, resetFont, EditorTheme::font(10.5))
PICTAVO_IV2_CONSTANT(QFont, segFont, EditorTheme::font(11))

#undef PICTAVO_IV2_CONSTANT

namespace {

// Draws on demand at whatever size and scale it is asked for.
class DiamondEngine : public QIconEngine {
public:
    DiamondEngine(double size, bool filled, QColor color)
        : size_(size), filled_(filled), color_(color) {}
    // Mode and state are ignored, so a disabled or selected icon looks like the normal one.
    void paint(QPainter *p, const QRect &rect, QIcon::Mode, QIcon::State) override {
        drawDiamond(*p, rect, size_, filled_, color_);
    }
    QSize actualSize(const QSize &, QIcon::Mode, QIcon::State) override {
        // Leaves about 2 points around the diamond for the outline and antialiasing, whatever size
        // is requested: size 7.5 gives ceil(11.5) = 12.
        const int side = int(std::ceil(size_ + 4));
        return {side, side};
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pm(size);
        // A new pixmap's contents are undefined, so it is cleared before the diamond is drawn over
        // part of it.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }
    QIconEngine *clone() const override { return new DiamondEngine(size_, filled_, color_); }

private:
    double size_;
    bool filled_;
    QColor color_;
};

} // namespace

// Sets both roles because labels draw with WindowText and entry fields with Text; the rest of the
// widget's palette is kept.
void setTextColour(QWidget *w, const QColor &c) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, c);
    pal.setColor(QPalette::Text, c);
    w->setPalette(pal);
}

// The image is taken by value, so the caller's pixmap stays unchanged. SourceAtop keeps the
// image's alpha, and a translucent tint lets some of the original colour through.
QPixmap tinted(QPixmap image, const QColor &tint) {
    QPainter t(&image);
    t.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    t.fillRect(image.rect(), tint);
    // The painter must let go of the pixmap before it is returned.
    t.end();
    return image;
}

// The label has no parent yet; it belongs to the caller until a layout or parent takes it.
QLabel *note(const QString &text, double size, std::optional<double> width) {
    auto *label = new QLabel(LE(text));
    label->setWordWrap(true);
    label->setFont(EditorTheme::font(size));
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    setTextColour(label, textTertiary());
    if (width)
        label->setFixedWidth(int(std::lround(*width)));
    return label;
}

QLabel *groupLabel(const QString &text) {
    auto *label = new QLabel(LE(text));
    // The spacing is set on a copy, because groupLabelFont() hands out the shared constant.
    QFont f = groupLabelFont();
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.25);
    label->setFont(f);
    setTextColour(label, textTertiary());
    return label;
}

// Walks top, right, bottom, left: size 8 centred at (6, 6) gives (6, 2), (10, 6), (6, 10), (2, 6).
// save() and restore() keep the hint, pen and brush from leaking into the caller's later drawing.
void drawDiamond(QPainter &p, const QRectF &rect, double size, bool filled, const QColor &color) {
    const QPointF c = rect.center();
    const double h = size / 2;
    QPainterPath path;
    path.moveTo(c.x(), c.y() - h);
    path.lineTo(c.x() + h, c.y());
    path.lineTo(c.x(), c.y() + h);
    path.lineTo(c.x() - h, c.y());
    path.closeSubpath();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (filled) {
        p.fillPath(path, color);
    } else {
        p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.3f), 1.0));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }
    p.restore();
}

QIcon diamondImage(double size, bool filled, const QColor &color) {
    // QIcon takes ownership of the engine.
    return QIcon(new DiamondEngine(size, filled, color));
}

} // namespace pictavo::IV2
