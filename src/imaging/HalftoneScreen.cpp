/*
 * Computes halftone screens pixel by pixel, turning the darkness of each pixel into an amount of
 * ink that depends on where the pixel lies in a rotated lattice. Screen holds the geometry and the
 * soft edge, and monoScreen runs the loop for the one-ink styles, which differ just in the ink
 * function they pass in. The four-ink screen has its own loop over four Screens at different
 * angles. Dot sizes come from a table that inverts the disc's area, built once on first use.
 */
#include "imaging/HalftoneScreen.h"

#include "imaging/PixelMat.h"

#include <array>
#include <numbers>

namespace pictavo {

namespace {

using imaging::finiteOr;

// Area of the disc of radius ρ (cell units) inside the unit cell centred on it.
double discArea(double rho) {
    const double pi = std::numbers::pi;
    if (rho <= 0.5)
        return pi * rho * rho;
    if (rho >= std::sqrt(0.5))
        return 1.0;
    // The circular segment that sticks out past one side of the cell; the four do not overlap
    // while rho is below √½. For rho = 0.6 a cap is about 0.045, so the area is 1.131 − 0.180 =
    // 0.951.
    const double cap = rho * rho * std::acos(0.5 / rho) - 0.5 * std::sqrt(rho * rho - 0.25);
    return pi * rho * rho - 4.0 * cap;
}

// The table has one entry more than this, so that darkness 1 has its own entry and interpolation
// can read i + 1.
constexpr int tableSize = 4096;

const std::array<double, tableSize + 1> &radiusTable() {
    // A function-local static is initialised once even when several threads call this at the same
    // time, and is only read afterwards.
    static const auto table = [] {
        std::array<double, tableSize + 1> t{};
        for (int i = 0; i <= tableSize; ++i) {
            const double d = double(i) / tableSize;
            double lo = 0.0, hi = std::sqrt(0.5);
            // Bisection works because the area grows with the radius. Sixty halvings of a range of
            // 0.71 go below the precision of a double at these sizes.
            for (int k = 0; k < 60; ++k) {
                const double mid = 0.5 * (lo + hi);
                (discArea(mid) < d ? lo : hi) = mid;
            }
            t[std::size_t(i)] = 0.5 * (lo + hi);
        }
        return t;
    }();
    return table;
}

// The screen geometry shared by every style.
struct Screen {
    double cx, cy, w, soft, cosA, sinA;

    Screen(const HalftoneScreen::Params &p, double extraAngle = 0.0) {
        cx = std::clamp(finiteOr(p.centre.x(), 0.0), -1e9, 1e9);
        cy = std::clamp(finiteOr(p.centre.y(), 0.0), -1e9, 1e9);
        w = std::clamp(finiteOr(p.width, 2.0), 2.0, 1e6);
        const double sharp = std::clamp(finiteOr(p.sharpness, 0.0), 0.0, 1.0);
        // Width of the edge ramp in pixels. Width 8 with sharpness 0.7 gives 0.3 × 8 / 2 = 1.2;
        // the floor of 1 keeps edges antialiased at full sharpness and prevents a division by zero
        // in ink().
        soft = std::max(1.0, (1.0 - sharp) * w / 2.0);
        const double a = finiteOr(p.angle, 0.0) + extraAngle;
        cosA = std::cos(a);
        sinA = std::sin(a);
    }
    // Screen coordinates (cell units) of pixel (x, y).
    void uv(int x, int y, double &u, double &v) const {
        const double px = x + 0.5 - cx, py = y + 0.5 - cy;
        u = (px * cosA - py * sinA) / w;
        v = (px * sinA + py * cosA) / w;
    }
    // The difference between extent and q is in cell units, so it is multiplied by w to get pixels
    // before it is divided by the ramp. The two early returns are needed because the ramp gives
    // half ink where q equals extent: white areas would otherwise show specks at the cell centres
    // and black areas would have grey seams at the cell borders.
    double ink(double darkness, double extent, double q) const {
        if (darkness <= 0.0)
            return 0.0;
        if (darkness >= 1.0)
            return 1.0;
        return std::clamp((extent - q) * w / soft + 0.5, 0.0, 1.0);
    }
    double dotInk(int x, int y, double d) const {
        double u, v;
        uv(x, y, u, v);
        // Offset from the middle of the cell. floor rather than truncation keeps the lattice
        // regular across zero: u = −0.25 gives a fraction of 0.75 and fu = 0.25. The screen's
        // centre itself has u = v = 0, a corner where four cells meet, so no dot is centred there.
        const double fu = u - std::floor(u) - 0.5, fv = v - std::floor(v) - 0.5;
        return ink(d, HalftoneScreen::dotRadius(d), std::sqrt(fu * fu + fv * fv));
    }
    double lineInk(double coordinate, double d) const {
        return ink(d, d / 2.0, std::abs(coordinate - std::floor(coordinate) - 0.5));
    }
};

struct Rgb {
    double r, g, b;
};

// The pixel composited over white, as straight sRGB values.
Rgb overWhite(const uchar *px, imaging::ChannelOrder o) {
    // The channels are premultiplied, so adding 1 − a is the whole composite over white. A black
    // pixel with alpha 128 becomes about 0.498.
    const double a = px[o.a] / 255.0;
    return {px[o.r] / 255.0 + 1.0 - a, px[o.g] / 255.0 + 1.0 - a, px[o.b] / 255.0 + 1.0 - a};
}

double darknessOf(const Rgb &c) {
    return std::clamp(1.0 - (0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b), 0.0, 1.0);
}

// Runs `inkOf(x, y, darkness)` over the image and writes the grey 1 − ink.
template <class InkOf> QImage monoScreen(const QImage &image, InkOf &&inkOf) {
    const QImage in = imaging::colourImage(image);
    if (in.isNull())
        return {};
    QImage out = imaging::blankLike(in);
    if (out.isNull())
        return {};
    // These offsets, taken from the input, also address the output, so both images must have the
    // same channel order.
    const imaging::ChannelOrder o = imaging::channelOrder(in.format());
    for (int y = 0; y < in.height(); ++y) {
        const uchar *s = in.constScanLine(y);
        uchar *d = out.scanLine(y);
        for (int x = 0; x < in.width(); ++x, s += 4, d += 4) {
            const uchar g = imaging::byteOf(float(1.0 - inkOf(x, y, darknessOf(overWhite(s, o)))));
            d[o.r] = d[o.g] = d[o.b] = g;
            d[o.a] = 255;
        }
    }
    return out;
}

} // namespace

double HalftoneScreen::dotRadius(double darkness) {
    const double d = std::clamp(finiteOr(darkness, 0.0), 0.0, 1.0) * tableSize;
    // The cap keeps i + 1 inside the table: darkness 1 uses entry 4095 with a fraction of 1, which
    // yields entry 4096. Darkness 0.3 is position 1228.8, so entry 1228 plus 0.8 of the step to
    // the next.
    const int i = std::min(int(d), tableSize - 1);
    const auto &t = radiusTable();
    return t[std::size_t(i)] + (d - i) * (t[std::size_t(i) + 1] - t[std::size_t(i)]);
}

QImage HalftoneScreen::dot(const QImage &image, const Params &params) {
    const Screen s(params);
    return monoScreen(image, [&](int x, int y, double d) { return s.dotInk(x, y, d); });
}

QImage HalftoneScreen::line(const QImage &image, const Params &params) {
    const Screen s(params);
    return monoScreen(image, [&](int x, int y, double d) {
        double u, v;
        s.uv(x, y, u, v);
        return s.lineInk(v, d);
    });
}

QImage HalftoneScreen::circular(const QImage &image, const Params &params) {
    const Screen s(params);
    return monoScreen(image, [&](int x, int y, double d) {
        // The distance ignores the rotation. At the centre it is 0, midway between two lines, so
        // the first ring has radius w / 2.
        const double px = x + 0.5 - s.cx, py = y + 0.5 - s.cy;
        return s.lineInk(std::sqrt(px * px + py * py) / s.w, d);
    });
}

QImage HalftoneScreen::hatched(const QImage &image, const Params &params) {
    const Screen s(params);
    return monoScreen(image, [&](int x, int y, double d) {
        double u, v;
        s.uv(x, y, u, v);
        // Two crossing screens overlap, so each gets less than d. For d = 0.75 each is 0.5, and
        // together they cover 1 − 0.5 × 0.5 = 0.75. The root needs d ≤ 1, which darknessOf
        // ensures.
        const double each = 1.0 - std::sqrt(1.0 - d);
        return 1.0 - (1.0 - s.lineInk(u, each)) * (1.0 - s.lineInk(v, each));
    });
}

QImage HalftoneScreen::cmyk(const QImage &image, const Params &params, double gcr, double ucr) {
    const QImage in = imaging::colourImage(image);
    if (in.isNull())
        return {};
    QImage out = imaging::blankLike(in);
    if (out.isNull())
        return {};
    const double deg = std::numbers::pi / 180.0;
    const Screen sc(params, 15 * deg), sm(params, 75 * deg), sy(params), sk(params, 45 * deg);
    gcr = std::clamp(finiteOr(gcr, 1.0), 0.0, 1.0);
    ucr = std::clamp(finiteOr(ucr, 0.5), 0.0, 1.0);
    const imaging::ChannelOrder o = imaging::channelOrder(in.format());
    for (int y = 0; y < in.height(); ++y) {
        const uchar *s = in.constScanLine(y);
        uchar *d = out.scanLine(y);
        for (int x = 0; x < in.width(); ++x, s += 4, d += 4) {
            const Rgb c = overWhite(s, o);
            const double c0 = 1 - c.r, m0 = 1 - c.g, y0 = 1 - c.b;
            const double k = std::clamp(std::min({c0, m0, y0}), 0.0, 1.0);
            // Takes part of the shared grey out of the coloured inks, as black prints it too. With
            // c0 = 0.8, m0 = 0.6, y0 = 0.3 and the default gcr and ucr, k is 0.3 and the inks
            // become C 0.65, M 0.45, Y 0.15 and K 0.3.
            auto under = [&](double v) { return std::clamp(v - ucr * k, 0.0, 1.0); };
            const double iC = sc.dotInk(x, y, under(c0)), iM = sm.dotInk(x, y, under(m0));
            const double iY = sy.dotInk(x, y, under(y0)), iK = sk.dotInk(x, y, gcr * k);
            d[o.r] = imaging::byteOf(float((1 - iC) * (1 - iK)));
            d[o.g] = imaging::byteOf(float((1 - iM) * (1 - iK)));
            d[o.b] = imaging::byteOf(float((1 - iY) * (1 - iK)));
            d[o.a] = 255;
        }
    }
    return out;
}

} // namespace pictavo
