#pragma once

#include "document/Annotation.h"

#include <QString>
#include <optional>

namespace pictavo {

// What the inspector's title and the video timeline call an annotation or a tool.
namespace EditorLabels {

struct DisplayKind {
    QString name;   // localised
    QString en;     // upper-case English kind
    QString symbol; // the symbol drawn beside it
    bool operator==(const DisplayKind &) const = default;
};

// An object annotation names its content (HTML, then video, then image); anything else is named
// by the tool.
DisplayKind displayKind(const std::optional<Annotation> &annotation, Tool tool);
// The timeline row of an annotation: its track name, a text's own words, else the tool's short
// label (a tool without one shows its case name).
QString videoRowLabel(const Annotation &annotation);
// The Japanese source of a tool's short row label; none for select, crop and pen.
const char *videoRowLabelSource(Tool tool);

} // namespace EditorLabels

} // namespace pictavo
