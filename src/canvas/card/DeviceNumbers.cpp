/*
 * Turns a frame style and card measurements into the proportions of a projected device body. The
 * functions keep no state and do not call each other; lengths come out in the unit of the lengths
 * passed in, and styles without a rule of their own fall through to a plain default.
 */
#include "canvas/card/DeviceNumbers.h"

#include "canvas/layout/CardLayout.h"
#include "canvas/layout/FrameHelpers.h"
#include "document/payload/CanvasFraming.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pictavo::DeviceNumbers {

double depth(FrameStyle style, double width, double bgDepth) {
    switch (style) {
    case FrameStyle::macbook:
        return width * 0.017;
    case FrameStyle::imac:
        return width * 0.021;
    case FrameStyle::iphone:
        return width * 0.116;
    case FrameStyle::android:
        return width * 0.126;
    default:
        return bgDepth;
    }
}

Color sideColor(const CanvasFraming &f) {
    const auto white = [](double v) { return Color::rgba(v, v, v, 1); };
    // The finish's body colour wins when the framing resolves to one; otherwise the grey level
    // given here stands in.
    const auto base = [&](double fallback) {
        const auto finish = deviceFrameColor(f);
        return finish ? finish->body : white(fallback);
    };
    switch (f.bgFrame) {
    case FrameStyle::none:
        return white(0.45);
    case FrameStyle::macWindow:
    case FrameStyle::winWindow:
        return white(0.8);
    case FrameStyle::macbook:
        return FrameHelpers::frameShade(base(0.24), 0.82);
    case FrameStyle::imac:
        return FrameHelpers::frameShade(base(0.82), 1.025);
    case FrameStyle::iphone:
        return FrameHelpers::frameTint(base(0.16), 0.1);
    case FrameStyle::android:
        return white(0.16);
    case FrameStyle::ipad:
        return white(0.22);
    }
    // Reached only when the value matches none of the cases above, since each of them returns.
    return white(0.45);
}

DeckParts deckParts(FrameStyle style, QSizeF cardSize, const QRectF &screenLocal) {
    const double W = cardSize.width();
    const double H = cardSize.height();
    const QRectF whole(0, 0, W, H);
    // The screen's top inset serves as the bezel on all sides, and is never taken as less than 1.
    const double b = std::max(1.0, screenLocal.top());
    if (style == FrameStyle::macbook) {
        const double lid = screenLocal.height() + 2 * b;
        // The card must leave more than 2 points below the lid for a deck; the negated test also
        // sends NaN sizes down this path.
        if (!(lid < H - 2))
            return {whole, std::nullopt};
        const double wd = screenLocal.width() + 2 * b;
        // A 1000 by 625 screen with a bezel of 20 gives a lid of 665, a deck width of 1040, a
        // depth of 611.8, a corner of 34.32 and a thickness of 40.
        Deck deck{lid,
                  wd,
                  0.92 * lid,
                  std::numbers::pi / 2,
                  std::max(0.033 * wd, 1.5 * b),
                  std::max(1.0, 2 * b),
                  Color::rgba(0.265, 0.27, 0.28, 1)};
        return {QRectF(0, 0, W, lid), deck};
    }
    if (style == FrameStyle::imac) {
        // std::round rounds halves away from zero.
        const double panel = screenLocal.height() + 2 * b + std::round(0.13 * screenLocal.height());
        // A screen 800 high with a bezel of 20 gives 840 + 104 = 944, so a card 1100 high keeps
        // its lower 156 points out of the region.
        return {panel < H - 2 ? QRectF(0, 0, W, panel) : whole, std::nullopt};
    }
    return {whole, std::nullopt};
}

KeyUnit keyUnit(double deckWidth) {
    // The keyboard takes the deck less a 4.5 % margin each side, five rows of 14.5 units.
    const double unit = (deckWidth - 2 * 0.045 * deckWidth) / 14.5;
    // A deck 1450 wide leaves 1319.5 for the keys, so a unit is 91 and the gap 12.74.
    return {unit, 0.14 * unit};
}

} // namespace pictavo::DeviceNumbers
