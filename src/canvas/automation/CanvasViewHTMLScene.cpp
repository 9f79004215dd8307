// The CanvasView facade's HTML scene members, forwarding to the automation operations (defined
// here because the automation layer sits above the facade).
#include "canvas/CanvasView.h"
#include "canvas/automation/HTMLSceneApply.h"
#include "canvas/automation/NativeToHTML.h"
#include "canvas/automation/SceneStateHash.h"

namespace pictavo {

// Hands over the view itself, whereas the two conversions below pass just the annotation list.
CanvasView::SceneApplyResult CanvasView::debugApplyHTMLScene(
    const nlohmann::json &scene, QPointF contentOrigin, double scaleFactor, double tIn, double tOut,
    std::optional<std::int64_t> replacing, const QString &originHTML, bool grouped,
    bool recordingUndo, std::optional<std::int64_t> insertBelow) {
    return HTMLSceneApply::debugApplyHTMLScene(*this, scene, contentOrigin, scaleFactor, tIn, tOut,
                                               replacing, originHTML, grouped, recordingUndo,
                                               insertBelow);
}

// The member indices refer to the document's current list, passed here as a read-only view of it,
// so they must be taken from the same state of the document.
nlohmann::json CanvasView::nativeToHTML(const std::vector<std::int64_t> &members,
                                        std::int64_t groupID) const {
    return NativeToHTML::nativeToHTML(document_.annotations(), members, groupID);
}

nlohmann::json CanvasView::debugNativeToHTML(std::int64_t index) const {
    return NativeToHTML::debugNativeToHTML(document_.annotations(), index);
}

// Only the text is passed on; no state of this view enters the answer.
std::optional<std::vector<double>> CanvasView::easeCP(const QString &css) {
    return SceneStateHash::easeCP(css);
}

// Hashes the list it is given rather than the document's own, so a caller can compare a list that
// is not on the canvas.
std::string CanvasView::sceneStateHash(const std::vector<Annotation> &annotations) {
    return SceneStateHash::sceneStateHash(annotations);
}

// Takes its list from the caller in the same way as sceneStateHash.
std::string CanvasView::fullStateHash(const std::vector<Annotation> &annotations) {
    return SceneStateHash::fullStateHash(annotations);
}

} // namespace pictavo
