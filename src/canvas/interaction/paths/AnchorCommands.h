#pragma once

#include <QPointF>
#include <cstddef>
#include <functional>
#include <optional>

namespace pictavo {

class CanvasDocument;
struct Annotation;

// The anchor commands of the context menu and the control server on the single selected
// annotation: Edit Vertices, Convert to Path, adding, curving and deleting one anchor, and
// clearing the anchors. Each acts only with exactly one valid annotation selected, is one undo
// step, and returns whether it changed anything (no undo step when it did not).
class AnchorCommands {
public:
    explicit AnchorCommands(CanvasDocument &doc, std::function<void()> redraw = {})
        : doc_(doc), redraw_(std::move(redraw)) {}

    bool convertToAnchors();
    bool textToPath();
    // An anchor on the segment nearest the canvas point `world` (the right-click point).
    bool addAnchor(QPointF world, bool curved);
    // The selected anchor: a curved one becomes a corner, a corner the automatic curve.
    bool toggleAnchorCurve();
    // Deletes the selected anchor; refused with fewer than four anchors in all.
    bool deleteAnchor();
    // The shape is drawn from its parameters again, in its current box.
    bool clearAnchors();

    // The control server's direct entries on annotation `index`.
    bool setAnchorTangentFlat(std::size_t index, std::size_t flat, QPointF tangent);
    void resyncShapeBBoxAt(std::size_t index);

private:
    // The single selected annotation's index, when there is exactly one and it is in the list.
    std::optional<std::size_t> selected() const;
    // Replaces the selected annotation by its conversion, when there is one, as one undo step.
    bool
    replaceSelected(const std::function<std::optional<Annotation>(const Annotation &)> &convert);
    // Edits a copy of the selected annotation; when `edit` changed it, stores it as one undo
    // step and forgets the selected anchor.
    bool editSelected(const std::function<bool(Annotation &)> &edit);
    void store(std::size_t index, Annotation a);
    void clearSelectedAnchor();
    void finish();

    CanvasDocument &doc_;
    std::function<void()> redraw_;
};

} // namespace pictavo
