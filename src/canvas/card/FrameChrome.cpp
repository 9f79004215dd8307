/*
 * Paints window and device bodies with vector fills and strokes, sized by the card and the
 * position of its screen. One entry point saves the painter, picks a helper by style and restores
 * the painter; another wraps it to produce a transparent image. The screen's top inset drives most
 * proportions: it is the title bar's height for windows and the bezel width for devices. The
 * camera cut-out is a separate call because it has to be painted over the screenshot, after the
 * body. The emblem for the back stands apart and is built on first use.
 */
#include "canvas/card/FrameChrome.h"

#include "canvas/layout/FrameHelpers.h"
#include "document/paint/GradientSpecOps.h"
#include "document/text/CornerPath.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace pictavo::FrameChrome {

using FrameHelpers::frameColorIsLight;
using FrameHelpers::frameShade;
using FrameHelpers::frameTint;

namespace {

QColor rgb(double r, double g, double b, double a = 1) {
    return toQColor(Color::rgba(r, g, b, a));
}

QColor grey(double level, double alpha) {
    return rgb(level, level, level, alpha);
}

void fill(QPainter &p, const QPainterPath &path, const QColor &c) {
    p.fillPath(path, c);
}

// The pen is centred on the outline, so half of its width falls outside r.
void strokeRounded(QPainter &p, const QRectF &r, double radius, const QColor &c, double width) {
    QPen pen(c, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    p.strokePath(CornerPath::roundedRect(r, radius), pen);
}

Color bodyColor(const std::optional<DeviceFrameColor> &device, const Color &fallback) {
    return device ? device->body : fallback;
}

void drawWindow(QPainter &p, FrameStyle style, QSizeF size, double bar, double corner) {
    const double W = size.width();
    const QPainterPath outline = CornerPath::roundedRect(QRectF(QPointF(0, 0), size), corner);
    fill(p, outline, Qt::white);

    p.save();
    // The clip trims the square bar to the window's rounded top corners; the restore below lifts
    // it before the buttons are drawn.
    p.setClipPath(outline, Qt::IntersectClip);
    const QRectF barRect(0, 0, W, bar);
    if (style == FrameStyle::macWindow) {
        // Lighter at the bar's lower edge, darker at its top.
        QLinearGradient g(QPointF(0, bar), QPointF(0, 0));
        g.setColorAt(0, rgb(0.96, 0.96, 0.965));
        g.setColorAt(1, rgb(0.9, 0.9, 0.91));
        p.fillRect(barRect, g);
    } else {
        p.fillRect(barRect, rgb(0.95, 0.95, 0.96));
    }
    // A one-point separator that takes the bar's last row rather than the first row of the screen.
    p.fillRect(QRectF(0, bar - 1, W, 1), grey(0, 0.1));
    p.restore();

    // Button size follows the bar but never drops below 8. A bar of 40 gives d = 11.2 and, on the
    // macWindow branch, x0 = 24.8 with dot centres at 24.8, 43.84 and 62.88.
    const double d = std::max(8.0, 0.28 * bar);
    const double y = bar / 2;
    if (style == FrameStyle::macWindow) {
        const double x0 = std::max(14.0, 0.62 * bar);
        const QColor colours[] = {rgb(1.0, 0.37, 0.34), rgb(1.0, 0.74, 0.18),
                                  rgb(0.16, 0.79, 0.25)};
        for (int i = 0; i < 3; ++i) {
            QPainterPath dot;
            dot.addEllipse(QPointF(x0 + 1.7 * d * i, y), d / 2, d / 2);
            fill(p, dot, colours[i]);
        }
        return;
    }
    const double h = d / 2;
    // The three glyphs are placed from the right edge, 1.5 bar heights apart: with W = 800 and a
    // bar of 40 their centres are at 766 for close, 706 for maximise and 646 for minimise.
    const double cx = W - 0.85 * bar;
    const QColor glyph = grey(0.3, 1);
    const auto pen = [&](double width) {
        return QPen(glyph, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    };
    QPainterPath close;
    close.moveTo(cx - h, y - h);
    close.lineTo(cx + h, y + h);
    close.moveTo(cx + h, y - h);
    close.lineTo(cx - h, y + h);
    p.strokePath(close, pen(std::max(1.0, 0.14 * d)));
    QPainterPath maximise;
    maximise.addRect(QRectF(cx - 1.5 * bar - h, y - h, d, d));
    p.strokePath(maximise, pen(std::max(1.0, 0.12 * d)));
    QPainterPath minimise;
    minimise.moveTo(cx - 3 * bar - h, y);
    minimise.lineTo(cx - 3 * bar + h, y);
    p.strokePath(minimise, pen(std::max(1.0, 0.14 * d)));
}

void drawLaptop(QPainter &p, QSizeF size, const QRectF &screen, double corner,
                const std::optional<DeviceFrameColor> &device) {
    const double W = size.width(), H = size.height();
    const double e = screen.top();
    const Color B = bodyColor(device, Color::rgba(0.24, 0.245, 0.255));
    const bool light = frameColorIsLight(B);

    // The lid is rebuilt from the screen plus one bezel on each side, not from the card's width,
    // so the base below can be wider than the lid.
    const QRectF lid(screen.left() - e, 0, screen.width() + 2 * e, screen.height() + 2 * e);
    fill(p, CornerPath::roundedRect(lid, corner), rgb(0.105, 0.105, 0.115));

    const double t = lid.bottom();
    const double h = H - t;
    p.save();
    // The base fills the card from the lid's lower edge to the bottom. Clipping to its rounded
    // strip lets the body colour and the highlight line be plain rectangles.
    p.setClipPath(CornerPath::roundedRect(QRectF(0, t, W, h), 0.22 * h), Qt::IntersectClip);
    p.fillRect(QRectF(0, t, W, h), toQColor(B));
    p.fillRect(QRectF(0, t + std::max(2.0, 0.5 * e), W, std::max(1.0, 0.22 * e)),
               toQColor(frameTint(B, 0.4)));
    p.restore();

    // The thumb recess: a notch in the base's front edge, its two lower corners rounded.
    const double n = 0.16 * lid.width();
    const double x = W / 2 - n / 2;
    const double q = 0.42 * h;
    // The radius is held to half the recess's width, so the two lower arcs cannot overlap on a
    // narrow lid.
    const double r = std::min(n / 2, 0.45 * q);
    QPainterPath recess;
    recess.moveTo(x, t);
    recess.lineTo(x + n, t);
    CornerPath::appendTangentArc(recess, QPointF(x + n, t + q), QPointF(x, t + q), r);
    CornerPath::appendTangentArc(recess, QPointF(x, t + q), QPointF(x, t), r);
    recess.closeSubpath();
    recess.setFillRule(Qt::WindingFill);
    // The recess must stand out from the base, so it is darkened on a light body and lightened on
    // a dark one.
    fill(p, recess, toQColor(light ? frameShade(B, 0.86) : frameTint(B, 0.55)));
}

void drawDesktop(QPainter &p, QSizeF size, const QRectF &screen, double corner,
                 const std::optional<DeviceFrameColor> &device) {
    const double W = size.width(), H = size.height();
    const double e = screen.top();
    const double x = screen.left() - e;
    const double L = screen.width() + 2 * e;
    const double g = screen.height() + 2 * e;
    // DeviceNumbers::deckParts uses the same rounded 13 % to find where the upright panel ends;
    // change both together, or the projected region will no longer end at the chin drawn here.
    const double chin = std::round(0.13 * screen.height());
    const Color S = bodyColor(device, Color::rgba(209 / 255.0, 210 / 255.0, 212 / 255.0));
    const QRectF lid(x, 0, L, g + chin);

    p.save();
    p.setClipPath(CornerPath::roundedRect(lid, corner), Qt::IntersectClip);
    p.fillRect(lid, rgb(0.91, 0.915, 0.93));
    // The chin colour runs past the lid's lower edge by the corner radius, and the clip cuts off
    // the excess.
    p.fillRect(QRectF(x, g, L, chin + corner), toQColor(S));
    p.restore();

    const double wellRadius = std::max(1.0, 0.24 * e);
    fill(p, CornerPath::roundedRect(screen, wellRadius), rgb(0.97, 0.97, 0.98));
    strokeRounded(p, screen, wellRadius, rgb(0.13, 0.15, 0.22), std::max(1.3, 0.2 * e));

    const QColor stand = toQColor(frameShade(S, 0.878));
    const double foot = std::round(0.022 * screen.height());
    const double neckW = 0.27 * L * 0.75;
    // The neck fills what is left between the chin and the foot. With a screen 1000 wide and a
    // bezel of 20, L is 1040, the neck is 210.6 wide and the foot 231.66, ten per cent more.
    const QRectF neck(W / 2 - neckW / 2, lid.bottom(), neckW, H - foot - lid.bottom());
    p.fillRect(neck, stand);

    // The neck darkens towards the foot over its lowest 45 %.
    const double shadowH = 0.45 * neck.height();
    const QRectF shadow(neck.left(), H - foot - shadowH, neck.width(), shadowH);
    QColor dark = toQColor(frameShade(S, 0.715));
    QLinearGradient fade(shadow.topLeft(), shadow.bottomLeft());
    // Both stops share one colour and differ only in alpha, so the neck's own colour shows through
    // at the top and no other hue appears along the fade.
    dark.setAlphaF(0);
    fade.setColorAt(0, dark);
    dark.setAlphaF(0.45f);
    fade.setColorAt(1, dark);
    p.fillRect(shadow, fade);

    const double footW = 0.27 * L * 1.1 * 0.75;
    fill(p,
         CornerPath::roundedRect(QRectF(W / 2 - footW / 2, H - foot, footW, foot),
                                 std::min(3.0, 0.28 * foot)),
         stand);
}

// Builds the phone and tablet bodies from nested rounded rectangles: the body, for the iphone
// style a near-black inner band, and last a thin edge line. The middle is left filled, because the
// screenshot is painted over it later.
void drawSlab(QPainter &p, FrameStyle style, QSizeF size, const QRectF &screen, double corner,
              const std::optional<DeviceFrameColor> &device) {
    const double e = screen.top();
    const QRectF card(QPointF(0, 0), size);
    Color body;
    double k, width;
    QColor edge;
    switch (style) {
    case FrameStyle::iphone:
        body = bodyColor(device, Color::rgba(0.16, 0.16, 0.175));
        k = 0.35;
        width = std::max(0.6, 0.16 * e);
        // A fixed grey line would suit only dark finishes, so a light finish gets a darker shade
        // of its own colour instead.
        if (frameColorIsLight(body)) {
            edge = toQColor(frameShade(body, 0.72));
            edge.setAlphaF(0.9f);
        } else {
            edge = grey(0.42, 0.9);
        }
        break;
    case FrameStyle::android:
        body = Color::rgba(0.12, 0.125, 0.13);
        k = 0.4;
        width = std::max(0.6, 0.14 * e);
        edge = grey(0.34, 0.9);
        break;
    default:
        body = Color::rgba(0.14, 0.14, 0.15);
        k = 0.4;
        width = std::max(0.6, 0.14 * e);
        edge = grey(0.4, 0.9);
        break;
    }
    fill(p, CornerPath::roundedRect(card, corner), toQColor(body));
    if (style == FrameStyle::iphone) {
        const double band = e / 2;
        // The radius shrinks by the same amount as the inset, which keeps the corners concentric:
        // a corner of 60 with e = 20 gives a band of 10 and an inner radius of 50.
        fill(p,
             CornerPath::roundedRect(card.adjusted(band, band, -band, -band),
                                     std::max(1.0, corner - band)),
             rgb(0.07, 0.07, 0.08));
    }
    // The edge line is inset by a share of the bezel. For the iphone style with e = 20 it is
    // centred 7 in and 3.2 wide, covering 5.4 to 8.6, so it stays on the coloured rim outside the
    // dark band at 10.
    const double in = k * e;
    strokeRounded(p, card.adjusted(in, in, -in, -in), std::max(1.0, corner - in), edge, width);
}

} // namespace

void drawFrameChrome(QPainter &p, FrameStyle style, QSizeF size, const QRectF &screen,
                     double corner, const std::optional<DeviceFrameColor> &deviceColor) {
    if (style == FrameStyle::none || size.isEmpty())
        return;
    // The helpers change clip and hints, so the matching restore at the end has to be reached on
    // every path after this; the empty and none cases leave before it.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    switch (style) {
    case FrameStyle::macWindow:
    case FrameStyle::winWindow:
        drawWindow(p, style, size, screen.top(), corner);
        break;
    case FrameStyle::macbook:
        drawLaptop(p, size, screen, corner, deviceColor);
        break;
    case FrameStyle::imac:
        drawDesktop(p, size, screen, corner, deviceColor);
        break;
    case FrameStyle::iphone:
    case FrameStyle::android:
    case FrameStyle::ipad:
        drawSlab(p, style, size, screen, corner, deviceColor);
        break;
    case FrameStyle::none:
        break;
    }
    p.restore();
}

QImage frameChromeImage(FrameStyle style, QSizeF size, const QRectF &screen, double corner,
                        const std::optional<DeviceFrameColor> &deviceColor, double pixelRatio) {
    // Zero, negative, infinite and NaN ratios all become 1.
    const double ratio = std::isfinite(pixelRatio) && pixelRatio > 0 ? pixelRatio : 1;
    // Rounding up keeps a partly covered last row or column: 100.2 points at a ratio of 2 is 200.4
    // and becomes 201 pixels.
    const double w = std::ceil(size.width() * ratio), h = std::ceil(size.height() * ratio);
    // The same cap as every other offscreen render of the canvas.
    if (!(w >= 1 && h >= 1) || w * h > 80'000'000)
        return {};
    // Both sides are at least 1 and their product is at most 80 million, so neither conversion to
    // int can overflow.
    QImage image(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    // This has to be set before the painter is opened: the painter then works in points, and the
    // body is drawn with the same coordinates as on the card.
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    drawFrameChrome(p, style, size, screen, corner, deviceColor);
    return image;
}

void drawDeviceOverlay(QPainter &p, FrameStyle style, const QRectF &screen) {
    const double w = screen.width();
    if (style != FrameStyle::iphone && style != FrameStyle::android)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    if (style == FrameStyle::iphone) {
        // All measures are fractions of the screen's width. A screen 400 wide gets an island of
        // 120 by 34, 14 below the top; its radius of 17 is half the height, which makes it a pill.
        const QRectF island(screen.center().x() - 0.15 * w, screen.top() + 0.035 * w, 0.3 * w,
                            0.085 * w);
        QPainterPath path;
        path.addRoundedRect(island, 0.0425 * w, 0.0425 * w);
        p.fillPath(path, Qt::black);
    } else {
        const double d = 0.055 * w;
        const QRectF hole(screen.center().x() - d / 2, screen.top() + 0.035 * w, d, d);
        QPainterPath path;
        path.addEllipse(hole);
        p.fillPath(path, Qt::black);
        // The dark grey ring keeps the hole's edge visible on a black picture; at d = 22 it is
        // 1.76 wide.
        p.strokePath(path, QPen(grey(0.18, 1), std::max(0.5, 0.08 * d)));
    }
    p.restore();
}

const QImage &deviceBackEmblem() {
    // A local static is initialised once even when threads race here, and it lives until the
    // program ends, so the returned reference stays valid.
    static const QImage emblem = [] {
        // A rounded badge with a round opening: a plain shape, no one's mark.
        QImage image(512, 512, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        QPainterPath badge;
        badge.addRoundedRect(QRectF(32, 32, 448, 448), 136, 136);
        QPainterPath opening;
        opening.addEllipse(QPointF(256, 256), 92, 92);
        // Subtracting the opening leaves it transparent, so whatever lies behind the emblem shows
        // through.
        p.fillPath(badge.subtracted(opening), grey(0.62, 1));
        return image;
    }();
    return emblem;
}

} // namespace pictavo::FrameChrome
