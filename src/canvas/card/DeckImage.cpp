/*
 * Paints the deck flat, in points, with the hinge edge at the top and the front edge at the
 * bottom. palette() supplies the colours and paint() lays them down in order: surface, keyboard,
 * trackpad, then notch. upperRows() gives key positions in key units, which paint() scales with
 * DeviceNumbers::keyUnit. DeckFaces takes its notch colours from the same palette, so both halves
 * of the recess shade alike.
 */
#include "canvas/card/DeckImage.h"

#include "canvas/card/DeviceFaces.h"
#include "canvas/card/DeviceNumbers.h"
#include "canvas/layout/FrameHelpers.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace pictavo::DeckImage {

namespace {

using DeviceFaces::qColor;

// A deck picture never needs more pixels than a large canvas.
constexpr double kMaxPixels = 40'000'000;

void roundedFill(QPainter &p, const QRectF &r, double radius, const Color &c) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    p.fillPath(path, qColor(c));
}

// A band of darkening strips along the top edge inside the rounded rectangle, darkest at the top;
// the strips overlap by 0.6 points so no seam shows between them.
void innerTopShadow(QPainter &p, const QRectF &rect, double radius, double maxAlpha, double band) {
    p.save();
    QPainterPath clip;
    clip.addRoundedRect(rect, radius, radius);
    p.setClipPath(clip, Qt::IntersectClip);
    // Alpha falls in six equal steps: for a maxAlpha of 0.15 the strips run 0.15, 0.125 and so on
    // down to 0.025.
    for (int j = 0; j < 6; ++j)
        p.fillRect(QRectF(rect.left(), rect.top() + band * j / 6, rect.width(), band / 6 + 0.6),
                   QColor::fromRgbF(0, 0, 0, float(maxAlpha * (6 - j) / 6)));
    p.restore();
}

struct Key {
    double left;  // in key units from the keyboard's left edge
    double width; // in key units
};

// The first five rows, each 14.5 units wide, as key widths left to right.
std::vector<std::vector<Key>> upperRows() {
    // Expands runs of (width, count) into keys with a running left edge: {2.25, 1}, {1, 10},
    // {2.25, 1} puts the last key at 12.25, ending at 14.5. The total is not checked, so a changed
    // row must still add up to 14.5 or its right edge leaves the line of the others.
    const auto row = [](std::initializer_list<std::pair<double, int>> runs) {
        std::vector<Key> keys;
        double x = 0;
        for (const auto &[width, count] : runs)
            for (int i = 0; i < count; ++i) {
                keys.push_back({x, width});
                x += width;
            }
        return keys;
    };
    return {row({{1.4, 1}, {1, 12}, {1.1, 1}}), row({{1, 13}, {1.5, 1}}),
            row({{1.5, 1}, {1, 12}, {1, 1}}), row({{1.75, 1}, {1, 11}, {1.75, 1}}),
            row({{2.25, 1}, {1, 10}, {2.25, 1}})};
}

} // namespace

Color defaultBase() {
    return Color::rgba(0.245, 0.25, 0.26, 1);
}

Palette palette(const Color &base) {
    using FrameHelpers::frameShade;
    const Color deck = frameShade(base, 1.08);
    // Filled by position, so the order must follow Palette's members. The key highlight and key
    // cap are fixed greys that stay the same under any finish.
    return {deck,
            frameShade(deck, 0.69),
            Color::rgba(0.3, 0.305, 0.315, 1),
            Color::rgba(0.15, 0.15, 0.16, 1),
            frameShade(deck, 0.93),
            frameShade(deck, 0.54),
            frameShade(deck, 0.68),
            frameShade(deck, 1.19),
            frameShade(deck, 0.5)};
}

QImage paint(double W, double D, double r, const Color &base, double ppp) {
    if (!std::isfinite(W) || !std::isfinite(D) || !std::isfinite(ppp) || ppp <= 0)
        return {};
    const double pw = std::ceil(W * ppp), ph = std::ceil(D * ppp);
    // Zero and negative sizes fail the first two tests. With both sides at least 1, the pixel
    // limit also keeps each within the range of int for the casts below.
    if (!(pw >= 1) || !(ph >= 1) || pw * ph > kMaxPixels)
        return {};
    QImage image(int(pw), int(ph), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    // Set before the painter opens, so everything below is measured in points.
    image.setDevicePixelRatio(ppp);
    const Palette c = palette(base);

    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    roundedFill(p, QRectF(0, 0, W, D), std::isfinite(r) ? std::max(r, 0.0) : 0, c.deck);

    // The keyboard.
    const QRectF K(0.045 * W, 0.045 * D, W - 2 * 0.045 * W, 0.5175 * D - 0.045 * D);
    const auto [u, g] = DeviceNumbers::keyUnit(W);
    // Six rows and five gaps fill the keyboard's height. For D = 200 that height is 94.5, the gap
    // a is about 2.36 and a key k about 13.78.
    const double a = 0.025 * K.height();
    const double k = (K.height() - 5 * a) / 6;
    const double keyRadius = 0.18 * u;
    const double drop = std::max(1.0, 0.06 * k);
    const double lift = std::max(0.6, 0.4 * drop);
    // Shadow and highlight go first, shifted down and up, and the cap then covers all but a thin
    // sliver of each. A key gives up g of its width, half on either side, but keeps at least 1
    // point. u and g are repeated in the capture list because C++17 lambdas cannot capture
    // structured bindings directly.
    const auto key = [&, u = u, g = g](double left, double width, double top, double height) {
        const QRectF rect(K.left() + left * u + g / 2, top, std::max(1.0, width * u - g), height);
        roundedFill(p, rect.translated(0, drop), keyRadius, c.keyShadow);
        roundedFill(p, rect.translated(0, -lift), keyRadius, c.keyHighlight);
        roundedFill(p, rect, keyRadius, c.keyCap);
    };
    double top = K.top();
    for (const auto &row : upperRows()) {
        for (const Key &kk : row)
            key(kk.left, kk.width, top, k);
        // After the five rows, top rests on the sixth, where the bottom row and the arrows start.
        top += k + a;
    }
    // The bottom row: modifiers, the space bar, and the half-height arrow cluster.
    for (const Key kk : {Key{0, 1}, Key{1, 1}, Key{2, 1}, Key{3, 1.25}, Key{4.25, 5},
                         Key{9.25, 1.25}, Key{10.5, 1}})
        key(kk.left, kk.width, top, k);
    // Two half keys and a gap of a / 2 fill one row: with D = 200, 6.3 + 1.18 + 6.3 = 13.78.
    const double half = (k - a / 2) / 2;
    const double lower = top + half + a / 2;
    key(11.5, 1, lower, half); // left
    key(12.5, 1, top, half);   // up
    key(12.5, 1, lower, half); // down
    key(13.5, 1, lower, half); // right

    // The trackpad.
    const QRectF pad(W / 2 - 0.21 * W, 0.56 * D, 0.42 * W, 0.36 * D);
    const double padRadius = 0.34 * u;
    roundedFill(p, pad, padRadius, c.trackpad);
    innerTopShadow(p, pad, padRadius, 0.15, 0.05 * 0.36 * D);
    {
        QPainterPath path;
        path.addRoundedRect(pad, padRadius, padRadius);
        p.strokePath(path, QPen(qColor(c.trackpadRim), std::max(1.0, 0.05 * u)));
    }

    // The notch: only its upper half lies inside the picture, a recess with rounded ends at the
    // front edge.
    const QRectF N(W / 2 - 0.1 * W, D - 0.0275 * D, 0.2 * W, 0.055 * D);
    const double notchRadius = std::min(0.6 * 0.055 * D, std::min(N.width(), N.height()) / 2);
    QPainterPath notch;
    notch.addRoundedRect(N, notchRadius, notchRadius);
    p.save();
    p.setClipPath(notch, Qt::IntersectClip);
    // The recess is centred on the front edge, so only the dark-to-light half of the gradient
    // shows here; DeckFaces::notchImage continues from light back to dark.
    QLinearGradient gradient(N.center().x(), N.top(), N.center().x(), N.bottom());
    gradient.setColorAt(0, qColor(c.notchDark));
    gradient.setColorAt(0.5, qColor(c.notchLight));
    gradient.setColorAt(1, qColor(c.notchDark));
    p.fillRect(N, gradient);
    p.restore();
    p.strokePath(notch, QPen(qColor(c.notchRim), std::max(1.0, 0.045 * u)));
    return image;
}

} // namespace pictavo::DeckImage
