/*
 * Renders a framing preset as a small image: its background, then, unless blank is asked for, a
 * shadowed card with an optional title bar and a few bars in place of content. The painter is
 * flipped to y-up for the drawing helpers, so a larger y is higher on screen; the mesh and the
 * blurred shadow step out of that flip to draw their bitmaps. The backdrop specs come from a
 * separate step, so a caller can compute them once and render several times.
 */
#include "kit/presets/PresetThumb.h"

#include "document/GradientSpec.h"
#include "document/paint/LinearGradients.h"
#include "document/paint/MeshGradients.h"
#include "document/presets/FramingPreset.h"
#include "imaging/GaussianBlur.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace pictavo::PresetThumb {

namespace {

// The codes the preset stores for its background and frame.
enum BG : std::int64_t {
    none = 0,
    mesh = 1,
    solid = 2,
    wallpaper = 3,
    blurred = 4,
    transparent = 5,
    linear = 6
};
enum Frame : std::int64_t { macWindow = 1, winWindow = 2, macbook = 3, imac = 4 };

// The light appearance's system red, which marks a colour that could not be read.
const QColor systemRed(0xFF, 0x3B, 0x30);

QColor rgbF(double r, double g, double b, double a = 1) {
    return QColor::fromRgbF(r, g, b, a);
}

QPainterPath rounded(const QRectF &r, double radius) {
    QPainterPath p;
    p.addRoundedRect(r, radius, radius);
    return p;
}

void drawChecker(QPainter &p, const QRectF &r) {
    p.fillRect(r, rgbF(0.173, 0.173, 0.2));
    const QColor dark = rgbF(0.227, 0.227, 0.259);
    for (int row = 0; r.top() + 6 * row < r.bottom(); ++row)
        for (int col = 0; r.left() + 6 * col < r.right(); ++col)
            if ((row + col) % 2 == 0)
                p.fillRect(QRectF(r.left() + 6 * col, r.top() + 6 * row, 6, 6), dark);
}

// Draws into a painter whose coordinates are y-up with the origin at the bottom left.
void drawBackground(QPainter &p, const FramingPreset &preset, const Backdrop &backdrop,
                    const QRectF &r) {
    switch (preset.bgKind) {
    case mesh: {
        // The mesh bitmap is upright in y-down pixels: draw it outside the y-up flip.
        p.save();
        p.resetTransform();
        MeshGradients::draw(p, backdrop.mesh, r);
        p.restore();
        return;
    }
    case solid: {
        const auto &c = preset.bgColor;
        // A colour needs exactly 4 components, red, green, blue and alpha; any other count is
        // painted in the marker red.
        p.fillRect(r, c.size() == 4 ? rgbF(c[0], c[1], c[2], c[3]) : systemRed);
        return;
    }
    case wallpaper:
    case blurred: {
        // Both kinds show the same fixed gradient and load no image; the blurred one gets a 12 %
        // white veil on top.
        GradientSpec spec;
        spec.stops = {GradientStop{{0.49, 0.56, 0.78, 1}, 0},
                      GradientStop{{0.85, 0.66, 0.72, 1}, 1}};
        LinearGradients::draw(p, spec, r, -60);
        if (preset.bgKind == blurred)
            p.fillRect(r, rgbF(1, 1, 1, 0.12));
        return;
    }
    case transparent:
        drawChecker(p, r);
        return;
    case linear:
        LinearGradients::draw(p, backdrop.linear, r, 0);
        return;
    default:
        p.fillRect(r, rgbF(0.149, 0.149, 0.176));
    }
}

void drawShadowedCard(QPainter &p, const QRectF &card, double radius, double blur) {
    // The shadow: the card's shape in black at 32 %, blurred and moved 2 points down, drawn in
    // device pixels and composited under the card.
    const QTransform toDevice = p.transform();
    const QRect deviceCard = toDevice.mapRect(card).toAlignedRect();
    // Room for the blur to spread and for the 2-point offset: a blur of 4 gives 12 pixels a side,
    // one of 7 gives 18.
    const int pad = int(std::ceil(blur * 2)) + 4;
    const QRect area = deviceCard.adjusted(-pad, -pad, pad, pad);
    QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        // The block ends this painter before the layer is blurred and replaced.
        QPainter lp(&layer);
        lp.setRenderHint(QPainter::Antialiasing);
        lp.setTransform(toDevice * QTransform::fromTranslate(-area.x(), -area.y()));
        // Minus 2 moves the shape down, since y points up.
        lp.fillPath(rounded(card.translated(0, -2), radius), rgbF(0, 0, 0, 0.32));
    }
    layer = GaussianBlur::apply(layer, blur / 2);
    p.save();
    p.resetTransform();
    p.drawImage(area.topLeft(), layer);
    p.restore();
    p.fillPath(rounded(card, radius), rgbF(0.984, 0.984, 0.992));
}

// For a card 60 high the bar is 12, the dots have radius 1.92 and lie 6.84 apart, so the mac row
// stands at 6, 12.84 and 19.68 from the left edge. The other style ends 6 before the right edge
// with the colours in the same order. content becomes the card below the bar.
void drawTitleBar(QPainter &p, const QRectF &card, bool mac, QRectF &content) {
    const double b = std::max(card.height() * 0.2, 7.0);
    // y-up: the bar is the top strip, from maxY − b to maxY.
    const double barY = card.bottom() - b;
    p.fillRect(QRectF(card.left(), barY, card.width(), b), rgbF(0.94, 0.94, 0.95));
    p.fillRect(QRectF(card.left(), barY, card.width(), 0.8), rgbF(0.9, 0.9, 0.92));
    const double d = std::max(b * 0.16, 1.5);
    const double step = 2 * d + 3;
    const double cy = barY + b / 2;
    const QColor dots[] = {rgbF(1.0, 0.37, 0.34), rgbF(1.0, 0.74, 0.18), rgbF(0.16, 0.78, 0.25)};
    for (int i = 0; i < 3; ++i) {
        const double cx = mac ? card.left() + 6 + i * step : card.right() - 6 - (2 - i) * step;
        QPainterPath dot;
        dot.addEllipse(QPointF(cx, cy), d, d);
        p.fillPath(dot, dots[i]);
    }
    content = QRectF(card.left(), card.top(), card.width(), card.height() - b);
}

// With content 50 high l is 3.5: two bars start 5.6 above the middle and at it, and a thicker one
// of 7 spans 8.4 to 1.4 below it.
void drawPlaceholder(QPainter &p, const QRectF &c) {
    const double mid = c.center().y();
    const double x0 = c.left() + c.width() * 0.16;
    const double l = std::max(c.height() * 0.07, 2.0);
    const double w = c.width() * 0.68;
    p.fillPath(rounded(QRectF(x0, mid + 1.6 * l, 0.6 * w, l), l / 2), rgbF(0.843, 0.847, 0.878));
    p.fillPath(rounded(QRectF(x0, mid, 0.85 * w, l), l / 2), rgbF(0.894, 0.894, 0.917));
    p.fillPath(rounded(QRectF(x0, mid - 2.4 * l, 0.44 * w, 2 * l), l), rgbF(0.765, 0.78, 0.937));
}

} // namespace

CardGeometry cardGeometry(const FramingPreset &preset, QSizeF size) {
    const double w = size.width(), h = size.height();
    const double m = std::min(w, h);
    // The share of the shorter side is held between 0.04 and 0.34, reached at paddings of 24 and
    // 204. At 130 × 86 a padding of 120 gives 0.2, so t is 17.2 and the card 87.6 × 51.6.
    const double t = preset.padding > 0 ? m * std::clamp(preset.padding / 600, 0.04, 0.34) : 0;
    QRectF card(0, 0, w, h);
    if (t > 0)
        card.adjust(t + 4, t, -(t + 4), -t);
    // A small thumbnail can leave almost no card: 60 × 28 at the largest share gives a height of
    // 8.96, so fixed margins take over and the card is 48 × 18.
    if (card.width() < 12 || card.height() < 10)
        card = QRectF(6, 5, w - 12, h - 10);
    return {card, std::max(m / 113 * preset.corner * 0.42, 2.0)};
}

Backdrop backdrop(const FramingPreset &preset) {
    return {MeshGradients::spec(preset.bgGradient),
            LinearGradients::spec(std::max<std::int64_t>(preset.bgGradient, 0))};
}

QImage render(const FramingPreset &preset, QSizeF size, bool blank) {
    return render(preset, backdrop(preset), size, blank);
}

QImage render(const FramingPreset &preset, const Backdrop &backdrop, QSizeF size, bool blank) {
    QImage img(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    if (img.isNull())
        return img;
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF all(QPointF(0, 0), size);
    p.setClipPath(rounded(all, 9));
    // y-up from here: the origin at the bottom left, as the geometry is written.
    p.translate(0, size.height());
    p.scale(1, -1);
    drawBackground(p, preset, backdrop, all);
    if (blank)
        return img;

    const CardGeometry g = cardGeometry(preset, size);
    double blur = 4;
    if (preset.frame == macbook || preset.frame == imac) {
        // The dark body reaches 1.5 past the card and is drawn first, so the card leaves only a
        // rim of it visible.
        p.fillPath(rounded(g.card.adjusted(-1.5, -1.5, 1.5, 1.5), g.radius + 2),
                   QColor::fromRgbF(0.08f, 0.08f, 0.08f, 0.9f));
        blur = 7;
    }
    drawShadowedCard(p, g.card, g.radius, blur);
    p.save();
    p.setClipPath(rounded(g.card, g.radius), Qt::IntersectClip);
    QRectF content = g.card;
    if (preset.frame == macWindow || preset.frame == winWindow)
        drawTitleBar(p, g.card, preset.frame == macWindow, content);
    drawPlaceholder(p, content);
    p.restore();
    return img;
}

} // namespace pictavo::PresetThumb
