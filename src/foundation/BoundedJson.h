#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string_view>

// Reading JSON text that comes from outside the program (a network service, a control client, a
// file a user names). nlohmann's trees copy, compare and print themselves recursively, one stack
// frame per level, so a deep enough text crashes whoever touches the tree later. Text that nests
// deeper than the bound is refused before a tree is built: the scan is cheap and needs no memory.
namespace pictavo::BoundedJson {

// Deeper than any record the program writes or reads; shallow enough for every recursive walk.
inline constexpr std::size_t maxDepth = 256;

// True when arrays and objects outside strings nest deeper than `limit` somewhere in `text`
// (an upper bound for text that is no JSON).
bool nestsDeeperThan(std::string_view text, std::size_t limit = maxDepth);

struct Parsed {
    // The value; a discarded value when the text is no JSON or nests too deep.
    nlohmann::json value = nlohmann::json(nlohmann::json::value_t::discarded);
    // The text nests deeper than the bound (and was not parsed).
    bool tooDeep = false;
};

// Parses `text` when it nests at most `limit` levels; never throws.
Parsed parse(std::string_view text, std::size_t limit = maxDepth);

// The parsed value when it is an object, else an empty object: the reading of an answer whose
// members are looked up one by one. Moves the parsed tree; never copies it.
nlohmann::json objectOrEmpty(std::string_view text, std::size_t limit = maxDepth);

// A value that may carry its JSON as text (a client sending `"[1,2]"` for `[1,2]`): the parsed
// value when `value` is a string holding bounded JSON, else `value` itself.
nlohmann::json parsedWhenText(const nlohmann::json &value, std::size_t limit = maxDepth);

} // namespace pictavo::BoundedJson
