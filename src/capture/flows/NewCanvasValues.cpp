#include "capture/flows/NewCanvasValues.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pictavo::NewCanvasValues {

std::optional<long long> parseInteger(const QString &text) {
    qsizetype i = 0;
    const bool negative = !text.isEmpty() && text[0] == u'-';
    if (!text.isEmpty() && (text[0] == u'-' || text[0] == u'+'))
        i = 1;
    if (i >= text.size())
        return std::nullopt;
    unsigned long long magnitude = 0;
    const unsigned long long limit =
        negative ? 1ULL + static_cast<unsigned long long>(std::numeric_limits<long long>::max())
                 : static_cast<unsigned long long>(std::numeric_limits<long long>::max());
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const unsigned digit = unsigned(c - u'0');
        if (magnitude > (limit - digit) / 10)
            return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    if (negative)
        return magnitude == limit ? std::numeric_limits<long long>::min()
                                  : -static_cast<long long>(magnitude);
    return static_cast<long long>(magnitude);
}

std::optional<double> parseDuration(const QString &text) {
    const QString t = text;
    if (t.isEmpty() || t.front().isSpace() || t.back().isSpace())
        return std::nullopt;
    bool ok = false;
    const double value = t.toDouble(&ok); // C locale: "." is the decimal point
    if (!ok)
        return std::nullopt;
    return value;
}

int side(long long requested) {
    return int(std::clamp<long long>(requested, minimumSide, maximumSide));
}

double duration(double requested) {
    if (std::isnan(requested))
        return minimumDuration;
    if (std::isinf(requested))
        return requested > 0 ? infiniteDuration : minimumDuration;
    return std::max(requested, minimumDuration);
}

} // namespace pictavo::NewCanvasValues
