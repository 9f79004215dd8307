#include "imaging/ClipColorGrade.h"

#include "imaging/ClipGradeRun.h"
#include "imaging/CurveLUT.h"
#include "imaging/ParallelBands.h"
#include "imaging/PixelMat.h"

#include <QColor>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <mutex>
#include <sstream>
#include <string>

namespace pictavo::ClipColorGrade {

namespace {

using Table = std::array<std::uint8_t, 256>;

std::mutex cacheMutex;
std::map<std::string, Table> cubeCache;
int built = 0;

std::string curveKey(const std::vector<std::vector<double>> &curve) {
    std::ostringstream s;
    s.precision(17);
    for (const auto &pt : curve) {
        s << '[';
        for (double v : pt)
            s << v << ',';
        s << "];";
    }
    return s.str();
}

Table makeTable(const std::vector<std::vector<double>> &curve) {
    const std::vector<double> lut = curveLUT(curve, 256);
    Table t{};
    for (std::size_t i = 0; i < t.size(); ++i)
        t[i] = std::uint8_t(std::lround(std::clamp(lut[i], 0.0, 1.0) * 255));
    return t;
}

Table curveTable(const std::vector<std::vector<double>> &curve) {
    const std::string key = curveKey(curve);
    std::lock_guard lock(cacheMutex);
    if (auto it = cubeCache.find(key); it != cubeCache.end())
        return it->second;
    if (cubeCache.size() > 32)
        cubeCache.clear();
    ++built;
    return cubeCache[key] = makeTable(curve);
}

// Black-body white (0 … 1 per channel) at `kelvin`, Tanner Helland's fit.
std::array<double, 3> blackBody(double kelvin) {
    const double t = std::clamp(kelvin, 1000.0, 40000.0) / 100;
    double r, g, b;
    if (t <= 66) {
        r = 255;
        g = 99.4708025861 * std::log(t) - 161.1195681661;
        b = t <= 19 ? 0 : 138.5177312231 * std::log(t - 10) - 305.0447927307;
    } else {
        r = 329.698727446 * std::pow(t - 60, -0.1332047592);
        g = 288.1221695283 * std::pow(t - 60, -0.0755148492);
        b = 255;
    }
    return {std::clamp(r, 1.0, 255.0) / 255, std::clamp(g, 1.0, 255.0) / 255,
            std::clamp(b, 1.0, 255.0) / 255};
}

} // namespace

std::array<double, 3> temperatureGains(double temperature) {
    const auto src = blackBody(6500 - 2500 * temperature), dst = blackBody(6500);
    std::array<double, 3> gain{dst[0] / src[0], dst[1] / src[1], dst[2] / src[2]};
    const double luma = 0.2126 * gain[0] + 0.7152 * gain[1] + 0.0722 * gain[2];
    for (double &k : gain)
        k /= luma;
    return gain;
}

int curveTablesBuilt() {
    std::lock_guard lock(cacheMutex);
    return built;
}

namespace {

// The colour controls on straight values 0 … 1: ColorControls' formula, in its float order.
struct Controls {
    float sat = 1, bright = 0, con = 1;
    float operator()(float v, float luma) const {
        v = luma + sat * (v - luma);
        v += bright;
        return (v - 0.5f) * con + 0.5f;
    }
    static float luma(float r, float g, float b) { return 0.2126f * r + 0.7152f * g + 0.0722f * b; }
};

// One grade resolved into what every pixel needs: the curve's table, the colour controls as
// floats and the temperature's gains; for opaque pixels the same as ClipGradeRun reads them. The
// steps are those the header lists, each rounded to 8 bits as a pass of its own would be, so
// that the result does not depend on whether a pixel takes the opaque path or the general one.
struct Plan {
    Table curve{};
    bool hasCurve = false;
    Controls controls;
    bool hasTemperature = false;
    std::array<double, 3> gain{1, 1, 1};
    imaging::OpaqueGrade opaque;
};

Plan makePlan(const Params &p) {
    Plan plan;
    plan.hasCurve = !p.curve.empty();
    if (plan.hasCurve)
        plan.curve = curveTable(p.curve);
    else
        for (std::size_t i = 0; i < plan.curve.size(); ++i)
            plan.curve[i] = std::uint8_t(i);
    plan.controls = {float(imaging::finiteOr(p.saturation, 1.0)),
                     float(imaging::finiteOr(p.brightness, 0.0)),
                     float(imaging::finiteOr(p.contrast, 1.0))};
    const double temperature = imaging::finiteOr(p.temperature, 0.0);
    plan.hasTemperature = temperature != 0;
    if (plan.hasTemperature)
        plan.gain = temperatureGains(temperature);
    imaging::OpaqueGrade &o = plan.opaque;
    o.saturation = plan.controls.sat;
    o.brightness = plan.controls.bright;
    o.contrast = plan.controls.con;
    o.hasTemperature = plan.hasTemperature;
    for (std::size_t c = 0; c < 3; ++c)
        o.gain[c] = float(plan.gain[c]);
    const float opaque = imaging::unit(255);
    for (std::size_t v = 0; v < 256; ++v)
        o.level[v] = std::min(imaging::unit(plan.curve[v]) / opaque, 1.0f);
    return plan;
}

// A pixel that is neither opaque nor clear: each step un-premultiplies, works and premultiplies
// again, as three passes over the image would.
QRgb gradeTranslucent(QRgb c, const Plan &plan) {
    const int a = qAlpha(c);
    int pr = qRed(c), pg = qGreen(c), pb = qBlue(c);
    const auto pm = [a](double v) { return int(std::lround(std::clamp(v, 0.0, 255.0) * a / 255)); };
    if (plan.hasCurve) {
        const auto through = [&](int v) {
            return pm(plan.curve[std::size_t(std::clamp(std::lround(v * 255.0 / a), 0L, 255L))]);
        };
        pr = through(pr);
        pg = through(pg);
        pb = through(pb);
    }
    {
        const float af = imaging::unit(std::uint8_t(a));
        const float r = std::min(imaging::unit(std::uint8_t(pr)) / af, 1.0f);
        const float g = std::min(imaging::unit(std::uint8_t(pg)) / af, 1.0f);
        const float b = std::min(imaging::unit(std::uint8_t(pb)) / af, 1.0f);
        const float luma = Controls::luma(r, g, b);
        const float ac = std::clamp(af, 0.0f, 1.0f);
        const int ab = imaging::byteOf(ac);
        const auto store = [&](float v) {
            return std::min(
                int(imaging::byteOf(std::clamp(plan.controls(v, luma), 0.0f, 1.0f) * ac)), ab);
        };
        pr = store(r);
        pg = store(g);
        pb = store(b);
    }
    if (plan.hasTemperature) {
        pr = pm(pr * 255.0 / a * plan.gain[0]);
        pg = pm(pg * 255.0 / a * plan.gain[1]);
        pb = pm(pb * 255.0 / a * plan.gain[2]);
    }
    return qRgba(pr, pg, pb, a);
}

// One row: every pixel as an opaque one first (a movie frame's pixels all are), then, when some
// were not, those again the general way.
void gradeRow(const QRgb *in, QRgb *out, int width, const Plan &plan) {
    if (imaging::gradeOpaqueRun(in, out, width, plan.opaque))
        return;
    for (int x = 0; x < width; ++x) {
        const int a = qAlpha(in[x]);
        if (a == 0)
            out[x] = 0;
        else if (a != 255)
            out[x] = gradeTranslucent(in[x], plan);
    }
}

} // namespace

bool isNeutral(const Params &p) {
    return p.brightness == 0 && p.contrast == 1 && p.saturation == 1 && p.temperature == 0 &&
           p.curve.empty();
}

QImage apply(const QImage &image, const Params &p) {
    if (isNeutral(p))
        return image;
    const QImage in = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (in.isNull())
        return image;
    QImage out(in.size(), QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return image;
    out.setDevicePixelRatio(in.devicePixelRatio());
    const Plan plan = makePlan(p);
    const uchar *from = in.constBits();
    uchar *to = out.bits();
    const qsizetype fromLine = in.bytesPerLine(), toLine = out.bytesPerLine();
    // Rows in bands on every core, as FFmpeg's filters work in slices.
    imaging::forEachBand(in.height(), 32, [&](int first, int end) {
        for (int y = first; y < end; ++y)
            gradeRow(reinterpret_cast<const QRgb *>(from + y * fromLine),
                     reinterpret_cast<QRgb *>(to + y * toLine), in.width(), plan);
    });
    return out;
}

} // namespace pictavo::ClipColorGrade
