/*
 * Applies the anchor edits to the single selected annotation and keeps document, undo history and
 * view in step. A command first finds the selected index, then has AnchorPaths work out the
 * change, and only when that succeeds records the undo step and writes the result back through
 * store. The two entries that take an index record no undo step and ask for no redraw, so a caller
 * that wants either does it around them, as toggleAnchorCurve does.
 */
#include "canvas/interaction/paths/AnchorCommands.h"

#include "document/Annotation.h"

#include "canvas/geometry/AnnotationGeometry.h"
#include "canvas/interaction/paths/AnchorPaths.h"
#include "canvas/painters/ShapePainter.h"
#include "canvas/state/CanvasDocument.h"
#include "document/transform/AnnotationTransform.h"

#include <cmath>

namespace pictavo {

std::optional<std::size_t> AnchorCommands::selected() const {
    const auto &sel = doc_.selection();
    if (sel.size() != 1)
        return std::nullopt;
    // The selected index is signed and may no longer fit the list, so both ends are checked before
    // it is used.
    const std::int64_t i = *sel.begin();
    if (i < 0 || std::size_t(i) >= doc_.annotations().size())
        return std::nullopt;
    return std::size_t(i);
}

void AnchorCommands::store(std::size_t index, Annotation a) {
    doc_.replaceAnnotation(index, std::move(a));
}

void AnchorCommands::clearSelectedAnchor() {
    if (!doc_.selectedAnchor)
        return;
    doc_.selectedAnchor.reset();
    if (redraw_)
        redraw_();
}

// The selection itself is the same, but the annotation behind it changed, so listeners are told as
// well. Either callback may be unset.
void AnchorCommands::finish() {
    if (redraw_)
        redraw_();
    if (doc_.onSelectionChanged)
        doc_.onSelectionChanged();
}

bool AnchorCommands::replaceSelected(
    const std::function<std::optional<Annotation>(const Annotation &)> &convert) {
    const auto i = selected();
    if (!i)
        return false;
    auto converted = convert(doc_.annotations()[*i]);
    if (!converted)
        return false;
    // Recorded before the store, while the document still holds the old annotation.
    doc_.recordUndo();
    store(*i, std::move(*converted));
    finish();
    return true;
}

bool AnchorCommands::convertToAnchors() {
    return replaceSelected(AnchorPaths::convertShapeToAnchors);
}

bool AnchorCommands::textToPath() {
    return replaceSelected(AnchorPaths::convertTextToVectorShape);
}

bool AnchorCommands::editSelected(const std::function<bool(Annotation &)> &edit) {
    const auto i = selected();
    if (!i)
        return false;
    Annotation a = doc_.annotations()[*i];
    if (!edit(a))
        return false;
    doc_.recordUndo();
    store(*i, std::move(a));
    // The selected anchor is a flat number, and an insertion or deletion shifts those: with anchor
    // 3 selected, a new anchor at 1 would turn it into 4.
    clearSelectedAnchor();
    finish();
    return true;
}

bool AnchorCommands::addAnchor(QPointF world, bool curved) {
    // insertAnchor does not check for non-finite input itself, so it is stopped here.
    if (!std::isfinite(world.x()) || !std::isfinite(world.y()))
        return false;
    return editSelected([&](Annotation &a) {
        return AnchorPaths::insertAnchor(a, AnnotationGeometry::localPoint(world, a), curved);
    });
}

bool AnchorCommands::toggleAnchorCurve() {
    const auto i = selected();
    if (!i || !doc_.selectedAnchor || *doc_.selectedAnchor < 0)
        return false;
    const Annotation &a = doc_.annotations()[*i];
    const auto map = ShapePainter::customAnchorMap(a);
    const std::size_t flat = std::size_t(*doc_.selectedAnchor);
    if (!AnchorPaths::hasCustomAnchors(a) || flat >= map.size())
        return false;
    // A tangent component above 0.001 counts as a curve; anything smaller is a corner.
    const QPointF t = AnchorPaths::anchorTangent(a, map[flat]);
    const bool curved = std::abs(t.x()) > 0.001 || std::abs(t.y()) > 0.001;
    // The checks above have settled that the anchor exists. Flat numbers do not move here, so the
    // anchor stays selected.
    doc_.recordUndo();
    setAnchorTangentFlat(*i, flat, curved ? QPointF() : AnchorPaths::autoTangentAt(a, flat));
    if (redraw_)
        redraw_();
    return true;
}

bool AnchorCommands::deleteAnchor() {
    if (!doc_.selectedAnchor || *doc_.selectedAnchor < 0)
        return false;
    const std::size_t flat = std::size_t(*doc_.selectedAnchor);
    return editSelected([flat](Annotation &a) {
        return AnchorPaths::hasCustomAnchors(a) && AnchorPaths::deleteAnchor(a, flat);
    });
}

bool AnchorCommands::clearAnchors() {
    return editSelected([](Annotation &a) {
        // All lists go together, because hasCustomAnchors accepts either kind of anchor storage.
        a.shapeAnchors.clear();
        a.shapeTangents.clear();
        a.vectorSubpaths.clear();
        return true;
    });
}

bool AnchorCommands::setAnchorTangentFlat(std::size_t index, std::size_t flat, QPointF tangent) {
    if (index >= doc_.annotations().size() || !std::isfinite(tangent.x()) ||
        !std::isfinite(tangent.y()))
        return false;
    Annotation a = doc_.annotations()[index];
    if (!AnchorPaths::setAnchorTangentFlat(a, flat, tangent))
        return false;
    store(index, std::move(a));
    return true;
}

// Setting a tangent leaves the box alone, so it can be brought up to date here afterwards.
void AnchorCommands::resyncShapeBBoxAt(std::size_t index) {
    if (index >= doc_.annotations().size())
        return;
    Annotation a = doc_.annotations()[index];
    AnnotationTransform::resyncShapeBBox(a);
    store(index, std::move(a));
}

} // namespace pictavo
