#include "canvas/automation/SceneStateHash.h"

#include "foundation/JsonWrite.h"

#include <QUuid>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

namespace pictavo::SceneStateHash {

namespace {

constexpr std::uint64_t hashStart = 0x14650FB0739D0383ULL;
constexpr std::uint64_t hashPrime = 0x100000001B3ULL;

std::string boolText(bool b) {
    return b ? "true" : "false";
}

// A whole number or a text; a run of the scene text is built from these.
std::string wholeText(std::int64_t v) {
    return std::to_string(v);
}

// "[a, b, c]" of the whole numbers of `values` each scaled by `scale`.
std::string scaledList(const std::vector<double> &values, double scale) {
    std::string out = "[";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            out += ", ";
        out += scaledWhole(values[i], scale);
    }
    return out + "]";
}

// C(colour): "-" for no colour or one without an sRGB form (a component that is not finite).
std::string colourToken(const std::optional<Color> &colour) {
    if (!colour)
        return "-";
    const Color &c = *colour;
    if (!std::isfinite(c.red) || !std::isfinite(c.green) || !std::isfinite(c.blue) ||
        !std::isfinite(c.alpha))
        return "-";
    return scaledWhole(c.red, 255) + "," + scaledWhole(c.green, 255) + "," +
           scaledWhole(c.blue, 255) + "," + scaledWhole(c.alpha, 100);
}

std::string stopToken(const GradientStop &stop) {
    return scaledWhole(stop.loc, 1000) + ":" + scaledList(stop.rgba, 255);
}

std::string_view shadowTypeName(ShadowSpec::Kind kind) {
    static constexpr std::array<std::string_view, 7> names{"drop", "inner",     "contact", "cast",
                                                           "long", "longSolid", "hard"};
    const auto i = static_cast<std::size_t>(kind);
    return i < names.size() ? names[i] : names.back();
}

std::string shadowToken(const ShadowSpec &s) {
    std::string out(shadowTypeName(s.type));
    out += ",";
    out += s.blend == ShadowSpec::Blend::multiply ? "multiply" : "normal";
    out += "," + scaledList(s.color, 255) + ",";
    out += scaledWhole(s.opacity, 100) + "," + scaledWhole(s.offsetX, 10) + "," +
           scaledWhole(s.offsetY, 10) + "," + scaledWhole(s.blur, 10) + "," +
           scaledWhole(s.spread, 10);
    return out;
}

template <typename T> std::string optionalText(const std::optional<T> &v, auto &&write) {
    return v ? write(*v) : std::string("-");
}

// "[length:fontSize:color:weight:italic, ...]" with "-" for an absent field and the colour as
// "[r,g,b,a]": two different run lists never give the same text.
std::string runsText(const std::vector<TextStyleRun> &runs) {
    std::string out = "[";
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const TextStyleRun &r = runs[i];
        if (i > 0)
            out += ", ";
        out += wholeText(r.length) + ":";
        out += optionalText(r.fontSize, shortestDecimal) + ":";
        out += optionalText(r.color,
                            [](const std::vector<double> &c) {
                                std::string list = "[";
                                for (std::size_t k = 0; k < c.size(); ++k)
                                    list += (k > 0 ? "," : "") + shortestDecimal(c[k]);
                                return list + "]";
                            }) +
               ":";
        out += optionalText(r.weight, shortestDecimal) + ":";
        out += optionalText(r.italic, boolText);
    }
    return out + "]";
}

template <typename T, typename F> std::string joined(const std::vector<T> &items, F &&token) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += ";";
        out += token(items[i]);
    }
    return out;
}

void appendKeyframe(std::string &out, const AnimKeyframe &k) {
    const auto I = scaledWhole;
    out += "k";
    for (const std::string &piece :
         {I(k.t, 100), I(k.cx, 10), I(k.cy, 10), I(k.scale, 1000), I(k.opacity, 100),
          I(k.rotation, 1000), I(k.yaw, 1000), I(k.pitch, 1000),
          wholeText(KeyframeEaseInfo::rawValue(k.ease))}) {
        out += piece;
        out += ",";
    }
    out += scaledList(k.easeCP.value_or(std::vector<double>{}), 1000);
    // std::map holds its keys in ascending order already.
    for (const auto &[key, value] : k.params) {
        out += ",";
        out += key;
        out += "=";
        out += scaledWhole(value, 10);
    }
    out += ";";
}

void appendAnnotation(std::string &out, const Annotation &a) {
    const auto I = scaledWhole;
    // 1 tool and geometry
    out += ToolInfo::caseName(a.tool);
    out += "|" + I(a.start.x(), 10) + "," + I(a.start.y(), 10) + "," + I(a.end.x(), 10) + "," +
           I(a.end.y(), 10) + "|";
    // 2 text and font
    out += a.text.toStdString() + "|" + I(a.fontSize, 10) + "|" + shortestDecimal(a.fontWeight) +
           "|" + boolText(a.isItalic) + "|" +
           (a.fontFamily ? a.fontFamily->toStdString() : std::string("-")) + "|";
    // 3 spacing, alignment, runs
    out +=
        I(a.letterSpacing, 1000) + "|" + wholeText(a.textAlign) + "|" + runsText(a.textRuns) + "|";
    // 4 colours and fill kind
    out += colourToken(a.fillColor) + "|" + colourToken(a.color) + "|" + wholeText(a.fillKind) +
           "|" + wholeText(a.fillGradient) + "|";
    // 5 gradient stops
    out += joined(a.fillGradientStops, stopToken) + "|";
    // 6
    out += I(a.gradientAngle, 10) + "|" + I(a.opacity, 1000) + "|" + boolText(a.filled) + "|" +
           boolText(a.strokeEnabled) + "|";
    // 7 stroke and corners
    out += I(a.lineWidth, 10) + "|" + wholeText(a.strokeEdges) + "|" + I(a.cornerRadius, 10) + "|" +
           scaledList(a.cornerRadii, 10) + "|";
    // 8 shadows
    out += joined(a.shadows, shadowToken) + "|";
    // 9 rotation
    out += I(a.rotation, 1000) + "," + I(a.yaw, 1000) + "," + I(a.pitch, 1000) + "|";
    // 10 dashes and outlines
    out += wholeText(a.dashStyle) + "|" + boolText(a.dashed) + "|" + I(a.outlineWidth, 10) + "," +
           I(a.outline2Width, 10) + "|";
    // 11
    out +=
        wholeText(a.textUnderline) + "|" + boolText(a.vertical) + "|" + boolText(a.knockout) + "|";
    // 12 pivot
    out += I(a.rotationPivotX, 100) + "," + I(a.rotationPivotY, 100) + "|";
    // 13 time range
    out += I(a.animTIn, 100) + "," + I(a.animTOut, 100) + "|";
    // 14 loop
    if (a.animLoop)
        out += shortestDecimal(a.animLoop->period) + "," + shortestDecimal(a.animLoop->count) +
               "," + boolText(a.animLoop->alternate) + "," + shortestDecimal(a.animLoop->delay);
    else
        out += "-";
    out += "|";
    // 15 keyframes
    for (const AnimKeyframe &k : a.animKeys)
        appendKeyframe(out, k);
    // 16
    out += "\n";
}

// A decimal number filling the whole piece (white space at its ends aside), with an optional
// sign; numbers that are not finite are no control points.
std::optional<double> parsedNumber(const QString &piece) {
    const std::string text = piece.trimmed().toStdString();
    std::string_view view = text;
    if (!view.empty() && view.front() == '+') {
        view.remove_prefix(1);
        if (!view.empty() && view.front() == '-')
            return std::nullopt;
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(view.data(), view.data() + view.size(), value);
    if (view.empty() || ec != std::errc() || end != view.data() + view.size() ||
        !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The hash fed piece by piece: the pieces of a text in order hash as the whole text, so a long
// text need not be held whole to be hashed.
class Hasher {
public:
    void add(std::string_view bytes) {
        std::uint64_t state = state_;
        for (const char c : bytes) {
            state ^= static_cast<unsigned char>(c);
            state *= hashPrime;
        }
        state_ = state;
    }
    std::string text() const {
        char buffer[17];
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, state_, 16);
        return std::string(buffer, end);
    }

private:
    std::uint64_t state_ = hashStart;
};

// The buffer the full hash writes each annotation's text into, kept from one call to the next:
// a text of megabytes written into fresh memory costs more in page faults than the hash, and the
// nested editor asks for the hash at every close check. Past 32 MB it is let go.
std::string &fullStateBuffer() {
    thread_local std::string buffer;
    buffer.clear();
    return buffer;
}

void releaseIfLarge(std::string &buffer) {
    constexpr std::size_t keptBytes = 32u << 20;
    if (buffer.capacity() > keptBytes)
        std::string().swap(buffer);
}

} // namespace

std::string hashText(std::string_view bytes) {
    Hasher h;
    h.add(bytes);
    return h.text();
}

std::string shortestDecimal(double v) {
    if (std::isnan(v))
        return "nan";
    if (std::isinf(v))
        return v > 0 ? "inf" : "-inf";
    char buffer[64];
    const double m = std::fabs(v);
    if (m == 0 || (m >= 1e-4 && m < 1e16)) {
        const auto [end, ec] =
            std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed);
        std::string text(buffer, end);
        if (text.find('.') == std::string::npos)
            text += ".0";
        return text;
    }
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific);
    return std::string(buffer, end);
}

std::string scaledWhole(double v, double scale) {
    if (std::isnan(v))
        return "nan";
    if (std::isinf(v))
        return v > 0 ? "inf" : "-inf";
    const double scaled = std::trunc(v * scale);
    // 2^63 is exactly representable; anything at or past it (or below -2^63) is out of range.
    constexpr double limit = 9223372036854775808.0;
    if (std::isnan(scaled))
        return "nan";
    if (scaled >= limit)
        return std::to_string(std::numeric_limits<std::int64_t>::max());
    if (scaled < -limit)
        return std::to_string(std::numeric_limits<std::int64_t>::min());
    return std::to_string(static_cast<std::int64_t>(scaled));
}

std::optional<std::vector<double>> easeCP(const QString &css) {
    if (css == QLatin1String("ease"))
        return std::vector<double>{0.25, 0.1, 0.25, 1};
    if (css == QLatin1String("ease-in"))
        return std::vector<double>{0.42, 0, 1, 1};
    if (css == QLatin1String("ease-out"))
        return std::vector<double>{0, 0, 0.58, 1};
    if (css == QLatin1String("ease-in-out"))
        return std::vector<double>{0.42, 0, 0.58, 1};
    static const QString prefix = QStringLiteral("cubic-bezier(");
    if (!css.startsWith(prefix))
        return std::nullopt;
    // The last character goes whatever it is: a text missing its parenthesis loses a digit.
    QString inner = css.mid(prefix.size());
    if (!inner.isEmpty())
        inner.chop(inner.size() >= 2 && inner.back().isLowSurrogate() ? 2 : 1);
    std::vector<double> numbers;
    for (const QString &piece : inner.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (const auto n = parsedNumber(piece))
            numbers.push_back(*n);
    if (numbers.size() != 4)
        return std::nullopt;
    return numbers;
}

std::string sceneText(const std::vector<Annotation> &annotations) {
    std::string out;
    for (const Annotation &a : annotations)
        appendAnnotation(out, a);
    return out;
}

std::string sceneStateHash(const std::vector<Annotation> &annotations) {
    // Line by line through one buffer: the text of a scene with many keyframes runs to hundreds
    // of kilobytes, and the conversion hashes it on every apply.
    Hasher h;
    std::string line;
    for (const Annotation &a : annotations) {
        line.clear();
        appendAnnotation(line, a);
        h.add(line);
    }
    return h.text();
}

std::string fullStateHash(const std::vector<Annotation> &annotations) {
    try {
        // The document's own text of the list (every stored field, in the coding's fixed key
        // order): "[", the annotations' objects joined by ",", "]". Hashed object by object
        // through one buffer rather than held whole: the nested editor asks at every close
        // check, with pictures of megabytes among the annotations, and a text of that size made
        // afresh each time costs more in new pages than the hash itself.
        Hasher h;
        std::string &object = fullStateBuffer();
        h.add("[");
        for (std::size_t i = 0; i < annotations.size(); ++i) {
            if (i > 0)
                h.add(",");
            object.clear();
            jsonwrite::TextWriter w(object);
            annotations[i].writeJson(w);
            h.add(object);
        }
        h.add("]");
        releaseIfLarge(object);
        return h.text();
    } catch (...) {
        return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    }
}

} // namespace pictavo::SceneStateHash
