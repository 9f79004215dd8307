#pragma once

#include <string>
#include <string_view>

namespace pictavo::CommandNames {

// The catalogue name of a snake_case spelling (add_text → addText); any other name, and a
// snake_case spelling whose camelCase form is not in the catalogue, comes back unchanged.
std::string canonical(std::string_view name);

// Levenshtein distance over user-perceived characters (grapheme clusters after NFC), so that a
// decomposed "é" counts as one character equal to the composed one.
int editDistance(std::string_view a, std::string_view b);

// The error text for a command name no command serves, with "did you mean" suggestions from the
// catalogue.
std::string unknownCommandMessage(std::string_view name);

} // namespace pictavo::CommandNames
