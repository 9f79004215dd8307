#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace pictavo {

// The kind of an annotation and the editor's drawing tool, stored as its integer code.
enum class Tool : std::int64_t {
    select = 0,
    arrow,
    line,
    leader,
    pencil,
    rect,
    ellipse,
    highlight,
    blur,
    counter,
    text,
    callout,
    spotlight,
    magnifier,
    crop,
    object,
    triangle,
    star,
    polygon,
    curve,
    heart,
    pen,
};

namespace ToolInfo {
inline constexpr std::int64_t count = 22;

constexpr std::int64_t rawValue(Tool t) {
    return static_cast<std::int64_t>(t);
}
// Codes 0...21 give their tool; anything else none.
std::optional<Tool> fromRaw(std::int64_t code);
// Every tool in code order.
const std::array<Tool, count> &allCases();
// The drawn shapes: rect, ellipse, triangle, star, polygon, heart.
constexpr bool isShape(Tool t) {
    return t == Tool::rect || t == Tool::ellipse || t == Tool::triangle || t == Tool::star ||
           t == Tool::polygon || t == Tool::heart;
}
// Whether an annotation of this kind casts its shadow list (the effect tools, crop and the
// free-form pen do not).
bool drawsShadows(Tool t);
// Whether a colour change goes to the stroke colour (icons tint a picture instead).
bool usesStrokePaint(Tool t);
// The tool's case name ("select", "arrow", ... "pen").
const char *caseName(Tool t);
// The symbol name the canvas shows the tool with.
const char *symbol(Tool t);
// The Japanese tooltip (source text of the localisation).
QString tooltip(Tool t);
// The tool a single typed letter selects ("v" select, "a" curve, ...), compared lower-cased and
// whole; none for every other text.
std::optional<Tool> fromShortcut(const QString &text);
} // namespace ToolInfo

} // namespace pictavo
