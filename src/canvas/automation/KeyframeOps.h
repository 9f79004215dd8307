#pragma once

#include "document/AnimKeyframe.h"
#include "document/AnimLoopSpec.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pictavo {

class CanvasView;
class ObjectIds;
struct Annotation;

// The keyframe operations the control server's keyframe commands reach: placing keys on one
// annotation by index, checking a request before anything changes, reading animated values,
// the loop and its warning, and keyframes as reply dictionaries. Errors are English texts (none
// means success); setters record undo through the document and store the annotation back as
// a whole.
namespace KeyframeOps {

// Keys with their values in the order the client gave them.
using KeyValues = std::vector<std::pair<std::string, double>>;

// Keys closer than this to a keyframe's time name that keyframe.
inline constexpr double keyMatchTolerance = 0.03;

// "cx", "cy", "opacity", "pitchDeg", "rotationDeg", "scale", "yawDeg" (ascending).
const std::vector<std::string> &keyframeFieldKeys();
bool isKeyframeFieldKey(const std::string &key);
// One of the 32 animatable parameters of an annotation.
bool isAnimParamKey(const std::string &key);
// Whether `key` may be keyed at all (a field key or a parameter key).
bool isKeyableKey(const std::string &key);
// "cx, cy, ..., yawDeg + slider params: lineWidth, fontSize, ...", the list of keyable keys
// the error texts show.
const std::string &validKeysList();

// The keyframe at `t` (nearest, strictly within keyMatchTolerance; the earlier of equals).
std::optional<std::size_t> keyIndexAt(const Annotation &a, double t);

// None when `t` lies in the annotation's display window (with 0.001 s slack), else the text
// saying it does not; "bad index" outside the list.
std::optional<std::string> debugKeyframeGuard(const CanvasView &view, std::int64_t index, double t);
// The guard, then every key must be keyable (the first other key is named). Changes nothing.
std::optional<std::string> debugValidateParamKeyframe(const CanvasView &view, std::int64_t index,
                                                      double t, const KeyValues &values);
// Writes the values into the keyframe at `t` (made from the annotation's resting state when
// there is none). Field keys are clamped as stored; a parameter key also sets the annotation's
// own value and marks the parameter animated. One undo step when `recordingUndo`.
std::optional<std::string> debugSetParamKeyframes(CanvasView &view, std::int64_t index, double t,
                                                  const KeyValues &values, bool recordingUndo);
// Moves the centre of the keyframe at `t` (made when there is none); one undo step.
std::optional<std::string> debugSetKeyframe(CanvasView &view, std::int64_t index, double t,
                                            std::optional<double> cx, std::optional<double> cy);
// The value of `key` at `t` as the animation shows it; none for a bad index or an unknown key.
std::optional<double> debugAnimParam(const CanvasView &view, std::int64_t index, double t,
                                     const std::string &key);
// Sets the loop (none clears it); one undo step.
std::optional<std::string> debugSetAnimLoop(CanvasView &view, std::int64_t index,
                                            const std::optional<AnimLoopSpec> &loop);
// The warning about keyframes that the loop never reaches, or none.
std::optional<std::string> debugLoopPeriodWarning(const CanvasView &view, std::int64_t index);

// Every field of the keyframe (angles in degrees).
nlohmann::json keyframeDict(const AnimKeyframe &k);
// "t", "ease" ("easeCP") and only what differs from `base` (the resting keyframe at k.t).
nlohmann::json keyframeBriefDict(const AnimKeyframe &k, const AnimKeyframe &base);
// The annotation's keyframes in stored order, full or brief; empty for a bad index.
nlohmann::json debugAnimKeys(const CanvasView &view, std::int64_t index, bool brief);
// One summary per annotation that has keyframes, in list order.
nlohmann::json debugAllAnimKeys(CanvasView &view, ObjectIds &ids, bool brief);

} // namespace KeyframeOps
} // namespace pictavo
