/*
 * Checks JSON text against a byte bound and a nesting bound before nlohmann builds a tree from it.
 * The parsing function applies the bounds cheapest first and records which one refused the text.
 * The two convenience readers go through it and look only at the resulting value, so a refusal and
 * a syntax error end the same way for them.
 */
#include "platform/BoundedJson.h"

namespace pictavo::BoundedJson {

bool nestsDeeperThan(std::string_view text, std::size_t limit) {
    std::size_t depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            // In "a\"[" the escaped quote does not end the string, so the bracket stays uncounted.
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
            // A stray closer at depth 0 is ignored, as the unsigned count would wrap round.
            if (depth > 0)
                --depth;
            break;
        default:
            break;
        }
    }
    return false;
}

std::string Parsed::refusal() const {
    // The flags come first because refused text also leaves a discarded value.
    if (tooLarge)
        return "longer than the " + std::to_string(byteLimit) + " bytes its reader takes";
    if (tooDeep)
        return "nested deeper than " + std::to_string(depthLimit) + " levels";
    if (value.is_discarded())
        return "not JSON";
    return {};
}

Parsed parse(std::string_view text, std::size_t depthLimit, std::size_t byteLimit,
             const nlohmann::json::parser_callback_t &sieve) {
    Parsed result;
    result.depthLimit = depthLimit;
    result.byteLimit = byteLimit;
    if (text.size() > byteLimit) {
        result.tooLarge = true;
        return result;
    }
    if (nestsDeeperThan(text, depthLimit)) {
        result.tooDeep = true;
        return result;
    }
    result.value = nlohmann::json::parse(text.begin(), text.end(), sieve, false);
    return result;
}

nlohmann::json objectOrEmpty(std::string_view text, std::size_t limit) {
    Parsed parsed = parse(text, limit);
    if (parsed.value.is_object())
        return std::move(parsed.value);
    return nlohmann::json::object();
}

nlohmann::json parsedWhenText(const nlohmann::json &value, std::size_t limit) {
    if (!value.is_string())
        return value;
    Parsed parsed = parse(value.get_ref<const std::string &>(), limit);
    // The text hello comes back unchanged, while 12 becomes a number.
    if (parsed.value.is_discarded())
        return value;
    return std::move(parsed.value);
}

} // namespace pictavo::BoundedJson
