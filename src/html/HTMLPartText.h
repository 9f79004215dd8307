#pragma once

#include "canvas/automation/HTMLTextSpec.h"
#include "document/Color.h"

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace pictavo {

// Reads the text description the parts script gives for a plain text element: untrusted page
// values, every field optional, turned into the style of a native text.
namespace HTMLPartText {

// "rgba(255, 0, 0, 0.5)" and the like: red, green and blue from 0...255, alpha 0...1 (1 when
// absent); missing or unreadable numbers count as 0.
Color parseColor(const QString &text);

// The first family of a CSS font-family list without its quotes; nothing for an empty name or a
// generic family that stands for the system font.
std::optional<QString> familyName(const QString &list);

// The text style of a record's `text` dictionary, its box `h` CSS px high. Nothing when `text`
// is not a dictionary with a non-empty `content`.
std::optional<HTMLTextSpec> spec(const nlohmann::json &text, double h);

} // namespace HTMLPartText

} // namespace pictavo
