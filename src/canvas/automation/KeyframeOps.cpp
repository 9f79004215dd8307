/*
 * Places, reads and loops the keyframes of an annotation addressed by its list index, and turns
 * keyframes into JSON. Each setter runs its checks first, then edits a copy of the annotation and
 * stores that copy back whole, with any undo step recorded before the store, so a refused request
 * leaves the document as it was. Writing and reading use the same key names, with angles in
 * degrees at this interface and in radians inside the keyframe. A time that falls close enough to
 * an existing keyframe edits that keyframe instead of adding a second one beside it.
 */
#include "canvas/automation/KeyframeOps.h"

#include "canvas/CanvasView.h"
#include "canvas/automation/ObjectIds.h"
#include "document/transform/AnnotationTransform.h"
#include "foundation/FormatString.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pictavo::KeyframeOps {

namespace {

using json = nlohmann::json;

// Seconds allowed past either end of a window, so that rounding does not refuse a key on the edge:
// with a window ending at 3, t = 3.0005 passes and 3.002 does not.
constexpr double keyWindowSlack = 0.001;
constexpr double keyLoopPeriodMinimum = 0.05;
// Far below the shortest period debugSetAnimLoop accepts, so a loop set there always gets past
// this test.
constexpr double keyLoopWarningPeriod = 0.0001;
// Applied to the stored values, so for the angles it is a difference in radians.
constexpr double keyBriefThreshold = 0.000001;
constexpr double keyDegPerRad = 180.0 / std::numbers::pi;

bool keyedIndexValid(const CanvasDocument &doc, std::int64_t index) {
    return index >= 0 && static_cast<std::size_t>(index) < doc.annotations().size();
}

// Indexes without a bounds check: callers must have passed keyedIndexValid, directly or through
// debugKeyframeGuard. The result refers to the document's own entry, so setters take a copy before
// they edit.
const Annotation &keyedAnnotationAt(const CanvasDocument &doc, std::int64_t index) {
    return doc.annotations()[static_cast<std::size_t>(index)];
}

// Seconds as the messages show them: two decimals, whatever the locale.
std::string secondsText(double v) {
    // The span only points at its element, so the value needs a named variable that lives through
    // the call.
    const FormatArg arg = v;
    return formatString(QStringLiteral("%.2f"), std::span<const FormatArg>(&arg, 1)).toStdString();
}

// Null for an unknown name. The entry's field is a member pointer, so one entry serves both to
// read and to write the parameter on whichever annotation it is applied to.
const Annotation::AnimParam *animParamNamed(const std::string &key) {
    for (const Annotation::AnimParam &p : Annotation::animParams())
        if (key == p.name)
            return &p;
    return nullptr;
}

// Writes one keyable value into the keyframe (and, for a parameter, into the annotation).
void writeKeyedValue(Annotation &a, AnimKeyframe &k, const std::string &key, double value) {
    // Opacity is held to 0..1 (1.4 becomes 1, -0.2 becomes 0) and scale to at least 0.01, so a
    // keyed scale is never zero or negative. Angles change from degrees to radians: 90 is stored
    // as about 1.571. A key that matches no branch is silently ignored, which is why callers
    // validate the names first.
    if (key == "opacity")
        k.opacity = value <= 0 ? 0 : std::min(value, 1.0);
    else if (key == "scale")
        k.scale = std::max(value, 0.01);
    else if (key == "rotationDeg")
        k.rotation = value / keyDegPerRad;
    else if (key == "yawDeg")
        k.yaw = value / keyDegPerRad;
    else if (key == "pitchDeg")
        k.pitch = value / keyDegPerRad;
    else if (key == "cx")
        k.cx = value;
    else if (key == "cy")
        k.cy = value;
    else if (const Annotation::AnimParam *p = animParamNamed(key)) {
        // The annotation's own field takes the value written last, even when other keyframes hold
        // different ones.
        a.*(p->field) = value;
        k.params[key] = value;
        // A keyed parameter only plays when it is listed as animated.
        if (std::find(a.animatedParams.begin(), a.animatedParams.end(), key) ==
            a.animatedParams.end())
            a.animatedParams.push_back(key);
    }
}

// Puts the keyframe back: in place, or appended and the keys sorted by time.
void placeKeyframe(Annotation &a, std::optional<std::size_t> at, AnimKeyframe k) {
    // The index must come from this same key list with nothing inserted since. Replacing in place
    // needs no sort, because the edited keyframe keeps its old time: a request at 1.02 that
    // matched the key at 1.00 leaves it at 1.00.
    if (at) {
        a.animKeys[*at] = std::move(k);
        return;
    }
    a.animKeys.push_back(std::move(k));
    // Restores the ascending time order after the append; being stable, the sort keeps keys with
    // equal times in their present order.
    std::stable_sort(a.animKeys.begin(), a.animKeys.end(),
                     [](const AnimKeyframe &l, const AnimKeyframe &r) { return l.t < r.t; });
}

// Records no undo itself, so a caller that wants a step must record it before this call, while the
// document still holds the old annotation.
void storeKeyedAnnotation(CanvasView &view, std::int64_t index, Annotation a) {
    view.document().replaceAnnotation(static_cast<std::size_t>(index), std::move(a));
    view.update();
}

} // namespace

const std::vector<std::string> &keyframeFieldKeys() {
    // Must stay in ascending order, since isKeyframeFieldKey searches it by halves and could miss
    // a name that is out of place.
    static const std::vector<std::string> keys{"cx",          "cy",    "opacity", "pitchDeg",
                                               "rotationDeg", "scale", "yawDeg"};
    return keys;
}

bool isKeyframeFieldKey(const std::string &key) {
    const auto &keys = keyframeFieldKeys();
    return std::binary_search(keys.begin(), keys.end(), key);
}

bool isAnimParamKey(const std::string &key) {
    return animParamNamed(key) != nullptr;
}

bool isKeyableKey(const std::string &key) {
    return isKeyframeFieldKey(key) || isAnimParamKey(key);
}

const std::string &validKeysList() {
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::string text = [] {
        std::string out;
        for (const std::string &k : keyframeFieldKeys())
            out += (out.empty() ? "" : ", ") + k;
        out += " + slider params: ";
        // The text is no longer empty here, so a flag decides about the comma instead of the
        // emptiness test used above.
        bool first = true;
        for (const Annotation::AnimParam &p : Annotation::animParams()) {
            out += (first ? "" : ", ") + std::string(p.name);
            first = false;
        }
        return out;
    }();
    return text;
}

std::optional<std::size_t> keyIndexAt(const Annotation &a, double t) {
    return AnnotationTransform::nearestKeyIndex(a.animKeys, t, keyMatchTolerance);
}

std::optional<std::string> debugKeyframeGuard(const CanvasView &view, std::int64_t index,
                                              double t) {
    const CanvasDocument &doc = view.document();
    if (!keyedIndexValid(doc, index))
        return "bad index";
    const Annotation &a = keyedAnnotationAt(doc, index);
    const double tIn = a.animTIn, tOut = a.animTOut;
    // A negative out time means the window runs to the end of the clip. With an in time of 1, an
    // out time of -1 and a clip of 8 seconds, t from 0.999 to 8.001 is accepted, and a refusal
    // shows the range as "1.00..end".
    const double end = tOut < 0 ? doc.keyframeClipDuration : tOut;
    // Written as the accepting test, so a NaN time fails it and is refused.
    if (tIn - keyWindowSlack <= t && t <= end + keyWindowSlack)
        return std::nullopt;
    return "t=" + secondsText(t) + " is outside the annotation's display window (" +
           secondsText(tIn) + ".." + (tOut < 0 ? std::string("end") : secondsText(tOut)) +
           ") \xE2\x80\x94 keyframes can only be placed inside the clip";
}

std::optional<std::string> debugValidateParamKeyframe(const CanvasView &view, std::int64_t index,
                                                      double t, const KeyValues &values) {
    if (auto error = debugKeyframeGuard(view, index, t))
        return error;
    // An empty list passes, and debugSetParamKeyframes then still places a keyframe at t.
    for (const auto &[key, value] : values)
        if (!isKeyableKey(key))
            return "unknown key '" + key + "'. Valid keys: " + validKeysList();
    return std::nullopt;
}

std::optional<std::string> debugSetParamKeyframes(CanvasView &view, std::int64_t index, double t,
                                                  const KeyValues &values, bool recordingUndo) {
    if (auto error = debugValidateParamKeyframe(view, index, t, values))
        return error;
    CanvasDocument &doc = view.document();
    Annotation a = keyedAnnotationAt(doc, index);
    const std::optional<std::size_t> found = keyIndexAt(a, t);
    // An existing keyframe is the starting point, so values the request does not name survive.
    // With a key at 0.5, a request at 0.52 edits that key, while one at 0.6 makes a new one.
    AnimKeyframe k = found ? a.animKeys[*found] : a.makeKeyframe(t, 1);
    // Applied in the order given, so when a key is repeated its last value wins.
    for (const auto &[key, value] : values)
        writeKeyedValue(a, k, key, value);
    // Only the copy has changed so far, so the undo step still captures the state before the edit.
    if (recordingUndo)
        doc.recordUndo();
    placeKeyframe(a, found, std::move(k));
    storeKeyedAnnotation(view, index, std::move(a));
    return std::nullopt;
}

std::optional<std::string> debugSetKeyframe(CanvasView &view, std::int64_t index, double t,
                                            std::optional<double> cx, std::optional<double> cy) {
    if (auto error = debugKeyframeGuard(view, index, t))
        return error;
    CanvasDocument &doc = view.document();
    // Nothing after the guard can refuse, so no undo step is left behind by a failed request.
    doc.recordUndo();
    Annotation a = keyedAnnotationAt(doc, index);
    const std::optional<std::size_t> found = keyIndexAt(a, t);
    AnimKeyframe k = found ? a.animKeys[*found] : a.makeKeyframe(t, 1);
    // A coordinate that is not given keeps the keyframe's value; with neither given, a missing
    // keyframe is still created.
    if (cx)
        k.cx = *cx;
    if (cy)
        k.cy = *cy;
    placeKeyframe(a, found, std::move(k));
    storeKeyedAnnotation(view, index, std::move(a));
    return std::nullopt;
}

std::optional<double> debugAnimParam(const CanvasView &view, std::int64_t index, double t,
                                     const std::string &key) {
    const CanvasDocument &doc = view.document();
    if (!keyedIndexValid(doc, index))
        return std::nullopt;
    const Annotation &stored = keyedAnnotationAt(doc, index);
    // The display window is not checked here, so a time outside it is evaluated too.
    const Annotation e = stored.animated(t);
    if (key == "opacity")
        return e.opacity;
    if (key == "scale") {
        // Scale is read from the interpolated keyframe and not from the animated copy; without
        // such a keyframe it is 1.
        const auto k = stored.interpolatedKeyframe(t);
        return k ? k->scale : 1.0;
    }
    if (key == "rotationDeg")
        return e.rotation * keyDegPerRad;
    if (key == "yawDeg")
        return e.yaw * keyDegPerRad;
    if (key == "pitchDeg")
        return e.pitch * keyDegPerRad;
    if (key == "cx")
        return (e.start.x() + e.end.x()) / 2;
    if (key == "cy")
        return (e.start.y() + e.end.y()) / 2;
    if (const Annotation::AnimParam *p = animParamNamed(key))
        return e.*(p->field);
    return std::nullopt;
}

std::optional<std::string> debugSetAnimLoop(CanvasView &view, std::int64_t index,
                                            const std::optional<AnimLoopSpec> &loop) {
    CanvasDocument &doc = view.document();
    if (!keyedIndexValid(doc, index))
        return "bad index";
    // Clearing a loop skips these tests, so it also works on an annotation without keyframes.
    if (loop) {
        // The negated comparison also refuses a NaN period, which a plain "less than" would let
        // through; count and delay are tested the same way.
        if (!(loop->period >= keyLoopPeriodMinimum))
            return "period must be >= 0.05 seconds";
        if (!(loop->count >= 0) || !(loop->delay >= 0))
            return "count and delay must be >= 0";
        if (keyedAnnotationAt(doc, index).animKeys.empty())
            return "the annotation has no keyframes \xE2\x80\x94 place keys spanning one cycle "
                   "first (videoSetKey/setParamKey at t in [animTIn+delay, "
                   "animTIn+delay+period]; make the first and last key values equal for a "
                   "seamless loop)";
    }
    doc.recordUndo();
    Annotation a = keyedAnnotationAt(doc, index);
    a.animLoop = loop;
    storeKeyedAnnotation(view, index, std::move(a));
    return std::nullopt;
}

std::optional<std::string> debugLoopPeriodWarning(const CanvasView &view, std::int64_t index) {
    const CanvasDocument &doc = view.document();
    if (!keyedIndexValid(doc, index))
        return std::nullopt;
    const Annotation &a = keyedAnnotationAt(doc, index);
    if (!a.animLoop || !(a.animLoop->period > keyLoopWarningPeriod))
        return std::nullopt;
    // One cycle starts after the delay: an in time of 1, a delay of 0.5 and a period of 2 give
    // 1.5..3.5. Keys at 1, 2 and 4 then produce "2 keyframe(s) at t=1.00, 4.00".
    const double start = a.animTIn + a.animLoop->delay;
    const double end = start + a.animLoop->period;
    std::string times;
    int outside = 0;
    for (const AnimKeyframe &k : a.animKeys) {
        if (start - keyWindowSlack <= k.t && end + keyWindowSlack >= k.t)
            continue;
        ++outside;
        times += (times.empty() ? "" : ", ") + secondsText(k.t);
    }
    if (outside == 0)
        return std::nullopt;
    return std::to_string(outside) + " keyframe(s) at t=" + times +
           " lie outside the loop period [" + secondsText(start) + ".." + secondsText(end) +
           "] and are never reached (the loop folds time into the period) \xE2\x80\x94 place "
           "keys inside the period, or widen/remove the loop with setAnimLoop";
}

json keyframeDict(const AnimKeyframe &k) {
    json d{{"t", k.t},
           {"cx", k.cx},
           {"cy", k.cy},
           {"rotationDeg", k.rotation * keyDegPerRad},
           {"yawDeg", k.yaw * keyDegPerRad},
           {"pitchDeg", k.pitch * keyDegPerRad},
           {"opacity", k.opacity},
           {"scale", k.scale},
           {"ease", KeyframeEaseInfo::rawValue(k.ease)}};
    // Left out when absent, so a reader must take a missing entry as none set.
    if (k.easeCP)
        d["easeCP"] = *k.easeCP;
    if (!k.params.empty())
        d["params"] = k.params;
    return d;
}

json keyframeBriefDict(const AnimKeyframe &k, const AnimKeyframe &base) {
    json d{{"t", k.t}, {"ease", KeyframeEaseInfo::rawValue(k.ease)}};
    if (k.easeCP)
        d["easeCP"] = *k.easeCP;
    const auto differs = [](double a, double b) { return std::fabs(a - b) > keyBriefThreshold; };
    // Each row ties a reply name to a stored field and its output factor. The comparison uses the
    // raw field and only the written value is scaled: a rotation of 0.5 against a base of 0 is
    // reported as about 28.65 degrees.
    const struct {
        const char *key;
        double AnimKeyframe::*field;
        double factor;
    } fields[] = {{"cx", &AnimKeyframe::cx, 1},
                  {"cy", &AnimKeyframe::cy, 1},
                  {"rotationDeg", &AnimKeyframe::rotation, keyDegPerRad},
                  {"yawDeg", &AnimKeyframe::yaw, keyDegPerRad},
                  {"pitchDeg", &AnimKeyframe::pitch, keyDegPerRad},
                  {"opacity", &AnimKeyframe::opacity, 1},
                  {"scale", &AnimKeyframe::scale, 1}};
    for (const auto &f : fields)
        if (differs(k.*(f.field), base.*(f.field)))
            d[f.key] = k.*(f.field) * f.factor;
    json params = json::object();
    for (const auto &[key, value] : k.params) {
        // A parameter is reported only when the base holds it as well and the two values differ.
        const auto b = base.params.find(key);
        if (b != base.params.end() && differs(value, b->second))
            params[key] = value;
    }
    if (!params.empty())
        d["params"] = std::move(params);
    return d;
}

json debugAnimKeys(const CanvasView &view, std::int64_t index, bool brief) {
    json keys = json::array();
    const CanvasDocument &doc = view.document();
    if (!keyedIndexValid(doc, index))
        return keys;
    const Annotation &a = keyedAnnotationAt(doc, index);
    // The resting base is made anew at each key's own time, so brief output shows how a key
    // departs from the annotation's unkeyed state, not from the key before it.
    for (const AnimKeyframe &k : a.animKeys)
        keys.push_back(brief ? keyframeBriefDict(k, a.makeKeyframe(k.t, 1)) : keyframeDict(k));
    return keys;
}

json debugAllAnimKeys(CanvasView &view, ObjectIds &ids, bool brief) {
    constexpr qsizetype textLimit = 12;
    json out = json::array();
    const CanvasDocument &doc = view.document();
    for (std::size_t i = 0; i < doc.annotations().size(); ++i) {
        const Annotation &a = doc.annotations()[i];
        if (a.animKeys.empty())
            continue;
        const auto index = static_cast<std::int64_t>(i);
        json s{{"index", index},
               {"id", ids.debugUID(index)},
               {"tool", ToolInfo::caseName(a.tool)},
               {"keyCount", a.animKeys.size()},
               {"keys", debugAnimKeys(view, index, brief)}};
        if (!a.text.isEmpty()) {
            // Counted and cut in whole code points, so a character stored as a surrogate pair is
            // never split. A text of 13 code points is shown as its first 12 and an ellipsis, with
            // textTruncated set.
            const QList<uint> chars = a.text.toUcs4();
            if (chars.size() <= textLimit) {
                s["text"] = a.text.toStdString();
            } else {
                s["text"] = QString::fromUcs4(reinterpret_cast<const char32_t *>(chars.constData()),
                                              textLimit)
                                .toStdString() +
                            "\xE2\x80\xA6";
                s["textTruncated"] = true;
            }
        }
        if (a.animLoop)
            s["loop"] = {{"period", a.animLoop->period},
                         {"count", a.animLoop->count},
                         {"alternate", a.animLoop->alternate},
                         {"delay", a.animLoop->delay}};
        out.push_back(std::move(s));
    }
    return out;
}

} // namespace pictavo::KeyframeOps
