#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace pictavo::CommandNames {

// The catalogue name of a snake_case spelling (add_text → addText); any other name, and a
// snake_case spelling whose camelCase form is not in the catalogue, comes back unchanged.
std::string canonical(std::string_view name);

// The canonical name of the command a request asks for: none when the request is no JSON object
// with a string "cmd". Worked out once per request, where the request is read; the layers below
// take the name as given.
std::optional<std::string> commandOf(const nlohmann::json &request);

// Levenshtein distance over user-perceived characters (grapheme clusters after NFC), so that a
// decomposed "é" counts as one character equal to the composed one.
int editDistance(std::string_view a, std::string_view b);

// The error text for a command name no command serves, with "did you mean" suggestions from the
// catalogue.
std::string unknownCommandMessage(std::string_view name);

} // namespace pictavo::CommandNames
