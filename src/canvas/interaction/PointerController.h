#pragma once

#include "canvas/interaction/DragMode.h"
#include "canvas/interaction/HitTesting.h"
#include "canvas/interaction/PointerCallbacks.h"
#include "canvas/interaction/handles/HandleStep.h"
#include "canvas/interaction/paths/PathTools.h"
#include "document/Annotation.h"
#include "document/presets/NextAnnotationStyle.h"

#include <QPointF>
#include <QRectF>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace pictavo {

class CanvasDocument;
struct CanvasViewState;

// One pointer event as the canvas sees it: the document point, the point in the view's own
// coordinates (for panning and the card), the modifiers (Ctrl stands for Command, Alt for
// Option) and the click count.
struct PointerEvent {
    QPointF doc;
    QPointF view;
    bool shift = false;
    bool alt = false;
    bool command = false;
    int clickCount = 1;
};

// What crop mode crops: an image object (by index) or the card.
struct CropTarget {
    enum class Kind { object, card };
    Kind kind = Kind::card;
    std::int64_t index = 0; // the object, for Kind::object
    friend bool operator==(const CropTarget &, const CropTarget &) = default;
};

// What a text-tool drag asks of the in-place text editor when it is released.
struct TextEntryRequest {
    QPointF anchor;  // top-left of the dragged box
    double fontSize; // the dragged height, at least 8
    Annotation spec; // the text style of the new text
};

// A corner whose radius is being dragged, with the radius the chrome shows.
struct CornerDrag {
    int corner = 0;
    double radius = 0;
};

// The pointer's look for what lies under it; the widget maps it to the platform's cursors.
enum class HoverCursor { arrow, iBeam, crosshair, openHand, closedHand };

// The canvas's pointer state machine over document points: a press decides the gesture (pan,
// grab of an existing annotation, card or rubber band with the select tool, creation with the
// active tool), each drag step carries it on, the release commits or cleans up. It has no widget:
// the canvas widget, the tests and the control server feed it events.
//
// The controller keeps the entry points, the settings, the callbacks and the state the chrome
// reads; each gesture family is a small class behind it (CreateGesture, MoveGesture,
// RotateGesture, RubberBandGesture, CardGesture, HandleGesture, TextGesture) that arms its own
// drag record (DragMode) on a press and carries it on.
// Its callbacks to the editor are the PointerCallbacks it holds (see there).
class PointerController : public PointerCallbacks {
public:
    PointerController(CanvasDocument &document, CanvasViewState &view);

    // --- Settings the editor changes
    Tool tool = Tool::select;
    Color color = Color::systemRed();
    double strokeWidth = 3;
    NextAnnotationStyle style = NextAnnotationStyle::initial();
    double magnification = 1; // of the enclosing scroll view; 1 without one
    bool spaceHeld = false;
    std::optional<CropTarget> cropMode; // set and cleared by the crop side

    // --- Entry points
    void mouseDown(const PointerEvent &e);
    void mouseDragged(const PointerEvent &e);
    void mouseUp(const PointerEvent &e);

    // --- State the chrome and the widget read
    const std::optional<DragMode> &dragMode() const { return dragMode_; }
    const std::optional<QRectF> &marqueeRect() const { return marqueeRect_; }
    const std::vector<double> &snapV() const { return snapV_; }
    const std::vector<double> &snapH() const { return snapH_; }
    bool panning() const { return panning_; }
    // The corner of the selected shape (liveCornerDrag) or of the card (cardCornerDrag) whose
    // radius a drag is changing.
    const std::optional<CornerDrag> &liveCornerDrag() const { return liveCornerDrag_; }
    const std::optional<CornerDrag> &cardCornerDrag() const { return cardCornerDrag_; }
    // The canvas centre lines the card snapped to during a card move.
    bool showVCenterGuide() const { return showVCenterGuide_; }
    bool showHCenterGuide() const { return showHCenterGuide_; }
    bool moveDragActivated() const { return moveDragActivated_; }
    bool cardDidDrag = false; // the current card gesture has moved (set by the card steps)
    // The view scale: magnification (floored at 0.05) times the layout's content scale.
    double viewScale() const;
    double snapTolerance() const;
    HitTester hitTester() const;
    SilhouetteCache &silhouettes() { return silhouettes_; }

    // The cursor for the pointer resting at document point `p` (no button down): the hands of a
    // space-bar pan, a crosshair while a leader or pen path follows the pointer, an I-beam over
    // the open text editor, a crosshair over a handle (8 screen points) or the rotation knob (9)
    // of the single selection, an open hand over an annotation, then a crosshair for a drawing
    // tool or the arrow for the select tool.
    HoverCursor hoverCursor(QPointF p) const;

    // The annotation `t` would draw next at `p` (see StyleProxy).
    Annotation styleProxy(Tool t, QPointF p) const;
    // The text a new text box starts from: the canvas colour and the text, box, fill, stroke,
    // outline, shadow and halftone defaults; every other field fixed (empty text, size 24).
    Annotation defaultTextSpec() const;

    // --- Callbacks (any may be empty)
    std::function<void()> onRedraw;
    std::function<void(const QPointF &viewDelta)> panBy; // scrolls the enclosing view
    // The frame of the plain text being typed in place (document points), while one is open
    // (installed by the in-place text editor; a callout's text entry has none).
    std::function<std::optional<QRectF>()> editingChromeRect;
    // Whether a leader or pen path is being built, so that the pointer drives its preview.
    std::function<bool()> buildingPath;
    // Work of other sides of the canvas; while one is empty its gesture does nothing.
    std::function<bool(std::size_t index)> beginTextEditing; // double click on text/callout
    std::function<void(const TextEntryRequest &)> beginTextEntry;
    std::function<void(std::size_t index)> beginCalloutTextEntry;
    std::function<void(QPointF at)> placeObject;
    std::function<std::optional<double>()> objectImageAspect; // width over height of the object
    std::function<Annotation(const Annotation &, int handle, QPointF point)> applyHandle;
    std::function<QPointF(const Annotation &, int handle)> handleAnchor;
    std::function<void(const std::map<std::int64_t, Annotation> &, const QRectF &start, int corner,
                       QPointF cursor)>
        applyGroupResize;
    std::function<void(const DragMode &, const PointerEvent &)> cardDragStep;
    std::function<void(const PointerEvent &)> leaderPress, penPress;
    // The crop drag a press on a crop handle starts; none when no handle was taken.
    std::function<std::optional<drag::Crop>(const PointerEvent &)> startCropDrag;
    std::function<void()> exitCropMode;
    // Gives every counter of the group of the counter at `index` that counter's look.
    std::function<void(std::size_t index)> syncCounterGroupStyle;

    // --- Handles, leader and pen, tool changes
    // Makes `next` the tool: commits an open text entry, finishes a leader being built, drops
    // pen points when leaving the pen, and leaves crop mode.
    void setTool(Tool next);
    PathTools &paths() { return paths_; }
    const PathTools &paths() const { return paths_; }
    // The pointer resting at `p` (no button down) moves the leader's and the pen's rubber band;
    // true when one moved.
    bool hoverPath(QPointF p) { return paths_.hover(p); }
    // The in-place text editor's box handles: the handle near a document point (at the given
    // view scale), the text as drawn, and the resize the drag asks of the editor.
    std::function<std::optional<int>(QPointF p, double viewScale)> editingHandleHit;
    std::function<std::optional<Annotation>()> editingDraft;
    std::function<void(const HandleStep::EditorResize &)> resizeEditor;
    const std::optional<int> &editHandleIndex() const { return editHandleIndex_; }

private:
    friend class CreateGesture;
    friend class MoveGesture;
    friend class RotateGesture;
    friend class RubberBandGesture;
    friend class CardGesture;
    friend class HandleGesture;
    friend class TextGesture;

    bool grabExisting(const PointerEvent &e);
    void handleSelectMouseDown(const PointerEvent &e);
    void arm(DragMode::Gesture gesture) { dragMode_ = DragMode{std::move(gesture)}; }
    // The selected annotations inside the list as they are now, for a drag to start from.
    drag::Originals selectedOriginals(bool skipLocked) const;
    void writeOriginals(const drag::Originals &changed);
    // After a drag of an annotation with keyframes while a video is edited: the change becomes a
    // keyframe at the current time (a looping motion follows the drag as a whole).
    void keyLiveEdit();
    void redraw();

    CanvasDocument &doc_;
    CanvasViewState &view_;
    mutable SilhouetteCache silhouettes_; // a cache: filled by const hit queries
    std::optional<DragMode> dragMode_;
    QPointF dragStartPoint_;
    bool moveDragActivated_ = false;
    std::optional<QRectF> marqueeRect_;
    std::vector<double> snapV_, snapH_;
    bool panning_ = false;
    std::optional<CornerDrag> liveCornerDrag_, cardCornerDrag_;
    bool showVCenterGuide_ = false, showHCenterGuide_ = false;
    QPointF panAnchor_;
    std::optional<double> objectDragAspect_;

    // Handles, leader and pen
    void installHandleSteps();
    bool pressEditHandle(const PointerEvent &e);
    PathTools paths_{doc_, view_, *this};
    std::optional<int> editHandleIndex_;
    std::optional<Annotation> editHandleOriginal_;
};

} // namespace pictavo
