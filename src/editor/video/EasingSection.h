#pragma once

#include "document/Annotation.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace pictavo {

class AnnotationInspector;
class CanvasDocument;
class CanvasView;

// The inspector's easing section in video mode: the key strip, the segment's label and ease
// name, the ease control, the curve and the scope. It edits the segment that begins at one
// keyframe of one annotation; with the scope set to every segment an ease choice reaches them
// all.
class EasingSection {
public:
    using KeyRef = std::pair<std::int64_t, std::int64_t>; // annotation index, key index

    struct Plan {
        bool shown = false;
        std::int64_t target = -1; // annotation index, −1 for none
        std::int64_t segment = 0;
        std::vector<double> times;
        // "true|3|4": whether shown, the target and the key count; a change reflows the rows.
        QString layoutKey() const;
    };

    // The annotation is the timeline's selected key's, else the single selected one; the
    // section shows with two keys or more; the segment follows the timeline's key and is held
    // to 0 … count − 2.
    static Plan plan(bool videoMode, const std::vector<Annotation> &list,
                     const std::set<std::int64_t> &selection, std::optional<KeyRef> timelineKey,
                     std::int64_t segment);
    // The curve of the segment at `key`: its own points, else its preset's (linear for indices
    // that name no keyframe).
    static std::vector<double> currentCurve(const CanvasDocument &doc, std::int64_t index,
                                            std::int64_t key);
    // The Japanese source text naming an ease code 0 … 3, "カスタム" for anything else.
    static const char *easeLabelSource(int code);

    // Shows the plan in the inspector's rows and keeps the inspector's easing target; reflows
    // the object panel when the layout key differs from `lastLayoutKey` (which it updates).
    static void show(AnnotationInspector &in, const CanvasDocument &doc, const Plan &plan,
                     QString &lastLayoutKey);
    // The ease control picked `segment` (0 … 3): the target segment takes that ease, and with
    // the every-segment scope every other segment too, each its own undo step; the section shows
    // the preset. The canvas is left to the caller (VideoMode::editEasing). False when nothing
    // was changed (no target, or no preset picked).
    static bool easeChosen(AnnotationInspector &in, CanvasView &canvas, int segment);
};

} // namespace pictavo
