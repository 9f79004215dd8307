#pragma once

#include "editor/inspector/decision/InspectorFacts.h"

#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace pictavo {

// The second-generation object inspector's layout by row names: which groups show as cards and
// as chips for a tool, their titles, symbols, rows and change dots, the preset row on top, and
// the context key the panel remembers its state under. The widget side turns the names into the
// rows the registry holds.
namespace ObjectLayout {

// What a group's change dot tests.
enum class Dot { none, outline, shadow, opacity, rotate, invert, halftone, cut, clipColor };
// Whose presets the preset row shows.
enum class Presets { none, shapes, lines, annotation };

struct Group {
    Group(std::string id_, QString title_, QString icon_, std::vector<std::string> rows_,
          Dot dot_ = Dot::none)
        : id(std::move(id_)), title(std::move(title_)), icon(std::move(icon_)),
          rows(std::move(rows_)), dot(dot_) {}
    std::string id;
    QString title; // source text
    QString icon;  // symbol name
    std::vector<std::string> rows;
    Dot dot = Dot::none;
    std::optional<QString> headerNote;
};

struct Layout {
    Tool kind = Tool::select; // the tool laid out (pen as polygon)
    std::vector<std::string> variantRows{"objectLeadZone"};
    std::vector<std::string> presetRows;
    Presets presets = Presets::none;
    std::vector<Group> mainGroups;
    std::vector<Group> chipGroups;

    const Group *main(std::string_view id) const;
    const Group *chip(std::string_view id) const;
};

// The layout for `tool` (select stands for the selection's tool). `videoMode` appends the motion
// group.
Layout layoutFor(Tool tool, const InspectorFacts &facts, bool videoMode);

// "global" while the framing section shows; otherwise "object:" and "shape", "line" or the
// tool's number (the selected annotation's tool, else the current tool).
QString contextKey(const InspectorFacts &facts);

// Whether the group's setting is in use on `a`; `selected` says whether `a` is a selected
// annotation (the clip colour dot counts only those).
bool dotTest(Dot dot, const Annotation &a, bool selected);

} // namespace ObjectLayout

} // namespace pictavo
