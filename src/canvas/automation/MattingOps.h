#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace pictavo {

class CanvasView;
class ObjectIds;

// The background operations of the control interface on image objects and on the card: a
// cut-out job that answers later, the restore that also cancels it, the upscale and the card's
// quick background removal.
namespace MattingOps {

using Completion = std::function<void(nlohmann::json)>;

// Cuts the image object at `index` out of its background with `model` ("vision": the built-in
// mask) on a worker, or with `enabled` false restores it. `completion` is called exactly once
// on the main thread: refusals at once; else with the result, the time-out after
// `timeoutSeconds`, or "matting_target_changed" when the object, its pixels or the document
// (`isCurrent`) changed, or a restore cancelled the job meanwhile. The result is applied as one
// undo step and gives the object's index then.
void applyMattingObjectAsync(CanvasView &view, ObjectIds &ids, std::int64_t index,
                             const std::string &model, bool enabled, bool invert,
                             double timeoutSeconds, std::function<bool()> isCurrent,
                             Completion completion);

// Puts the object's original pixels back (one undo step) and cancels its pending cut-out. True
// when it restored or cancelled something.
bool debugRestoreObjectBg(CanvasView &view, ObjectIds &ids, std::int64_t index);
// Replaces the object's pixels by an upscaled copy (no undo step). The factor is clamped to
// 1 … 8; false for a bad index, no image, a side that would pass 16384 pixels or a failure.
// Runs on the calling thread.
bool debugUpscaleObject(CanvasView &view, std::int64_t index, double scale);
// Removes the card's background with the built-in mask and hands the new capture to the
// editor; false for a blank canvas, no subject, or a result that cannot be encoded.
bool debugRemoveBackgroundCard(CanvasView &view);

} // namespace MattingOps
} // namespace pictavo
