/*
 * Changes the corner shape and radius of chosen annotations, one corner or all four at a time.
 * setLiveCornerStyle filters the asked indices with takesCornerStyles, records undo, replaces each
 * target with an edited copy, and last asks for a redraw and calls the listeners that are set.
 */
#include "canvas/setters/CornerStyleSetter.h"

#include "canvas/setters/SelectionStyle.h"
#include "canvas/state/CanvasDocument.h"
#include "document/presets/NextAnnotationStyle.h"

#include <algorithm>

namespace pictavo::CornerStyleSetter {

bool takesCornerStyles(Tool tool) {
    return tool == Tool::rect || tool == Tool::highlight || tool == Tool::counter ||
           tool == Tool::text || tool == Tool::callout || tool == Tool::spotlight ||
           tool == Tool::magnifier;
}

void setLiveCornerStyle(SelectionStyle &s, std::int64_t corner, std::int64_t style, double radius,
                        const std::optional<std::vector<std::int64_t>> &indices) {
    if (SelectionStyle::rejects({radius}))
        return;
    CanvasDocument &doc = s.document();
    const std::vector<std::int64_t> asked =
        indices ? *indices
                : std::vector<std::int64_t>(doc.selection().begin(), doc.selection().end());
    std::vector<std::size_t> targets;
    // Asked {2, 2, -1} yields the single target 2, if its tool takes corners: repeats, negative
    // and past-the-end indices are dropped here, so the loop below indexes without checks.
    for (std::int64_t i : asked)
        if (i >= 0 && std::size_t(i) < doc.annotations().size() &&
            takesCornerStyles(doc.annotations()[std::size_t(i)].tool) &&
            std::find(targets.begin(), targets.end(), std::size_t(i)) == targets.end())
            targets.push_back(std::size_t(i));
    if (targets.empty())
        return;
    doc.recordUndo();
    const bool allCorners = corner < 0;
    const int first = allCorners ? 0 : int(std::min<std::int64_t>(corner, 3));
    const int last = allCorners ? 3 : first;
    for (std::size_t at : targets) {
        Annotation a = doc.annotations()[at];
        std::vector<std::int64_t> styles =
            a.cornerStyles.size() == 4 ? a.cornerStyles : std::vector<std::int64_t>(4, 1);
        // A list of any other length is replaced by four copies of the uniform radius. With
        // cornerRadius 4 and an empty list, corner 2 and radius 8 give {4, 4, 8, 4}, and
        // cornerRadius stays 4.
        std::vector<double> radii =
            a.cornerRadii.size() == 4 ? a.cornerRadii : std::vector<double>(4, a.cornerRadius);
        for (int c = first; c <= last; ++c) {
            // A text's box keeps its own corner look; only its radii follow.
            if (style >= 0 && a.tool != Tool::text)
                styles[std::size_t(c)] = std::min<std::int64_t>(style, 3);
            if (radius >= 0)
                radii[std::size_t(c)] = radius;
        }
        a.cornerStyles = std::move(styles);
        a.cornerRadii = std::move(radii);
        if (allCorners && radius >= 0)
            a.cornerRadius = radius;
        doc.replaceAnnotation(at, std::move(a));
    }
    // Explicit indices reach this too: edited while nothing is selected, they also set the next
    // annotation's radius.
    if (doc.selection().empty() && allCorners && radius >= 0)
        s.style().styleCornerRadius = radius;
    s.requestRedisplay();
    if (s.onStyleLiveUpdate)
        s.onStyleLiveUpdate();
    if (doc.onSelectionChanged)
        doc.onSelectionChanged();
}

} // namespace pictavo::CornerStyleSetter
