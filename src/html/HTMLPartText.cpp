/*
 * Turns loosely typed page values into a native text style. spec drives the work: it reads each
 * field through number or text, which fall back instead of throwing on a missing or wrongly typed
 * value, and hands colours and font lists to parseColor and familyName.
 */
#include "html/HTMLPartText.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace pictavo::HTMLPartText {

namespace {

// The type is checked before get, which throws on a value that is not a number.
double number(const nlohmann::json &record, const char *key, double otherwise = 0) {
    const auto it = record.find(key);
    if (it == record.end() || !it->is_number())
        return otherwise;
    const double v = it->get<double>();
    return std::isfinite(v) ? v : otherwise;
}

QString text(const nlohmann::json &record, const char *key) {
    const auto it = record.find(key);
    if (it == record.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get<std::string>());
}

} // namespace

Color parseColor(const QString &colorText) {
    QString s = colorText;
    // "rgba(255, 0, 0, 0.5)" is cut down to "255, 0, 0, 0.5", whose four numbers give red 1, green
    // 0, blue 0 and alpha 0.5.
    s.remove(QLatin1String("rgba(")).remove(QLatin1String("rgb(")).remove(QLatin1Char(')'));
    std::vector<double> numbers;
    for (const QString &piece : s.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const double v = piece.trimmed().toDouble(&ok);
        if (ok && std::isfinite(v))
            numbers.push_back(v);
    }
    const auto at = [&](std::size_t i) { return i < numbers.size() ? numbers[i] : 0.0; };
    return Color::rgba(at(0) / 255, at(1) / 255, at(2) / 255, numbers.size() > 3 ? at(3) : 1);
}

std::optional<QString> familyName(const QString &list) {
    static const std::array<QLatin1String, 8> generic{QLatin1String("-apple-system"),
                                                      QLatin1String("system-ui"),
                                                      QLatin1String("BlinkMacSystemFont"),
                                                      QLatin1String("sans-serif"),
                                                      QLatin1String("serif"),
                                                      QLatin1String("monospace"),
                                                      QLatin1String("ui-sans-serif"),
                                                      QLatin1String("ui-monospace")};
    // Later families are not tried: "Noto Sans", serif gives Noto Sans, while system-ui, Arial
    // gives nothing.
    QString first = list.section(QLatin1Char(','), 0, 0);
    const auto trimmable = [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('"') || c == QLatin1Char('\'');
    };
    qsizetype from = 0, to = first.size();
    while (from < to && trimmable(first[from]))
        ++from;
    while (to > from && trimmable(first[to - 1]))
        --to;
    first = first.mid(from, to - from);
    // The comparison is case-sensitive and comes after trimming, so a quoted generic name is
    // recognised too.
    if (first.isEmpty() || std::find(generic.begin(), generic.end(), first) != generic.end())
        return std::nullopt;
    return first;
}

std::optional<HTMLTextSpec> spec(const nlohmann::json &record, double h) {
    if (!record.is_object())
        return std::nullopt;
    HTMLTextSpec spec;
    spec.content = text(record, "content");
    if (spec.content.isEmpty())
        return std::nullopt;
    // The floor of 4 also keeps the division for the letter spacing below away from zero.
    spec.size = std::max(4.0, number(record, "size"));
    spec.weightCSS = std::max(100.0, number(record, "weight"));
    const auto italic = record.find("italic");
    spec.italic = italic != record.end() && italic->is_boolean() && italic->get<bool>();
    const QString color = text(record, "color");
    spec.color = parseColor(color.isEmpty() ? QStringLiteral("rgb(0, 0, 0)") : color);
    spec.family = familyName(text(record, "family"));
    // Spacing arrives in pixels and is kept relative to the size: 1.6 at size 16 becomes 0.1.
    spec.letterSpacingEm = number(record, "letter") / spec.size;
    const QString align = text(record, "align");
    spec.align = align == QLatin1String("center")                                   ? 1
                 : align == QLatin1String("right") || align == QLatin1String("end") ? 2
                                                                                    : 0;
    spec.lineHeightPx = number(record, "lineH");
    // The box height tells whether the text wraps. With a line height of 20, a box of 40 exceeds
    // 30 and counts as multiline; without a usable line height (0), size 16 sets the limit at
    // 30.4.
    spec.multiline = spec.lineHeightPx > 0 ? h > 1.5 * spec.lineHeightPx : h > 1.9 * spec.size;
    return spec;
}

} // namespace pictavo::HTMLPartText
