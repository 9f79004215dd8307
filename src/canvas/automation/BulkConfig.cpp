/*
 * Applies a JSON configuration to one annotation and reports for its keys whether they were
 * applied, refused with a reason, or ignored. debugConfigAnnoAudited copies the annotation, passes
 * the copy through the read functions in a fixed order, adjusts its keyframes and then puts it
 * back into the document in one replacement. An Audit shared by these functions reads the typed
 * values and records the outcome of each key. Where two keys touch the same field, the one read
 * later wins. The parse functions for edges and gradient stops keep no state and can be called on
 * their own.
 */
#include "canvas/automation/BulkConfig.h"

#include "canvas/CanvasView.h"
#include "canvas/automation/CreationOps.h"
#include "canvas/automation/ObjectOps.h"
#include "canvas/automation/OptionReaders.h"
#include "document/AnimKeyframe.h"
#include "foundation/Localization.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <functional>

namespace pictavo::BulkConfig {

const char *const gradientStopsReason = "expected [[loc,r,g,b(,a)], ...] with 2+ stops";

namespace {

using json = nlohmann::json;

const char *const numberReason = "expected a number";
// The literal is split because a hex escape takes in all hex digits that follow it: joined up, the
// 1, e and 9 would become part of the escape for the last byte of the plus-minus sign.
const char *const boundedReason = "expected a number within \xC2\xB1"
                                  "1e9";
const char *const colorReason =
    "expected [r,g,b(,a)] (0..1), \"#rrggbb\"/\"#rrggbbaa\", or a CSS basic color name";
const char *const colorOrResetReason = "expected [r,g,b(,a)] (0..1), \"#rrggbb\"/\"#rrggbbaa\", "
                                       "a CSS color name, or \"auto\"/null to reset";
const char *const countersOnly = "only applies to counter badges";
// Configurations give angles in degrees, while the annotation and its keyframes hold radians.
constexpr double degrees = M_PI / 180.0;

// The typed readers of one configuration and what they recorded.
class Audit {
public:
    // Keeps a reference to the configuration, so the JSON must outlive the Audit.
    explicit Audit(const json &opts) : opts_(opts) {}

    const json *find(const char *key) const { return OptionReaders::find(opts_, key); }
    bool has(const char *key) const { return find(key) != nullptr; }

    // None means either that the key is absent or that its value was refused; only a refusal
    // leaves an entry in result.invalid. Callers can therefore skip the assignment in both cases
    // and leave the field as it was.
    std::optional<double> number(const char *key) {
        const json *v = find(key);
        if (!v)
            return std::nullopt;
        if (const auto n = OptionReaders::numberOrFlag(*v))
            return accept(key, *n);
        // Tested before the range reason, because an infinity is a number too and would otherwise
        // be reported as merely out of bounds.
        if (notFinite(*v))
            return refuse<double>(key, notFiniteReason(key));
        return refuse<double>(key, v->is_number() ? boundedReason : numberReason);
    }
    std::optional<std::int64_t> integer(const char *key) {
        const json *v = find(key);
        return v ? integerValue(key, *v) : std::nullopt;
    }
    // Takes the value separately from the key so that counterValue can handle null itself before
    // it asks for an integer.
    std::optional<std::int64_t> integerValue(const char *key, const json &v) {
        // Checked before numberOrFlag, so that only real JSON numbers get through here, whatever
        // else that reader accepts.
        if (!v.is_number())
            return refuse<std::int64_t>(key, "expected an integer");
        const auto n = OptionReaders::numberOrFlag(v);
        if (!n)
            return refuse<std::int64_t>(key, notFinite(v) ? notFiniteReason(key) : boundedReason);
        // A float without a fraction passes: 2.0 is stored as 2, while 2.5 is refused rather than
        // rounded.
        if (*n != std::trunc(*n))
            return refuse<std::int64_t>(key, "expected an integer");
        return accept(key, static_cast<std::int64_t>(*n));
    }
    std::optional<bool> boolean(const char *key) {
        const json *v = find(key);
        if (!v)
            return std::nullopt;
        // Only true and false pass; the numbers 0 and 1 are refused.
        if (!v->is_boolean())
            return refuse<bool>(key, "expected a boolean");
        return accept(key, v->get<bool>());
    }
    std::optional<QString> string(const char *key) {
        const json *v = find(key);
        if (!v)
            return std::nullopt;
        if (!v->is_string())
            return refuse<QString>(key, "expected a string");
        return accept(key, QString::fromStdString(v->get<std::string>()));
    }
    std::optional<Color> color(const char *key) {
        const json *v = find(key);
        if (!v)
            return std::nullopt;
        if (const auto c = OptionReaders::color(*v))
            return accept(key, *c);
        return refuse<Color>(key, colorReason);
    }
    // A colour, or none for a reset (null or "auto"); nothing at all when absent or refused.
    std::optional<std::optional<Color>> colorOrReset(const char *key) {
        const json *v = find(key);
        if (!v)
            return std::nullopt;
        // Resets are recognised before the colour reader sees the value. The result is then an
        // engaged outer optional around an empty inner one, so the caller's test succeeds and
        // assigning the inner value clears the field.
        if (v->is_null() ||
            (v->is_string() && QString::fromStdString(v->get<std::string>()).toLower() == "auto"))
            return accept(key, std::optional<Color>());
        if (const auto c = OptionReaders::color(*v))
            return accept(key, std::optional<Color>(*c));
        return refuse<std::optional<Color>>(key, colorOrResetReason);
    }

    void markApplied(const char *key) { result.applied.insert(key); }
    // A key its reader accepted but its row refuses: never both applied and invalid.
    void reject(const char *key, const std::string &reason) {
        // The typed reader may already have marked the key as applied, so that mark has to go
        // before the reason is stored. A reason recorded earlier for the same key is replaced.
        result.applied.erase(key);
        result.invalid[key] = reason;
    }

    // Call this once and last: keys not yet read would be listed as ignored, and the result is
    // moved out, which leaves the Audit without its records.
    ConfigApplyResult finish() {
        for (const auto &[key, value] : opts_.items())
            if (!result.applied.count(key) && !result.invalid.count(key))
                result.ignored.push_back(key);
        std::sort(result.ignored.begin(), result.ignored.end());
        return std::move(result);
    }

    ConfigApplyResult result;

private:
    template <class T> std::optional<T> accept(const char *key, T value) {
        result.applied.insert(key);
        return value;
    }
    // A number no drawing can take (NaN, an infinity: a number too large for a double reads
    // as one) is told apart from one merely out of range, in the user's language.
    static bool notFinite(const json &v) {
        // Only floats need the test, since a JSON integer cannot hold NaN or an infinity.
        return v.is_number_float() && !std::isfinite(v.get<double>());
    }
    static std::string notFiniteReason(const char *key) {
        return LE(QStringLiteral("「%@」には有限の数値を指定してください"), QString::fromUtf8(key))
            .toStdString();
    }
    template <class T> std::optional<T> refuse(const char *key, const std::string &reason) {
        result.invalid[key] = reason;
        return std::nullopt;
    }

    const json &opts_;
};

// Stops whose colours and locations all lie within 0...1, with three colour components or more.
bool stopsInRange(const std::vector<GradientStop> &stops) {
    // The loop over rgba covers alpha as well, so an alpha of 1.5 fails just like a red of 1.5.
    for (const GradientStop &s : stops) {
        if (s.rgba.size() < 3 || s.loc < 0 || s.loc > 1)
            return false;
        for (double c : s.rgba)
            if (c < 0 || c > 1)
                return false;
    }
    return true;
}

// The property `get` of keyframes that all hold one value (within 0.0001) takes `value`.
void propagateUnanimated(std::vector<AnimKeyframe> &keys, double AnimKeyframe::*field,
                         double value) {
    if (keys.empty())
        return;
    // One keyframe that differs from the first means the property is animated, and then no
    // keyframe is touched. Values 0, 0, 0 all take the new value; 0, 0.5, 0 stay as they are.
    const double first = keys.front().*field;
    for (const AnimKeyframe &k : keys)
        if (std::fabs(k.*field - first) > 0.0001)
            return;
    for (AnimKeyframe &k : keys)
        k.*field = value;
}

// x and y move the whole annotation by shifting its end along with its start; w and h then place
// the end relative to the start. The position must be read first: with start 10 and end 30, x = 50
// gives 50 and 70, and w = 100 then gives 50 and 150.
void readGeometry(Audit &audit, Annotation &a) {
    if (const auto x = audit.number("x")) {
        const double dx = *x - a.start.x();
        a.start.setX(*x);
        a.end.setX(a.end.x() + dx);
    }
    if (const auto y = audit.number("y")) {
        const double dy = *y - a.start.y();
        a.start.setY(*y);
        a.end.setY(a.end.y() + dy);
    }
    if (const auto w = audit.number("w"))
        a.end.setX(a.start.x() + *w);
    if (const auto h = audit.number("h"))
        a.end.setY(a.start.y() + *h);
}

void readPaint(Audit &audit, Annotation &a) {
    const Tool tool = a.tool;
    if (const auto c = audit.color("color"))
        a.color = *c;
    if (const auto c = audit.colorOrReset("fillColor")) {
        a.fillColor = *c;
        // Giving a fill colour switches the fill on for tools that can have one, unless the
        // configuration speaks about filled itself. A reset counts as giving one.
        if (!audit.has("filled") && CreationOps::fillable(tool))
            a.filled = true;
    }
    if (const auto b = audit.boolean("filled"))
        a.filled = *b;
    if (const auto v = audit.number("fillOpacity"))
        a.fillOpacity = std::clamp(*v, 0.0, 1.0);
    if (const auto b = audit.boolean("strokeEnabled"))
        a.strokeEnabled = *b;
    if (const auto v = audit.number("fontSize"))
        a.fontSize = *v;
    if (const auto v = audit.number("counterScale"))
        a.counterScale = std::max(*v, 0.2);
    // Read through find because null is meaningful here: it clears the explicit value, whereas the
    // integer reader would refuse it. The clearing has to be marked by hand, as no typed reader
    // accepted the key.
    if (const json *v = audit.find("counterValue")) {
        if (tool != Tool::counter) {
            audit.reject("counterValue", countersOnly);
        } else if (v->is_null()) {
            a.counterValue.reset();
            audit.markApplied("counterValue");
        } else if (const auto n = audit.integerValue("counterValue", *v)) {
            a.counterValue = *n;
        }
    }
    // The string reader has already marked the key as applied, so for other tools reject turns
    // that into a refusal.
    if (const auto s = audit.string("counterSuffix")) {
        if (tool == Tool::counter)
            a.counterSuffix = *s;
        else
            audit.reject("counterSuffix", countersOnly);
    }
    if (const auto v = audit.number("iconStrokeWidth")) {
        // Zero and negative widths are stored as 0; positive ones are held within 0.25 to 6, so
        // 0.1 becomes 0.25.
        if (tool == Tool::object)
            a.iconStrokeWidth = *v <= 0 ? 0 : std::clamp(*v, 0.25, 6.0);
        else
            audit.reject("iconStrokeWidth", "only applies to icon/image objects");
    }
}

void readText(Audit &audit, Annotation &a) {
    // An empty name clears the family instead of storing an empty string.
    if (const auto s = audit.string("fontFamily"))
        a.fontFamily = s->isEmpty() ? std::nullopt : std::optional<QString>(*s);
    if (const auto v = audit.number("fontWeight")) {
        // Values below 100 are taken as already being on the annotation's own weight scale and
        // stored unchanged. From 100 on they are read as CSS weights and mapped to the nearest
        // hundred's step: 400 gives 0.0, 700 gives 0.4, and 650 already counts as 700.
        if (*v < 100) {
            a.fontWeight = *v;
        } else {
            const double css = *v;
            a.fontWeight = css < 150   ? -0.8
                           : css < 250 ? -0.6
                           : css < 350 ? -0.4
                           : css < 450 ? 0.0
                           : css < 550 ? 0.23
                           : css < 650 ? 0.3
                           : css < 750 ? 0.4
                           : css < 850 ? 0.56
                                       : 0.62;
        }
    }
    if (const auto b = audit.boolean("italic"))
        a.isItalic = *b;
    if (const auto v = audit.integer("textAlign"))
        a.textAlign = *v;
    if (const auto v = audit.number("lineSpacingMul"))
        a.lineSpacingMul = *v;
    if (const auto v = audit.number("letterSpacing"))
        a.letterSpacing = std::clamp(*v, -0.5, 2.0);
    if (const auto v = audit.number("boxPadX"))
        a.textBoxPadX = std::max(*v, 0.0);
    if (const auto v = audit.number("boxPadY"))
        a.textBoxPadY = std::max(*v, 0.0);
}

void readEdgesAndStops(Audit &audit, Annotation &a) {
    if (const json *v = audit.find("strokeEdges")) {
        // Stricter than parseStrokeEdges alone, which lets unknown names add nothing and turns an
        // empty array into 0. Here both are refused, so a misspelt edge does not silently switch a
        // side off: "top" with "botom" would parse to 1 but is rejected.
        bool acceptable = parseStrokeEdges(v).has_value();
        if (acceptable && v->is_array()) {
            acceptable = !v->empty();
            for (const json &e : *v) {
                // The conversion to a string cannot throw, because a successful parse has shown
                // that each entry is a string.
                const QString name = QString::fromStdString(e.get<std::string>()).toLower();
                acceptable = acceptable && (name == "top" || name == "right" || name == "bottom" ||
                                            name == "left");
            }
        }
        if (acceptable) {
            a.strokeEdges = *parseStrokeEdges(v);
            audit.markApplied("strokeEdges");
        } else {
            audit.reject("strokeEdges", "expected an int bitmask (1=top 2=right 4=bottom "
                                        "8=left) or [\"top\",...]");
        }
    }
    if (const json *v = audit.find("fillGradientStops")) {
        const auto stops = parseGradientStops(v);
        // Parsing checks shape and order, not ranges, so the limits are tested separately before
        // anything is changed. The gradient index, the stops and the kind are set together, since
        // they describe one paint.
        if (stops && stopsInRange(*stops)) {
            a.fillGradient = CreationOps::ownStopsGradient;
            a.fillGradientStops = *stops;
            a.fillKind = 1;
            if (!audit.has("filled") && CreationOps::fillable(a.tool))
                a.filled = true;
            audit.markApplied("fillGradientStops");
        } else {
            audit.reject("fillGradientStops", gradientStopsReason);
        }
    }
    if (const json *v = audit.find("strokeGradientStops")) {
        const auto stops = parseGradientStops(v);
        if (stops && stopsInRange(*stops)) {
            a.strokeGradient = CreationOps::ownStopsGradient;
            a.strokeGradientStops = *stops;
            a.strokeKind = 1;
            // As with the fill, the stroke comes on by itself only when strokeEnabled is not in
            // the configuration and the tool paints strokes.
            if (!audit.has("strokeEnabled") && ToolInfo::usesStrokePaint(a.tool))
                a.strokeEnabled = true;
            audit.markApplied("strokeGradientStops");
        } else {
            audit.reject("strokeGradientStops", gradientStopsReason);
        }
    }
}

void readShapeAndTransform(Audit &audit, Annotation &a) {
    if (const auto v = audit.integer("textUnderline"))
        a.textUnderline = *v;
    if (const auto c = audit.colorOrReset("textUnderlineColor"))
        a.textUnderlineColor = *c;
    if (const auto b = audit.boolean("vertical"))
        a.vertical = *b;
    if (const auto v = audit.number("cornerRadius"))
        a.cornerRadius = *v;
    if (const auto v = audit.number("arcStart"))
        a.arcStart = *v;
    if (const auto v = audit.number("arcEnd"))
        a.arcEnd = *v;
    if (const auto v = audit.number("lineWidth"))
        a.lineWidth = *v;
    if (const auto v = audit.number("outlineWidth"))
        a.outlineWidth = *v;
    if (const auto c = audit.colorOrReset("outlineColor"))
        a.outlineColor = *c;
    if (const auto v = audit.number("outline2Width"))
        a.outline2Width = *v;
    if (const auto c = audit.colorOrReset("outline2Color"))
        a.outline2Color = *c;
    if (const auto v = audit.number("rotationDeg"))
        a.rotation = *v * degrees;
    if (const auto v = audit.number("rotationPivotX"))
        a.rotationPivotX = *v;
    if (const auto v = audit.number("rotationPivotY"))
        a.rotationPivotY = *v;
    // Keeps isSquare and a counter's badge shape in step. counterShape is read afterwards and sets
    // both fields again, so it wins when both keys are given.
    if (const auto b = audit.boolean("isSquare")) {
        a.isSquare = *b;
        if (a.tool == Tool::counter)
            a.counterShape = *b ? 1 : 0;
    }
    if (const auto v = audit.number("counterShape")) {
        // Fractions are dropped, so 2.9 selects shape 2. Shapes 1 and 3 are the ones that count as
        // square.
        a.counterShape = static_cast<std::int64_t>(std::trunc(*v));
        a.isSquare = a.counterShape == 1 || a.counterShape == 3;
    }
    if (const auto b = audit.boolean("magScope"))
        a.magScope = *b;
    const char *const monitorKeys[] = {"monX", "monY", "monW", "monH"};
    // The four keys form one rectangle and are accepted or refused as a group. With 10, 20, 30, 40
    // the monitor runs from (10, 20) to (40, 60).
    if (audit.has("monX") || audit.has("monY") || audit.has("monW") || audit.has("monH")) {
        std::optional<double> mon[4];
        for (int i = 0; i < 4; ++i)
            mon[i] = audit.number(monitorKeys[i]);
        if (mon[0] && mon[1] && mon[2] && mon[3]) {
            a.magMonitorStart = QPointF(*mon[0], *mon[1]);
            a.magMonitorEnd = QPointF(*mon[0] + *mon[2], *mon[1] + *mon[3]);
        } else {
            // Also reached when all four are present but one was refused. The keys that are
            // present then get this shared reason, and marks from the loop above are withdrawn.
            for (const char *key : monitorKeys)
                if (audit.has(key))
                    audit.reject(key, "monX/monY/monW/monH must all be given together");
        }
    }
    const auto yaw = audit.number("yawDeg");
    if (yaw)
        a.yaw = *yaw * degrees;
    const auto pitch = audit.number("pitchDeg");
    if (pitch)
        a.pitch = *pitch * degrees;
    const auto opacity = audit.number("opacity");
    if (opacity)
        a.opacity = *opacity;
    // Static values do not reach the keyframes by assignment alone, so properties the keyframes
    // hold constant are updated too. This follows the conversions above, as the keyframes must
    // receive radians and not the degrees from the configuration.
    if (audit.result.applied.count("rotationDeg"))
        propagateUnanimated(a.animKeys, &AnimKeyframe::rotation, a.rotation);
    if (yaw)
        propagateUnanimated(a.animKeys, &AnimKeyframe::yaw, a.yaw);
    if (pitch)
        propagateUnanimated(a.animKeys, &AnimKeyframe::pitch, a.pitch);
    if (opacity)
        propagateUnanimated(a.animKeys, &AnimKeyframe::opacity, a.opacity);
}

void readEffects(Audit &audit, Annotation &a) {
    if (const auto b = audit.boolean("knockout"))
        a.knockout = *b;
    if (const auto v = audit.number("animTIn"))
        a.animTIn = *v;
    if (const auto v = audit.number("animTOut"))
        a.animTOut = *v;
    if (const auto v = audit.integer("smartInvertMode"))
        a.smartInvert.mode = *v;
    if (const auto v = audit.integer("smartInvertStyle"))
        a.smartInvert.invertStyle = *v;
    if (const auto v = audit.integer("textPathMode"))
        a.textPathMode = *v;
    if (const auto v = audit.number("gradientAngle"))
        a.gradientAngle = *v;
    // Runs after readEdgesAndStops, so an index given together with fillGradientStops replaces the
    // marker for own stops. The same holds for strokeGradient.
    if (const auto v = audit.integer("fillGradient")) {
        a.fillGradient = *v;
        a.fillKind = 1;
    }
    if (const auto v = audit.integer("strokeGradient")) {
        a.strokeGradient = *v;
        a.strokeKind = 1;
    }
    if (const auto v = audit.integer("fillPattern"))
        a.fillPattern = *v;
    if (const auto v = audit.number("patternScale"))
        a.patternScale = *v;
    if (const auto v = audit.number("patternAngle"))
        a.patternAngle = *v;
    if (const auto c = audit.colorOrReset("patternColor2"))
        a.patternColor2 = *c;
    if (const auto v = audit.number("grain"))
        a.grain = std::clamp(*v, 0.0, 1.0);
    if (const auto s = audit.string("text"))
        a.text = *s;
    // Giving a strength switches shadows on, even when it is 0; text and callouts have a flag of
    // their own that must be set as well.
    if (const auto v = audit.number("shadow")) {
        a.shadowStrength = std::clamp(*v, 0.0, 1.0);
        a.shadowsOn = true;
        if (a.tool == Tool::text || a.tool == Tool::callout)
            a.hasTextShadow = true;
    }
    if (const auto v = audit.number("shadowOpacity"))
        a.shadowOpacity = std::clamp(*v, 0.0, 1.0);
    if (const auto v = audit.number("fadeIn"))
        a.animFadeIn = std::max(*v, 0.0);
    if (const auto v = audit.number("fadeOut"))
        a.animFadeOut = std::max(*v, 0.0);
}

} // namespace

std::optional<std::int64_t> parseStrokeEdges(const json *value) {
    if (!value)
        return std::nullopt;
    if (value->is_number()) {
        const auto n = OptionReaders::numberOrFlag(*value);
        if (!n)
            return std::nullopt;
        // Keeps the four edge bits: 17 becomes 1, and 2.9 is cut to 2 first.
        return static_cast<std::int64_t>(std::trunc(*n)) & 15;
    }
    if (!value->is_array())
        return std::nullopt;
    std::int64_t mask = 0;
    for (const json &entry : *value) {
        if (!entry.is_string())
            return std::nullopt;
        // Names match in any letter case, and a repeated name changes nothing because the bits are
        // combined with OR. Top and left give 1 + 8 = 9.
        const QString name = QString::fromStdString(entry.get<std::string>()).toLower();
        mask |= name == "top"      ? 1
                : name == "right"  ? 2
                : name == "bottom" ? 4
                : name == "left"   ? 8
                                   : 0;
    }
    return mask;
}

// Accepts each stop as an array or as an object, and the two forms may be mixed. A single
// malformed stop makes the whole list fail, so callers never receive part of a gradient. On
// success there are at least two stops, in order of location.
std::optional<std::vector<GradientStop>> parseGradientStops(const json *value) {
    if (!value || !value->is_array())
        return std::nullopt;
    std::vector<GradientStop> stops;
    for (const json &entry : *value) {
        if (entry.is_array()) {
            if (entry.size() != 4 && entry.size() != 5)
                return std::nullopt;
            std::vector<double> n;
            for (const json &v : entry) {
                if (!v.is_number())
                    return std::nullopt;
                const auto x = OptionReaders::numberOrFlag(v);
                if (!x)
                    return std::nullopt;
                n.push_back(*x);
            }
            // The location comes first in the array but last in GradientStop: [0.5, 1, 0, 0]
            // becomes the colour 1, 0, 0 with alpha 1.0 at location 0.5.
            stops.push_back(GradientStop{{n[1], n[2], n[3], n.size() == 5 ? n[4] : 1.0}, n[0]});
        } else if (entry.is_object()) {
            const json *loc = OptionReaders::find(entry, "loc");
            // The other spellings are tried only when the earlier one is not found; a loc of the
            // wrong type fails the list rather than falling back to p.
            if (!loc)
                loc = OptionReaders::find(entry, "p");
            const json *c = OptionReaders::find(entry, "c");
            if (!c)
                c = OptionReaders::find(entry, "rgba");
            if (!c)
                c = OptionReaders::find(entry, "color");
            if (!loc || !loc->is_number() || !OptionReaders::numberOrFlag(*loc) || !c ||
                !c->is_array() || (c->size() != 3 && c->size() != 4))
                return std::nullopt;
            std::vector<double> rgba;
            for (const json &v : *c) {
                const auto x = v.is_number() ? OptionReaders::numberOrFlag(v) : std::nullopt;
                if (!x)
                    return std::nullopt;
                rgba.push_back(*x);
            }
            // Filled up to four components so that both forms give the same layout, opaque by
            // default.
            if (rgba.size() == 3)
                rgba.push_back(1.0);
            stops.push_back(GradientStop{rgba, *OptionReaders::numberOrFlag(*loc)});
        } else {
            return std::nullopt;
        }
    }
    if (stops.size() < 2)
        return std::nullopt;
    // Stable, so that two stops at the same location keep their given order: red then blue at 0.5
    // must not swap, or the hard edge between them would reverse.
    std::stable_sort(stops.begin(), stops.end(),
                     [](const GradientStop &l, const GradientStop &r) { return l.loc < r.loc; });
    return stops;
}

std::optional<ConfigApplyResult> debugConfigAnnoAudited(CanvasView &view, std::int64_t index,
                                                        const json &opts) {
    CanvasDocument &doc = view.document();
    if (index < 0 || static_cast<std::size_t>(index) >= doc.annotations().size())
        return std::nullopt;
    // The readers work on a copy, so the document changes once, through replaceAnnotation, and not
    // field by field.
    Annotation a = doc.annotations()[static_cast<std::size_t>(index)];
    // Taken before any reader runs, as the keyframe shift below needs the old centre.
    const QPointF centreBefore = (a.start + a.end) / 2;
    Audit audit(opts);
    readGeometry(audit, a);
    readPaint(audit, a);
    readText(audit, a);
    readEdgesAndStops(audit, a);
    readShapeAndTransform(audit, a);
    readEffects(audit, a);
    if (!a.animKeys.empty()) {
        const QPointF moved = (a.start + a.end) / 2 - centreBefore;
        // Keyframes store their own centres, so they are shifted by the same amount as the
        // annotation and the motion path keeps its form. Moving x from 10 to 50 adds 40 to each
        // cx; widening by 20 moves the centre, and so each cx, by 10. Differences up to 0.01 are
        // ignored.
        if (std::fabs(moved.x()) > 0.01 || std::fabs(moved.y()) > 0.01)
            for (AnimKeyframe &k : a.animKeys) {
                k.cx += moved.x();
                k.cy += moved.y();
            }
    }
    // Comes after the readers and the shift, so that it works from the final values.
    a.syncStaticParamsToKeyframes();
    // Remembered here because the annotation is moved away on the next line.
    const bool counter = a.tool == Tool::counter;
    doc.replaceAnnotation(static_cast<std::size_t>(index), std::move(a));
    if (counter && audit.has("counterValue"))
        doc.renumberCounters();
    view.update();
    // debugCenterAnno works on the view by index and not on the local copy, so the replacement
    // must already be in the document. Each axis is passed alone, leaving the other one empty.
    if (const auto cx = audit.number("cx"))
        ObjectOps::debugCenterAnno(view, index, cx, std::nullopt);
    if (const auto cy = audit.number("cy"))
        ObjectOps::debugCenterAnno(view, index, std::nullopt, cy);
    // Has to follow the cx and cy reads, which would otherwise be reported as ignored.
    return audit.finish();
}

bool debugConfigAnno(CanvasView &view, std::int64_t index, const json &opts) {
    // True says only that the index was valid; it is also returned when keys were refused or
    // ignored.
    return debugConfigAnnoAudited(view, index, opts).has_value();
}

bool gradientStopsAcceptable(const json *value) {
    // Applies the same two tests as the fillGradientStops and strokeGradientStops keys, so a
    // caller can check a list beforehand without changing an annotation.
    const auto stops = parseGradientStops(value);
    return stops && stopsInRange(*stops);
}

} // namespace pictavo::BulkConfig
