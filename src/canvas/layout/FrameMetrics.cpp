/*
 * Computes the size of a framed card, the place of its screen and the corner radii from the frame
 * style and content size. frameMetrics picks a formula per style: window frames add
 * windowBarHeight to the content, while device frames derive the rest from its width. Most lengths
 * are rounded one by one, so changing where a rounding happens can shift edges by a point.
 */
#include "canvas/layout/FrameMetrics.h"

#include <algorithm>
#include <cmath>

namespace pictavo {

bool isDeviceFrame(FrameStyle s) {
    return s == FrameStyle::macbook || s == FrameStyle::imac || s == FrameStyle::iphone ||
           s == FrameStyle::android || s == FrameStyle::ipad;
}

bool isWindowFrame(FrameStyle s) {
    return s == FrameStyle::macWindow || s == FrameStyle::winWindow;
}

double windowBarHeight(double width) {
    // Five percent of the width, held between 26 and 48: widths up to 520 give 26, 700 gives 35,
    // and 960 or more gives 48.
    return 0.05 * width <= 26 ? 26 : std::round(std::min(0.05 * width, 48.0));
}

namespace {

// A device whose screen fills the card but for a bezel e on every side (phones and tablet):
// the outline's radius follows the screen's, one bezel further out.
FrameMetrics slabDevice(double c, double screenH, double e, double screenCorner) {
    // For a phone with c = 400, e = 14 and screenCorner = 64, the card is 428 wide with an outline
    // radius of 78, so both curves share a centre.
    return {QSizeF(c + 2 * e, screenH + 2 * e), QRectF(e, e, c, screenH),
            std::max(1.0, screenCorner + e), screenCorner};
}

} // namespace

std::optional<FrameMetrics> frameMetrics(FrameStyle style, QSizeF content, bool ipadLandscape) {
    const double w = content.width();
    const double h = content.height();
    // Device screens use this rounded width, but their heights come from the unrounded w. Window
    // frames keep w and h unrounded.
    const double c = std::round(w);
    switch (style) {
    case FrameStyle::none:
        return std::nullopt;
    case FrameStyle::macWindow:
    case FrameStyle::winWindow: {
        const double bar = windowBarHeight(w);
        return FrameMetrics{QSizeF(w, h + bar), QRectF(0, bar, w, h),
                            style == FrameStyle::macWindow ? 11.0 : 8.0, 0};
    }
    case FrameStyle::macbook: {
        // The lid holds the screen; the base below it is 6 % wider than the lid.
        const double screenH = std::round(w * 0.0625 * 10);
        // At least one point, so a very small card still has a bezel.
        const double e = std::max(1.0, std::round(0.014 * c));
        const double lidW = c + 2 * e;
        const double total = std::round(lidW * 1.06);
        const double base = std::round(0.068 * screenH);
        // For w = 800 the screen is 500 high, e = 11, the lid 822 and the base 871 wide. The card
        // is 500 + 22 + 34 = 556 high, and the lid is centred over the base, which puts the screen
        // at x = 11 + 25 = 36.
        return FrameMetrics{QSizeF(total, screenH + 2 * e + base),
                            QRectF(e + std::round((total - lidW) * 0.5), e, c, screenH),
                            std::max(1.0, 2 * e), std::max(1.0, 1.2 * e)};
    }
    case FrameStyle::imac: {
        // Below the glass: the chin, the stand's neck and its foot, each rounded by itself.
        const double screenH = std::round(w * 0.0625 * 9);
        const double e = std::max(1.0, std::round(0.019 * c));
        const double lidW = c + 2 * e;
        // The lid is wider than 0.4 of itself, so total equals lidW and the centring offset below
        // is 0.
        const double total = std::max(lidW, std::round(0.4 * lidW));
        const double below =
            std::round(0.13 * screenH) + std::round(0.1875 * screenH) + std::round(0.022 * screenH);
        // For w = 1600 the screen is 900 high and e = 30; the parts below add 117 + 169 + 20 =
        // 306, giving a height of 1266.
        return FrameMetrics{QSizeF(total, screenH + 2 * e + below),
                            QRectF(e + std::round((total - lidW) * 0.5), e, c, screenH),
                            std::max(1.0, 0.48 * e), std::max(1.0, 0.24 * e)};
    }
    case FrameStyle::iphone:
        return slabDevice(c, std::round(w * 2.1667), std::max(1.0, std::round(0.035 * c)),
                          std::max(1.0, std::round(0.16 * c)));
    case FrameStyle::android:
        return slabDevice(c, std::round(w * 2.2222), std::max(1.0, std::round(0.03 * c)),
                          std::max(1.0, std::round(0.11 * c)));
    // Orientation changes only the height: a width of 900 gives a screen 675 high in landscape and
    // 1200 in portrait.
    case FrameStyle::ipad:
        return slabDevice(c, std::round(w * (ipadLandscape ? 0.75 : 1.3333333333333333)),
                          std::max(1.0, std::round(0.032 * c)),
                          std::max(1.0, std::round(0.05 * c)));
    }
    // Reached only by a value that no case covers.
    return std::nullopt;
}

} // namespace pictavo
