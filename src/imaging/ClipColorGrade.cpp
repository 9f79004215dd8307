#include "imaging/ClipColorGrade.h"

#include "imaging/ColorControls.h"
#include "imaging/CurveLUT.h"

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

QImage apply(const QImage &image, const Params &p) {
    if (p.brightness == 0 && p.contrast == 1 && p.saturation == 1 && p.temperature == 0 &&
        p.curve.empty())
        return image;
    QImage work = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (work.isNull())
        return image;
    const auto eachPixel = [&](auto &&fn) {
        for (int y = 0; y < work.height(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(work.scanLine(y));
            for (int x = 0; x < work.width(); ++x) {
                const QRgb c = row[x];
                const int a = qAlpha(c);
                if (a == 0)
                    continue;
                double r = qRed(c) * 255.0 / a, g = qGreen(c) * 255.0 / a, b = qBlue(c) * 255.0 / a;
                fn(r, g, b);
                const auto pm = [&](double v) {
                    return int(std::lround(std::clamp(v, 0.0, 255.0) * a / 255));
                };
                row[x] = qRgba(pm(r), pm(g), pm(b), a);
            }
        }
    };
    if (!p.curve.empty()) {
        const Table t = curveTable(p.curve);
        eachPixel([&](double &r, double &g, double &b) {
            r = t[std::size_t(std::clamp(std::lround(r), 0L, 255L))];
            g = t[std::size_t(std::clamp(std::lround(g), 0L, 255L))];
            b = t[std::size_t(std::clamp(std::lround(b), 0L, 255L))];
        });
    }
    work = ColorControls::apply(work, {p.saturation, p.brightness, p.contrast});
    if (p.temperature != 0) {
        const std::array<double, 3> gain = temperatureGains(p.temperature);
        eachPixel([&](double &r, double &g, double &b) {
            r *= gain[0];
            g *= gain[1];
            b *= gain[2];
        });
    }
    return work;
}

} // namespace pictavo::ClipColorGrade
