#include "control/args/RequestLine.h"

namespace pictavo {

bool RequestLine::nestsDeeperThan(std::string_view text, std::size_t limit) {
    std::size_t depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (++depth > limit)
                return true;
            break;
        case ']':
        case '}':
            if (depth > 0)
                --depth;
            break;
        default:
            break;
        }
    }
    return false;
}

RequestLine RequestLine::parse(std::string_view line) {
    RequestLine result;
    if (nestsDeeperThan(line, maxDepth)) {
        result.tooDeep = true;
        return result;
    }
    nlohmann::json parsed = nlohmann::json::parse(line.begin(), line.end(), nullptr, false);
    if (parsed.is_object())
        result.request = std::move(parsed);
    return result;
}

} // namespace pictavo
