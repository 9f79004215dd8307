/*
 * Links annotations to masks by number and removes those links again. Creating a mask works on a
 * copy of the annotation list, checks it for cycles and only then writes the changed entries to
 * the document; releasing goes through clearClip one annotation at a time. The two commands record
 * one undo step before their first change and report the selection change after the last;
 * clearClip does neither, so a direct caller has to see to both.
 */
#include "canvas/interaction/ClippingMasks.h"

#include "canvas/state/CanvasDocument.h"

#include <algorithm>
#include <map>
#include <set>

namespace pictavo::ClippingMasks {

std::int64_t nextMaskUID(const std::vector<Annotation> &annotations) {
    std::int64_t largest = 0;
    // Clip numbers are counted too, so a number still named by an annotation is not given out
    // again: mask 3 and clip 5 give 6.
    for (const Annotation &a : annotations)
        largest = std::max({largest, a.maskUID, a.clipMaskUID});
    return largest + 1;
}

void clearClip(CanvasDocument &doc, std::int64_t index) {
    const std::vector<Annotation> &all = doc.annotations();
    if (index < 0 || std::size_t(index) >= all.size() || all[std::size_t(index)].clipMaskUID == 0)
        return;
    // The number is copied first because the replacement below sets it to 0 in the document, and
    // both later searches need the old value.
    const std::int64_t uid = all[std::size_t(index)].clipMaskUID;
    Annotation a = all[std::size_t(index)];
    a.clipMaskUID = 0;
    doc.replaceAnnotation(std::size_t(index), std::move(a));
    const auto stillClipped =
        std::any_of(doc.annotations().begin(), doc.annotations().end(),
                    [uid](const Annotation &x) { return x.clipMaskUID == uid; });
    if (stillClipped)
        return;
    for (std::size_t i = 0; i < doc.annotations().size(); ++i)
        if (doc.annotations()[i].maskUID == uid) {
            Annotation m = doc.annotations()[i];
            m.maskUID = 0;
            doc.replaceAnnotation(i, std::move(m));
        }
}

bool hasClipCycle(const std::vector<Annotation> &annotations) {
    // Mask number -> the mask numbers clipping the annotations that carry it.
    std::map<std::int64_t, std::set<std::int64_t>> next;
    for (const Annotation &a : annotations)
        if (a.maskUID != 0 && a.clipMaskUID != 0)
            next[a.maskUID].insert(a.clipMaskUID);
    // A depth-first walk: visiting marks numbers on the current path, done those fully explored.
    // With 1 to 2 and 2 to 1, the walk from 1 meets 1 again while it is visiting, which is a
    // cycle. If 2 and 3 both lead to 4, the second arrival finds 4 done, which is not.
    enum class Mark { visiting, done };
    std::map<std::int64_t, Mark> marks;
    const auto visit = [&](auto &&self, std::int64_t uid) -> bool {
        if (auto it = marks.find(uid); it != marks.end())
            return it->second == Mark::visiting;
        marks[uid] = Mark::visiting;
        if (auto it = next.find(uid); it != next.end())
            for (std::int64_t v : it->second)
                if (self(self, v))
                    return true;
        marks[uid] = Mark::done;
        return false;
    };
    for (const auto &[uid, targets] : next)
        if (visit(visit, uid))
            return true;
    return false;
}

bool createClippingMask(CanvasDocument &doc) {
    const std::vector<Annotation> &all = doc.annotations();
    std::vector<std::size_t> chosen;
    for (std::int64_t i : doc.selection())
        if (i >= 0 && std::size_t(i) < all.size())
            chosen.push_back(std::size_t(i));
    if (chosen.size() < 2)
        return false;
    // The last chosen index is the topmost annotation as long as the selection iterates in
    // ascending order.
    const std::size_t maskIndex = chosen.back();
    std::vector<Annotation> proposed = all;
    Annotation &mask = proposed[maskIndex];
    if (mask.maskUID == 0)
        mask.maskUID = nextMaskUID(all);
    for (std::size_t i : chosen)
        if (i != maskIndex)
            proposed[i].clipMaskUID = mask.maskUID;
    // Tested before the undo step so that a refusal leaves no trace. If the lower annotation is
    // mask 1 and the upper is mask 2 clipped by 1, clipping the lower by 2 would close the loop 1,
    // 2, 1.
    if (hasClipCycle(proposed))
        return false;
    doc.recordUndo();
    doc.replaceAnnotation(maskIndex, proposed[maskIndex]);
    for (std::size_t i : chosen)
        if (i != maskIndex)
            doc.replaceAnnotation(i, proposed[i]);
    if (doc.onSelectionChanged)
        doc.onSelectionChanged();
    return true;
}

bool releaseClippingMaskSelection(CanvasDocument &doc) {
    std::vector<std::int64_t> clipped;
    for (std::int64_t i : doc.selection())
        if (i >= 0 && std::size_t(i) < doc.annotations().size() &&
            doc.annotations()[std::size_t(i)].clipMaskUID != 0)
            clipped.push_back(i);
    if (clipped.empty())
        return false;
    // The indices collected above stay valid during the loop, since clearClip replaces annotations
    // in place and neither adds nor removes any.
    doc.recordUndo();
    for (std::int64_t i : clipped)
        clearClip(doc, i);
    if (doc.onSelectionChanged)
        doc.onSelectionChanged();
    return true;
}

} // namespace pictavo::ClippingMasks
