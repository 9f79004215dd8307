#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string_view>

namespace pictavo {

// One request line read as JSON, once: the transport, the token check and the dispatcher all
// work on the value read here. Arrays and objects may nest at most `maxDepth` levels; a deeper
// line is not parsed at all, since building its tree costs memory in proportion to its depth
// long before it could be refused.
struct RequestLine {
    static constexpr std::size_t maxDepth = 256;
    static constexpr const char *tooDeepText =
        "request nests arrays or objects deeper than 256 levels — send flatter arguments";

    // The request when the line is a JSON object, else a discarded value.
    nlohmann::json request = nlohmann::json(nlohmann::json::value_t::discarded);
    // The line nests deeper than `maxDepth` (and was not parsed).
    bool tooDeep = false;

    static RequestLine parse(std::string_view line);

    // True when arrays and objects outside strings nest deeper than `limit` somewhere in the
    // text (an upper bound for text that is not JSON).
    static bool nestsDeeperThan(std::string_view text, std::size_t limit);
};

} // namespace pictavo
