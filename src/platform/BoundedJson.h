#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

// Reading JSON text that comes from outside the program (a network service, a control client, a
// file a user names or another program edits). nlohmann's trees copy, compare and print
// themselves recursively, one stack frame per level, so a deep enough text crashes whoever
// touches the tree later; and a tree takes many times its text's bytes. Text that nests deeper
// than the bound, or is longer than its reader allows, is refused before a tree is built: the
// scan is cheap and needs no memory.
namespace pictavo::BoundedJson {

// Deeper than any record the program writes or reads; shallow enough for every recursive walk.
inline constexpr std::size_t maxDepth = 256;

// Longer than any answer or settings file the program reads as one tree (the largest are cloud
// listings of many thousands of files); a reader with smaller records passes its own.
inline constexpr std::size_t maxBytes = 64u << 20;

// True when arrays and objects outside strings nest deeper than `limit` somewhere in `text`
// (an upper bound for text that is no JSON).
bool nestsDeeperThan(std::string_view text, std::size_t limit = maxDepth);

struct Parsed {
    // The value; a discarded value when the text was refused or is no JSON.
    nlohmann::json value = nlohmann::json(nlohmann::json::value_t::discarded);
    // The text nests deeper than the depth bound (and was not parsed).
    bool tooDeep = false;
    // The text is longer than the size bound (and was not scanned or parsed).
    bool tooLarge = false;
    // The bounds the text was read under.
    std::size_t depthLimit = maxDepth;
    std::size_t byteLimit = maxBytes;

    // Why the text gave no value, in English for the diagnostic log ("" when it gave one).
    std::string refusal() const;
};

// Parses `text` when it is at most `byteLimit` bytes and nests at most `depthLimit` levels;
// never throws. `sieve` (nlohmann's parser callback) may take values as they are read and
// leave them out of the tree, so that a long answer is never held whole as a tree.
Parsed parse(std::string_view text, std::size_t depthLimit = maxDepth,
             std::size_t byteLimit = maxBytes,
             const nlohmann::json::parser_callback_t &sieve = nullptr);

// The parsed value when it is an object, else an empty object: the reading of an answer whose
// members are looked up one by one. Moves the parsed tree; never copies it.
nlohmann::json objectOrEmpty(std::string_view text, std::size_t limit = maxDepth);

// A value that may carry its JSON as text (a client sending `"[1,2]"` for `[1,2]`): the parsed
// value when `value` is a string holding bounded JSON, else `value` itself.
nlohmann::json parsedWhenText(const nlohmann::json &value, std::size_t limit = maxDepth);

} // namespace pictavo::BoundedJson
