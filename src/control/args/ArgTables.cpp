#include "control/args/ArgTables.h"

#include "control/args/ArgReaders.h"
#include "control/args/JsonDescribe.h"
#include "core/PVColor.h"
#include "core/PVValueJson.h"

#include <cmath>

namespace pictavo::ArgTables {

namespace {

using json = nlohmann::json;

Spec codes(std::initializer_list<const char *> keys, char code, Spec into = {}) {
    for (const char *key : keys)
        into.emplace(key, code);
    return into;
}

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
        return ArgReaders::boundedNumber(value) ? nullptr : boundedExpectation;
    case 'i': {
        if (!value.is_number())
            return "an integer";
        const auto v = ArgReaders::boundedNumber(value);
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
    static const KeySet keys{"shape",
                             "kind",
                             "x",
                             "y",
                             "w",
                             "h",
                             "color",
                             "lineWidth",
                             "filled",
                             "fillColor",
                             "strokeEnabled",
                             "cornerRadius",
                             "square",
                             "magScope",
                             "monitor",
                             "monitorOutlineWidth",
                             "monitorOutlineColor",
                             "connColor",
                             "opacity",
                             "strokeOpacity",
                             "outlineOpacity_",
                             "outline2Opacity_",
                             "pointRadius",
                             "arcStart",
                             "arcEnd",
                             "starPoints",
                             "starInnerRatio",
                             "triangleDir",
                             "polygonSides",
                             "dashStyle",
                             "dashGap",
                             "rotation",
                             "yaw",
                             "pitch",
                             "headStart",
                             "headEnd",
                             "headStartSize",
                             "headEndSize",
                             "lineCapRound",
                             "widthEnd",
                             "lineJump",
                             "outlineWidth",
                             "outlineColor",
                             "outlineGradient",
                             "magnification",
                             "waveAmplitude",
                             "curveTangents",
                             "fillGradient",
                             "strokeGradient",
                             "gradientAngle",
                             "fillPattern",
                             "patternScale",
                             "patternAngle",
                             "patternColor2",
                             "grain",
                             "fillGradientStops",
                             "strokeGradientStops",
                             "nControls",
                             "controls",
                             "points",
                             "start",
                             "end"};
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
        Spec s = codes({"x",
                        "y",
                        "w",
                        "h",
                        "lineWidth",
                        "cornerRadius",
                        "opacity",
                        "strokeOpacity",
                        "pointRadius",
                        "arcStart",
                        "arcEnd",
                        "starInnerRatio",
                        "dashGap",
                        "rotation",
                        "yaw",
                        "pitch",
                        "headStartSize",
                        "headEndSize",
                        "widthEnd",
                        "outlineWidth",
                        "magnification",
                        "waveAmplitude",
                        "patternScale",
                        "patternAngle",
                        "grain",
                        "gradientAngle",
                        "monitorOutlineWidth"},
                       'n');
        s = codes({"starPoints", "polygonSides", "triangleDir", "dashStyle", "headStart", "headEnd",
                   "fillGradient", "strokeGradient", "outlineGradient", "fillPattern", "nControls"},
                  'i', std::move(s));
        s = codes({"filled", "strokeEnabled", "square", "magScope", "lineCapRound", "lineJump"},
                  'b', std::move(s));
        s = codes({"points", "controls", "curveTangents", "monitor", "start", "end",
                   "fillGradientStops", "strokeGradientStops"},
                  'a', std::move(s));
        s = codes({"color", "fillColor", "outlineColor", "monitorOutlineColor", "connColor",
                   "patternColor2"},
                  'c', std::move(s));
        return codes({"shape", "kind"}, 's', std::move(s));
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
