/*
 * Turns the document's annotations into timeline rows, one per annotation and in the same order.
 * Timing, state and grouping are copied, while label, colour and kind are derived; the document is
 * only read.
 */
#include "canvas/CanvasTimelineRows.h"

#include "canvas/state/CanvasDocument.h"

#include <algorithm>

namespace pictavo::CanvasTimelineRows {

int videoRowKind(const Annotation &annotation) {
    // A video path outranks the tool: an annotation that has one is kind 0 even if its tool is an
    // arrow.
    if (!annotation.videoObjectPath.isEmpty())
        return 0;
    switch (annotation.tool) {
    case Tool::arrow:
    case Tool::line:
    case Tool::leader:
    case Tool::pencil:
    case Tool::curve:
        return 1;
    case Tool::text:
    case Tool::callout:
        return 2;
    default:
        return 3;
    }
}

std::vector<VideoTimelineRowTuple>
videoTimelineRows(const CanvasDocument &document,
                  const std::function<QString(const Annotation &)> &label) {
    const auto &list = document.annotations();
    const auto &selection = document.selection();
    std::vector<VideoTimelineRowTuple> out;
    out.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Annotation &a = list[i];
        VideoTimelineRowTuple t;
        // The row's index is the annotation's position in the list, which is also what the
        // selection holds.
        t.index = int(i);
        t.tIn = a.animTIn;
        t.tOut = a.animTOut;
        t.keys.reserve(a.animKeys.size());
        for (const AnimKeyframe &k : a.animKeys)
            t.keys.push_back(k.t);
        t.label = label ? label(a) : QString();
        // Clamped so that a component of 1.2 becomes 1.0 and the colour stays within ordinary RGB.
        t.color = QColor::fromRgbF(
            float(std::clamp(a.color.red, 0.0, 1.0)), float(std::clamp(a.color.green, 0.0, 1.0)),
            float(std::clamp(a.color.blue, 0.0, 1.0)), float(std::clamp(a.color.alpha, 0.0, 1.0)));
        t.selected = selection.count(std::int64_t(i)) > 0;
        t.fadeIn = a.animFadeIn;
        t.fadeOut = a.animFadeOut;
        t.rowH = a.timelineRowH;
        t.hidden = a.timelineHidden;
        t.locked = a.locked;
        t.kind = videoRowKind(a);
        t.linkGroup = a.linkGroup;
        out.push_back(std::move(t));
    }
    return out;
}

} // namespace pictavo::CanvasTimelineRows
