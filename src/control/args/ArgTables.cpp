#include "control/args/ArgTables.h"

#include "canvas/automation/OptionReaders.h"
#include "canvas/automation/ShapeCreationKeys.h"
#include "control/args/JsonDescribe.h"
#include "core/PVColor.h"
#include "core/PVValueJson.h"

#include <cmath>

namespace pictavo::ArgTables {

namespace {

using json = nlohmann::json;

const char *const colorExpectation = "a color: [r,g,b(,a)] (0..1), \"#rrggbb\" / \"#rrggbbaa\", or "
                                     "a CSS basic name";
const char *const boundedExpectation = "a number within \xC2\xB1"
                                       "1e9";

// The expectation the value fails, or null when it has the code's type.
const char *expectationFailed(const json &value, char code) {
    if (value.is_null())
        return nullptr;
    switch (code) {
    case 'n':
        if (!value.is_number())
            return "a number";
        return OptionReaders::boundedNumber(value) ? nullptr : boundedExpectation;
    case 'i': {
        if (!value.is_number())
            return "an integer";
        const auto v = OptionReaders::boundedNumber(value);
        if (!v)
            return boundedExpectation;
        return *v == std::round(*v) ? nullptr : "an integer";
    }
    case 's':
        return value.is_string() ? nullptr : "a string";
    case 'b':
        return value.is_boolean() ? nullptr : "a boolean";
    case 'a':
        return value.is_array() ? nullptr : "an array";
    case 'c':
        return PVColor::parse(pvValueFromJson(value)) ? nullptr : colorExpectation;
    default:
        return nullptr;
    }
}

} // namespace

const KeySet &transportKeys() {
    static const KeySet keys{"cmd", "sessionId", "token"};
    return keys;
}

const KeySet &addShapeKnownKeys() {
    static const KeySet keys = [] {
        KeySet k;
        for (const ShapeCreationKeys::Key &key : ShapeCreationKeys::keys())
            k.insert(key.name);
        return k;
    }();
    return keys;
}

const KeySet &sceneShapeCreationKeys() {
    static const KeySet keys = [] {
        KeySet k = addShapeKnownKeys();
        k.insert("type");
        return k;
    }();
    return keys;
}

const std::map<std::string, KeySet> &sceneCreationKeys() {
    static const std::map<std::string, KeySet> keys{
        {"text", {"type", "x", "y", "text", "style", "size", "color"}},
        {"counter", {"type", "x", "y", "g", "value", "suffix"}},
        {"callout", {"type", "x", "y", "w", "h", "tx", "ty", "text", "size", "color"}},
        {"poly",
         {"type", "points", "color", "fillColor", "filled", "strokeEnabled", "lineWidth", "opacity",
          "rotationDeg"}}};
    return keys;
}

const KeySet &sceneItemMetaKeys() {
    static const KeySet keys{"preset", "wrapW", "maxW", "keys"};
    return keys;
}

const Spec &creationShapeSpec() {
    static const Spec spec = [] {
        Spec s;
        for (const ShapeCreationKeys::Key &key : ShapeCreationKeys::keys())
            if (key.kind != ShapeCreationKeys::Kind::unchecked)
                s.emplace(key.name, static_cast<char>(key.kind));
        return s;
    }();
    return spec;
}

const std::map<std::string, Spec> &creationTypeSpecs() {
    static const std::map<std::string, Spec> specs{
        {"rect", {{"x", 'n'}, {"y", 'n'}, {"w", 'n'}, {"h", 'n'}, {"filled", 'b'}, {"color", 'c'}}},
        {"text",
         {{"x", 'n'}, {"y", 'n'}, {"text", 's'}, {"style", 'i'}, {"size", 'n'}, {"color", 'c'}}},
        {"counter", {{"x", 'n'}, {"y", 'n'}, {"g", 'i'}, {"value", 'i'}, {"suffix", 's'}}},
        {"callout",
         {{"x", 'n'},
          {"y", 'n'},
          {"w", 'n'},
          {"h", 'n'},
          {"tx", 'n'},
          {"ty", 'n'},
          {"text", 's'},
          {"size", 'n'},
          {"color", 'c'}}},
        {"poly",
         {{"points", 'a'},
          {"color", 'c'},
          {"fillColor", 'c'},
          {"filled", 'b'},
          {"strokeEnabled", 'b'},
          {"lineWidth", 'n'},
          {"opacity", 'n'},
          {"rotationDeg", 'n'}}}};
    return specs;
}

std::optional<std::string> validateCreationTypes(const json &args, const Spec &spec,
                                                 const std::string &label) {
    if (!args.is_object())
        return std::nullopt;
    for (const auto &[key, code] : spec) {
        const auto it = args.find(key);
        if (it == args.end())
            continue;
        if (const char *expected = expectationFailed(*it, code))
            return label + key + ": expected " + expected + " (got " + describe(*it) + ")";
    }
    return std::nullopt;
}

} // namespace pictavo::ArgTables
