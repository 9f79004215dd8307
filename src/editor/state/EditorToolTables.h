#pragma once

#include "document/Tool.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <set>

namespace pictavo {

class Defaults;

// The heads a line can end in, stored by their raw value (the "style.headStart" and
// "style.headEnd" defaults and the annotation's head fields).
enum class LineEnd : std::int64_t { none = 0, arrow, triangle, circleOpen, circleFilled };

namespace LineEndInfo {
inline constexpr std::array<LineEnd, 5> allCases{LineEnd::none, LineEnd::arrow, LineEnd::triangle,
                                                 LineEnd::circleOpen, LineEnd::circleFilled};
constexpr std::int64_t rawValue(LineEnd e) {
    return static_cast<std::int64_t>(e);
}
std::optional<LineEnd> fromRaw(std::int64_t raw);
} // namespace LineEndInfo

// The fixed tool tables the editor builds its tool rows and messages from.
namespace EditorToolTables {
// The shape row, in order.
inline constexpr std::array<Tool, 7> shapeTools{
    Tool::rect, Tool::ellipse, Tool::triangle, Tool::star, Tool::polygon, Tool::heart, Tool::pen};
// The line row, in order.
inline constexpr std::array<Tool, 3> lineTools{Tool::line, Tool::curve, Tool::leader};
// The dash-style values of the line row's dash segments, in segment order.
inline constexpr std::array<std::int64_t, 4> lineDashOrder{0, 2, 1, 3};
// The line kinds the line pill remembers: line, leader and curve (arrow is never remembered).
constexpr bool isRememberedLineKind(Tool t) {
    return t == Tool::line || t == Tool::leader || t == Tool::curve;
}
// Editing modes that are not annotations: annotation import refuses them.
const std::set<Tool> &importNonAnnotationTools();
// "1=arrow, 2=line, ..." for every importable tool, appended to import error texts.
QString importToolTable();
// The display name of a tool (localised); "オブジェクト" names the select tool.
QString typeName(Tool tool);
// The Japanese source text of typeName.
const char *typeNameSource(Tool tool);
// The end head of new lines: the stored "style.headEnd" when it is 0...4, else triangle.
LineEnd savedHeadEnd(const Defaults &defaults);
} // namespace EditorToolTables

} // namespace pictavo
