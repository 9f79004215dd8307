/*
 * Converts between colours and the text shown or typed in fields. color and hexField each tidy
 * their text in their own way and leave the parsing to sixDigits; on failure the first falls back
 * to a colour and the second reports none. The numeric fields share typedNumber and clamp its
 * result to their own range.
 */
#include "kit/color/stores/ColorText.h"

#include "kit/color/stores/ColorPalettes.h"

#include <algorithm>
#include <cmath>

namespace pictavo::ColorText {

namespace {
// Truncated, with a hair of tolerance so that a byte value carried through a floating-point
// round trip (k/255 through hue, saturation and brightness) keeps its byte.
int byteOf(double component) {
    // The tolerance cannot overflow a byte: 1.0 gives 255.000001, which truncates to 255.
    return int(RgbOps::clampComponent(component) * 255.0 + 1e-6);
}

bool isHexDigit(QChar c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
} // namespace

QString hex(const Rgb &rgb) {
    return QString::asprintf("#%02X%02X%02X", byteOf(rgb[0]), byteOf(rgb[1]), byteOf(rgb[2]));
}

QString hex(const QColor &color) {
    return hex(RgbOps::of(color));
}

std::optional<Rgb> sixDigits(const QString &text) {
    // toUInt alone would also accept a sign or a "0x" prefix, so the characters are checked first;
    // after that the conversion cannot fail.
    if (text.size() != 6 || !std::all_of(text.begin(), text.end(), isHexDigit))
        return std::nullopt;
    const uint v = text.toUInt(nullptr, 16);
    return Rgb{((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0};
}

QColor color(const QString &text) {
    QString t = text.trimmed();
    if (t.startsWith('#'))
        t.remove(0, 1);
    if (const auto rgb = sixDigits(t))
        return RgbOps::toColor(*rgb);
    return ColorPalettes::systemRed();
}

std::optional<Rgb> hexField(const QString &text) {
    QString digits;
    for (QChar c : text)
        if (isHexDigit(c))
            digits += c;
    return sixDigits(digits);
}

// "-5" gives 0, while in "5-3" the minus comes after a digit and is skipped, giving 53. Two
// points, as in "1.2.3", or a whole number too long for 64 bits fail to convert and give 0, not
// the upper limit.
double typedNumber(const QString &text, bool allowPoint) {
    QString kept;
    bool negative = false;
    for (QChar c : text) {
        if (c.isDigit() || (allowPoint && c == '.'))
            kept += c;
        else if ((c == '-' || c == QChar(0x2212)) && kept.isEmpty())
            negative = true;
    }
    bool ok = false;
    const double v = allowPoint ? kept.toDouble(&ok) : double(kept.toLongLong(&ok));
    if (!ok || !std::isfinite(v) || negative)
        return 0;
    return v;
}

double componentField(const QString &text) {
    return std::clamp(typedNumber(text, false), 0.0, 255.0) / 255.0;
}

double positionField(const QString &text) {
    // "37.5" gives 0.375, and "250" is cut to 1.
    return std::clamp(typedNumber(text, true) / 100.0, 0.0, 1.0);
}

} // namespace pictavo::ColorText
