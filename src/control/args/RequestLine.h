#pragma once

#include "platform/BoundedJson.h"

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string_view>

namespace pictavo {

// One request line read as JSON, once: the transport, the token check and the dispatcher all
// work on the value read here. Arrays and objects may nest at most `maxDepth` levels; a deeper
// line is not parsed at all, since building its tree costs memory in proportion to its depth
// long before it could be refused.
struct RequestLine {
    static constexpr std::size_t maxDepth = BoundedJson::maxDepth;
    static constexpr const char *tooDeepText =
        "request nests arrays or objects deeper than 256 levels — send flatter arguments";
    static constexpr const char *invalidUtf8Text =
        "request line is not valid UTF-8 — send the JSON request as UTF-8 text";

    // The request when the line is a JSON object, else a discarded value.
    nlohmann::json request = nlohmann::json(nlohmann::json::value_t::discarded);
    // The line nests deeper than `maxDepth` (and was not parsed).
    bool tooDeep = false;
    // The line is not well-formed UTF-8 (and was not parsed).
    bool invalidUtf8 = false;

    static RequestLine parse(std::string_view line);

    // Why the line could not be read at all, before any token or command in it could be
    // looked at; nullptr for a line that was read (a JSON object or not).
    const char *unreadableText() const;
};

} // namespace pictavo
