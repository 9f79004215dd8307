// Read-only properties derived from an Annotation's stored fields.

#include "document/Annotation.h"

#include <QStringList>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

namespace pictavo {

namespace {
bool hasFour(const auto &list) {
    return list.size() == 4;
}

double effectiveRadius(const Annotation &a, std::size_t i) {
    if (hasFour(a.cornerRadii) && a.cornerRadii[i] >= 0)
        return a.cornerRadii[i];
    return a.cornerRadius;
}

// Shortest text that reads back to the same double, always with a fractional part ("1.0").
// Plain decimal notation from 1e-4 up to 2^54 ("100000.0", "0.0001"), the exponent form only
// outside that range ("1e-05"): the unqualified to_chars would pick "1e+05" for 100000.
QString shortestDecimal(double v) {
    char buf[64];
    const double m = std::fabs(v);
    const bool exponential = std::isfinite(v) && v != 0 && (m < 1e-4 || m > 0x1.0p54);
    auto res =
        std::to_chars(buf, buf + sizeof buf, v,
                      exponential ? std::chars_format::scientific : std::chars_format::fixed);
    std::string s(buf, res.ptr);
    if (std::isfinite(v) && s.find_first_of(".e") == std::string::npos)
        s += ".0";
    return QString::fromStdString(s);
}
} // namespace

bool Annotation::hasLiveCorners() const {
    if (tool != Tool::rect)
        return false;
    std::vector<std::int64_t> styles;
    if (hasFour(cornerStyles))
        styles = cornerStyles;
    else if (hasFour(cornerRadii))
        styles = {1, 1, 1, 1};
    else
        return false;
    if (std::any_of(styles.begin(), styles.end(), [](std::int64_t s) { return s != 1; }))
        return true;
    std::set<double> radii;
    for (std::size_t i = 0; i < 4; ++i)
        radii.insert(effectiveRadius(*this, i));
    return radii.size() > 1;
}

std::optional<double> Annotation::uniformCornerRadius() const {
    if (tool != Tool::rect && tool != Tool::text)
        return std::nullopt;
    if (!hasFour(cornerStyles) && !hasFour(cornerRadii))
        return std::nullopt;
    std::array<double, 4> r{};
    for (std::size_t i = 0; i < 4; ++i)
        r[i] = hasFour(cornerStyles) && cornerStyles[i] == 0 ? 0 : effectiveRadius(*this, i);
    for (double v : r)
        if (!(std::fabs(v - r[0]) < 0.5))
            return std::nullopt;
    return r[0];
}

std::optional<std::array<double, 4>> Annotation::textBoxLiveCornerRadii() const {
    if (tool != Tool::text || !filled || textBoxStyle == 3)
        return std::nullopt;
    if (!hasFour(cornerRadii))
        return std::nullopt;
    std::array<double, 4> r{};
    bool allPlain = true;
    for (std::size_t i = 0; i < 4; ++i) {
        r[i] = effectiveRadius(*this, i);
        if (!(std::fabs(r[i] - cornerRadius) <= 0.01))
            allPlain = false;
    }
    if (allPlain)
        return std::nullopt;
    return r;
}

QString Annotation::clipColorKey() const {
    QString key = shortestDecimal(clipColorBrightness) + '|' + shortestDecimal(clipColorContrast) +
                  '|' + shortestDecimal(clipColorSaturation) + '|' +
                  shortestDecimal(clipColorTemperature) + '|';
    QStringList points;
    for (const auto &p : clipColorCurve) {
        QStringList numbers;
        for (double v : p)
            numbers << shortestDecimal(v);
        points << '[' + numbers.join(QStringLiteral(", ")) + ']';
    }
    return key + points.join(';');
}

std::vector<TextStyleRun> Annotation::normalizedTextRuns() const {
    if (tool != Tool::text || textRuns.empty() || vertical || textPathMode != 0 ||
        textWrapWidth > 1)
        return {};
    const std::int64_t L = text.size();
    if (L == 0)
        return {};
    std::vector<TextStyleRun> out;
    std::int64_t p = 0;
    for (const auto &run : textRuns) {
        if (p >= L)
            break;
        std::int64_t n = std::min(std::max<std::int64_t>(run.length, 0), L - p);
        if (p + n >= 1 && p + n <= L - 1 && text.at(p + n - 1).isHighSurrogate())
            ++n;
        if (n < 1)
            continue;
        TextStyleRun r = run;
        r.length = n;
        out.push_back(std::move(r));
        p += n;
    }
    if (p < L) {
        if (out.empty())
            return {};
        out.back().length += L - p;
    }
    return out;
}

} // namespace pictavo
