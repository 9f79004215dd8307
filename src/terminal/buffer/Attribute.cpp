/*
 * Writes cell attributes as SGR parameters, and converts single colours to JSON and back. Both
 * outputs branch on the colour's kind, so the packed field value itself is not exposed. Reading
 * JSON is strict: the shape, the number of known keys and the range of each component are checked,
 * and a failure throws DecodeError before a colour is built.
 */
#include "terminal/buffer/Attribute.h"

#include "terminal/support/DecodeError.h"

#include <nlohmann/json.hpp>

namespace pictavo::term {

namespace {

// The caller passes the prefixes, so one function serves foreground and background. Palette
// entries 0-7 and 8-15 use the short forms: as a foreground, 1 gives ";31", 9 gives ";91" and 200
// gives ";38;5;200". Both default kinds append nothing.
void appendColor(std::string &out, Attribute::Color c, const char *direct, const char *low,
                 const char *high, const char *indexed) {
    switch (c.kind()) {
    case Attribute::Color::Kind::trueColor:
        out += direct;
        out += std::to_string(c.red()) + ";" + std::to_string(c.green()) + ";" +
               std::to_string(c.blue());
        break;
    case Attribute::Color::Kind::ansi256: {
        const int n = c.code();
        if (n < 8)
            out += low + std::to_string(n);
        else if (n < 16)
            out += high + std::to_string(n - 8);
        else
            out += indexed + std::to_string(n);
        break;
    }
    case Attribute::Color::Kind::defaultColor:
    case Attribute::Color::Kind::defaultInvertedColor:
        break;
    }
}

std::uint8_t byteAt(const nlohmann::json &payload, const char *outer, const char *key) {
    const auto it = payload.find(key);
    if (it == payload.end())
        throw DecodeError(std::string("Missing key \"") + key + "\" in \"" + outer + "\".");
    // Rejects strings, booleans and floating-point numbers, even a whole one such as 1.0.
    if (!it->is_number_integer())
        throw DecodeError(std::string("Expected an integer for \"") + key + "\" in \"" + outer +
                          "\".");
    // Read wide and checked before narrowing, or 256 would silently become 0. An unsigned number
    // too large for int64 turns negative here and fails the same range check.
    const auto v = it->get<std::int64_t>();
    if (v < 0 || v > 255)
        throw DecodeError(std::string("Value of \"") + key + "\" in \"" + outer +
                          "\" is out of range 0...255.");
    return static_cast<std::uint8_t>(v);
}

} // namespace

// The leading 0 resets whatever was set before, so only what differs from the defaults needs to
// follow. Bold with palette foreground 1 and a default background gives "0;1;31m".
std::string Attribute::toSgr() const {
    std::string out = "0";
    const CharacterStyle s = style();
    if (s.contains(CharacterStyle::bold))
        out += ";1";
    if (s.contains(CharacterStyle::underline))
        out += ";4";
    if (s.contains(CharacterStyle::blink))
        out += ";5";
    if (s.contains(CharacterStyle::inverse))
        out += ";7";
    if (s.contains(CharacterStyle::invisible))
        out += ";8";
    appendColor(out, fg(), ";38;2;", ";3", ";9", ";38;5;");
    appendColor(out, bg(), ";48;2;", ";4", ";10", ";48;5;");
    out += "m";
    return out;
}

nlohmann::json Attribute::Color::toJson() const {
    switch (kind()) {
    case Kind::ansi256:
        return {{"ansi256", {{"code", code()}}}};
    case Kind::trueColor:
        return {{"trueColor", {{"red", red()}, {"green", green()}, {"blue", blue()}}}};
    case Kind::defaultColor:
        // The payload is an explicit empty object because fromJson refuses a payload that is not a
        // dictionary.
        return {{"defaultColor", nlohmann::json::object()}};
    case Kind::defaultInvertedColor:
        break;
    }
    return {{"defaultInvertedColor", nlohmann::json::object()}};
}

Attribute::Color Attribute::Color::fromJson(const nlohmann::json &json) {
    // The order matters: the index of the key found selects the case in the switch below.
    static constexpr const char *keys[] = {"ansi256", "trueColor", "defaultColor",
                                           "defaultInvertedColor"};
    if (!json.is_object())
        throw DecodeError("Expected a dictionary for a colour.");
    int found = -1;
    int known = 0;
    for (int i = 0; i < 4; ++i) {
        if (json.contains(keys[i])) {
            found = i;
            ++known;
        }
    }
    // Zero known keys and two or more are both errors. Unknown keys are not counted, so they pass
    // unnoticed beside a known one.
    if (known != 1)
        throw DecodeError("Invalid number of keys found, expected one.");
    const nlohmann::json &payload = json.at(keys[found]);
    if (!payload.is_object())
        throw DecodeError(std::string("Expected a dictionary for \"") + keys[found] + "\".");
    switch (found) {
    case 0:
        return ansi256(byteAt(payload, keys[0], "code"));
    case 1:
        return trueColor(byteAt(payload, keys[1], "red"), byteAt(payload, keys[1], "green"),
                         byteAt(payload, keys[1], "blue"));
    case 2:
        return defaultColor();
    default:
        return defaultInvertedColor();
    }
}

} // namespace pictavo::term
