/*
 * Sets vertical text and text paths by one of two routes: if the running edit can be committed to
 * the selection, the change goes through `s.apply`, otherwise through the text model.
 * `debugSetTextPath` builds on the mode setter, then adds curvature, side and points.
 */
#include "canvas/setters/TextAttributeSetters.h"

#include "canvas/interaction/text/TextEditingSession.h"
#include "canvas/interaction/text/TextModel.h"
#include "canvas/interaction/text/TextPaths.h"
#include "canvas/setters/SelectionStyle.h"
#include "document/presets/NextAnnotationStyle.h"

#include <cmath>

namespace pictavo::TextAttributeSetters {

namespace {
// The running text edit becomes the selection when there is one.
bool commitRunningText(SelectionStyle &s) {
    // Without a session this is false, which sends `setVertical` to the model.
    return s.session() && s.session()->commitEditingToSelectionForHiddenAttr();
}
} // namespace

void setVertical(SelectionStyle &s, TextModel &model, bool vertical) {
    if (s.nothingSelected())
        s.style().styleVertical = vertical;
    // The commit has to precede `apply`, which works on the selection it leaves.
    if (commitRunningText(s)) {
        s.apply(true, [=](Annotation &a) {
            if (a.tool == Tool::text)
                a.vertical = vertical;
        });
    } else {
        model.applyTextModel([=](Annotation &a) { a.vertical = vertical; });
    }
}

void setTextPathMode(SelectionStyle &s, TextModel &model, std::int64_t mode) {
    TextEditingSession *session = s.session();
    if (!session)
        return;
    // Both routes need the session's metrics cache, hence the early return.
    const auto change = [session, mode](Annotation &a) {
        TextPaths::applyTextPathModeChange(int(mode), a, session->metricsCache());
    };
    if (commitRunningText(s))
        s.apply(true, change);
    else
        model.applyTextModel(change);
}

void debugSetTextPath(SelectionStyle &s, TextModel &model, std::int64_t mode, double curvature,
                      bool inside, const std::vector<QPointF> &points) {
    if (!std::isfinite(curvature))
        return;
    // Checked before the first change, so one infinite coordinate leaves mode and curvature
    // untouched.
    for (const QPointF &p : points)
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            return;
    setTextPathMode(s, model, mode);
    if (mode == 2)
        model.setTextPathCurvature(curvature);
    model.setTextPathInside(inside);
    if (!points.empty())
        model.applyTextModel([&](Annotation &a) {
            if (a.tool != Tool::text)
                return;
            a.points = points;
            // Tangents from the old points would not fit the new ones.
            a.curveTangents.clear();
        });
}

} // namespace pictavo::TextAttributeSetters
