#include "canvas/interaction/TimelineEditsShownAt.h"

#include "canvas/render/CanvasRenderer.h"
#include "document/Annotation.h"

namespace pictavo::TimelineEdits {

namespace {

// Draws or hides other annotations (or parts of them) whether it shows at t or not.
bool reachesOthers(const Annotation &a) {
    return a.maskUID != 0 || a.clipMaskUID != 0 || a.knockout;
}

// The annotation as the canvas draws it at t, without the fields that only place it in time.
Annotation drawnLook(const Annotation &a, std::optional<double> t, bool asStored) {
    Annotation look = t && !asStored ? a.animated(*t) : a;
    if (t)
        look.opacity *= a.fadeFactor(*t);
    look.animTIn = 0;
    look.animTOut = 0;
    look.animKeys.clear();
    look.animFadeIn = 0;
    look.animFadeOut = 0;
    // A video object's frame comes from the frames the playback hands the canvas, not from
    // its source range.
    look.videoSrcIn = 0;
    look.videoSrcOut = 0;
    return look;
}

template <class Before, class After, class Unchanged>
bool sameCanvas(const Before &before, const After &after, Unchanged unchanged,
                std::optional<double> t, const std::set<std::int64_t> &selection,
                std::optional<std::int64_t> drawnAsStored) {
    if (before.size() != after.size())
        return false;
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (unchanged(i))
            continue;
        const Annotation &was = before[i];
        const Annotation &now = after[i];
        if (reachesOthers(was) || reachesOthers(now)) {
            if (!(was == now))
                return false;
            continue;
        }
        const auto index = std::int64_t(i);
        if (!sameLookAt(was, now, t, selection.count(index) > 0, drawnAsStored == index))
            return false;
    }
    return true;
}

} // namespace

bool sameLookAt(const Annotation &before, const Annotation &after, std::optional<double> t,
                bool selected, bool asStored) {
    const bool shownBefore = CanvasRenderer::visibleAt(before, t);
    if (shownBefore != CanvasRenderer::visibleAt(after, t))
        return false;
    if (!shownBefore && !selected)
        return true;
    if (before == after)
        return true;
    return drawnLook(before, t, asStored) == drawnLook(after, t, asStored);
}

bool sameCanvasAt(const SharedAnnotations &before, const SharedAnnotations &after,
                  std::optional<double> t, const std::set<std::int64_t> &selection,
                  std::optional<std::int64_t> drawnAsStored) {
    const auto unchanged = [&](std::size_t i) { return before.entries()[i] == after.entries()[i]; };
    return sameCanvas(before, after, unchanged, t, selection, drawnAsStored);
}

bool sameCanvasAt(const SharedAnnotations &before, const std::vector<Annotation> &after,
                  std::optional<double> t, const std::set<std::int64_t> &selection,
                  std::optional<std::int64_t> drawnAsStored) {
    return sameCanvas(
        before, after, [](std::size_t) { return false; }, t, selection, drawnAsStored);
}

} // namespace pictavo::TimelineEdits
