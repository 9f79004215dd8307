#pragma once

#include "canvas/state/DocumentCallbacks.h"
#include "document/Annotation.h"
#include "document/ColorAdjustment.h"
#include "document/payload/CanvasFraming.h"
#include "document/payload/CapturedImage.h"
#include "document/payload/EditSnapshot.h"

#include <QRectF>
#include <QString>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <vector>

namespace pictavo {

struct BGLayout;

// The document a canvas shows and edits, without any widget: the capture, the annotations
// (back to front), the card framing, the counter numbering, the selection, the video time the
// document is seen at, and the undo and redo stacks. Setters run the change observers
// (objectShadowRev, video stamping, onEdited, selection notifications) exactly once per write.
// Its callbacks to the editor are the DocumentCallbacks it holds (see there).
class CanvasDocument : public DocumentCallbacks {
public:
    // Undo keeps at most this many snapshots; the memory trim may keep fewer.
    static constexpr std::size_t undoLimit = 100;
    // Distinct heavy payloads (above heavyPayloadBytes each) the undo stack may hold, counted
    // from the newest snapshot; the newest undoKeepNewest snapshots are always kept.
    static constexpr std::uint64_t undoMemoryBudget = 1'500'000'000;
    static constexpr std::int64_t heavyPayloadBytes = 65'536;
    static constexpr std::size_t undoKeepNewest = 10;

    explicit CanvasDocument(CapturedImage image);

    const CapturedImage &image() const { return image_; }
    // The capture's pixels from before the card's background was removed, as a reopened
    // document brings them along (none: the background was never removed).
    void setCardOriginalBasePNG(std::optional<QByteArray> png);

    // --- Annotations
    const std::vector<Annotation> &annotations() const { return annotations_; }
    void setAnnotations(std::vector<Annotation> annotations);
    void replaceAnnotation(std::size_t index, Annotation annotation);
    // A style change's store: as replaceAnnotation, and the annotation's keyframes then follow
    // every parameter that is not animated (as held to the value ranges). One store, one
    // onEdited. When the annotation is refused, the stored one is brought in step instead.
    void replaceAnnotationSyncingKeyframes(std::size_t index, Annotation annotation);
    // Adds one annotation at the top without copying the others.
    void appendAnnotation(Annotation annotation);
    // Takes annotation `index` away without copying the others, which keep their shared
    // entries (an index out of range changes nothing).
    void removeAnnotation(std::size_t index);
    // The annotations as a list that shares its entries: undo snapshots hold it, so each
    // annotation is copied once per change, not once per snapshot.
    SharedAnnotations sharedAnnotations() const;
    // The shared entries of annotations `first` up to `last` alone, as `sharedAnnotations` has
    // them: for a key over a few annotations, without copying the whole list.
    std::vector<SharedAnnotations::Entry> sharedEntries(std::size_t first, std::size_t last) const;
    // Increased by one on every change of the annotations (shadow caches key on it).
    std::int64_t objectShadowRev() const { return objectShadowRev_; }
    // Increased by one on every edit that goes through the document: each change of the
    // annotations and each restored snapshot (which also replaces the framing and the counter
    // numbering). Pictures cached from the document's content key on it.
    std::int64_t editRevision() const { return editRevision_; }

    // --- Framing and counters (plain fields: the framing code writes them and lays out)
    CanvasFraming framing;
    std::optional<QRectF> cachedBalancedRect; // the auto-balance crop, kept by the framing code
    std::vector<std::int64_t> counterStartNumbers{1, 1, 1};
    bool counterPositionOrder = false;

    // The part of the capture the card shows, in document points.
    QRectF effectiveContentRect() const;
    bool hasFraming() const;
    // The framed canvas for the current framing and content rectangle.
    BGLayout layout() const;

    // Numbers every counter within its group (groups 0...2 have start numbers; other groups take
    // the nearest one's but count on their own), in document order or, with
    // counterPositionOrder, by rows of 20 points then x; a fixed counterValue is shown as is
    // and takes no place in the sequence. Records no undo.
    void renumberCounters();

    // --- Selection
    const std::set<std::int64_t> &selection() const { return selection_; }
    void setSelection(std::set<std::int64_t> selection);
    bool cardSelected() const { return cardSelected_; }
    void setCardSelected(bool selected);
    std::set<int> selectedCorners{0, 1, 2, 3};
    std::set<int> selectedCardCorners{0, 1, 2, 3};
    std::optional<std::int64_t> selectedAnchor;
    bool videoBlankChecker = false; // the base is a blank video: the card cannot be selected
    // The rows a timeline lock or hide toggle on `row` applies to.
    std::vector<std::int64_t> timelineToggleTargets(std::int64_t row) const;

    // True while the image below a smart-invert annotation renders: everything drawn into it
    // paints plainly, so the render never recurses. A drawing-time flag, hence mutable: painters
    // see the document as const.
    mutable bool smartInvertBaking = false;

    // --- 3D device mock-ups (canvas settings, not saved with the document)
    bool useSceneKitIPhone = true; // device frames try the model render before the faces
    double lightBrightness = 0;    // light factor 2^x
    double glossiness = 0;         // -1 rougher ... 1 glossier
    double diHeightFactor = 0.108; // the phone display's notch height, of the display width
    QString deviceModelFolder;     // where the models are looked up; empty: the installed folder
    // The display quad and outline hull of the last rendered device, in canvas points; written
    // by the draw pass (hence mutable), read by card mapping and clicks.
    mutable std::optional<std::vector<QPointF>> sceneKitScreenQuad;
    mutable std::optional<std::vector<QPointF>> sceneKitDeviceHull;

    // --- Video time
    std::optional<double> videoTime;          // playhead, seconds; absent outside video mode
    std::optional<std::int64_t> liveEditAnim; // drawn as stored while its keyframes are edited
    double videoDefaultDuration = 2.0;
    // How far an open-ended display window runs when keyframes are placed: the video's length
    // once video mode sets it, unbounded before.
    double keyframeClipDuration = std::numeric_limits<double>::max();
    bool stampingVideo() const { return stampingVideo_; }
    // Set around edits that the control server makes to this document: they get no time window.
    // A flag of the document, not of the process: another canvas's edits meanwhile are a user's.
    bool mcpDrivenChange = false;
    // Set while an inspector gesture (a slider drag, a font preview) coalesces its edits on this
    // document: the gesture recorded one undo step when it began, and style changes record none
    // meanwhile. Another document's changes keep recording theirs.
    bool coalescingEdit = false;
    // The annotation at `index` as shown at the video time; a clear blank one out of range.
    Annotation displayAnnotation(std::int64_t index) const;
    // Gives annotations added after `prevCount` the window videoTime ... + default duration.
    void stampNewVideoAnnotations(std::size_t prevCount);
    // Writes every keyframed annotation's state at the video time into its fields.
    void bakeKeyframedToCurrentTime();

    // --- Undo and redo
    std::vector<EditSnapshot> undoStack; // oldest first
    std::vector<EditSnapshot> redoStack;
    EditSnapshot currentSnapshot() const;
    // Pushes the current state (at most undoLimit remain), trims by memory, empties redo.
    void recordUndo();
    // Restore the newest undo (redo) snapshot, moving the current state onto the other stack;
    // with an empty stack the beyond-stack hook decides. True when a snapshot was restored.
    bool undo();
    bool redo();
    void restore(const EditSnapshot &snapshot);
    // Drops the newest undo snapshot when the document still equals it (a gesture that changed
    // nothing leaves no undo step). True when one was dropped.
    bool discardUndoIfUnchanged();
    // Drops the oldest snapshots once the distinct heavy payloads counted from the newest one
    // exceed `budget`, always keeping the undoKeepNewest newest. A payload shared by several
    // snapshots (the same buffer, or equal bytes) counts once.
    void trimUndoStackByMemory(std::uint64_t budget = undoMemoryBudget);

    // --- Saved state
    // Whether annotations or the screenshot colour changed since the document was last saved.
    bool isDirty() const;
    // Called after the whole document was saved successfully; renders and copies do not.
    void markSaved();

    // --- Callbacks (any may be empty; the editor's are the DocumentCallbacks)
    // Ends an in-canvas text entry (installed by the text editing side); exports and undo call
    // it first so that typed text is part of the state.
    std::function<bool()> commitTextField;

private:
    bool move(std::vector<EditSnapshot> &from, std::vector<EditSnapshot> &to,
              const std::function<bool()> &beyond);
    void annotationsChanged(std::size_t oldCount);
    // Annotation `i` changed: its shared copy is out of date.
    void unshare(std::size_t i);

    CapturedImage image_;
    std::vector<Annotation> annotations_;
    std::int64_t objectShadowRev_ = 0;
    std::int64_t editRevision_ = 0;
    std::set<std::int64_t> selection_;
    bool cardSelected_ = false;
    bool stampingVideo_ = false;
    // Beside annotations_: entries_[i], when set, is a shared copy of annotation i made since
    // its last change; empty entries are copied anew the next time a shared list is made.
    mutable std::vector<SharedAnnotations::Entry> entries_;
    std::vector<Annotation> lastSaved_;
    ColorAdjustment lastSavedImageColor_;
};

// The heavy byte payloads (image, pre-edit image, frame original, smart payload) of the
// snapshots, newest first, and the total of distinct payloads up to each: the measure the undo
// trim uses. Exposed for the trim's tests and the memory report.
std::vector<std::uint64_t> undoHeavyBytesRunningTotals(const std::vector<EditSnapshot> &stack,
                                                       std::int64_t heavyAbove);
// The image, pre-edit image, frame original and smart payloads of `annotations` larger than
// `heavyAbove` bytes, as shallow copies.
std::vector<QByteArray> heavyPayloadsOf(const std::vector<Annotation> &annotations,
                                        std::int64_t heavyAbove);
std::vector<QByteArray> heavyPayloadsOf(const SharedAnnotations &annotations,
                                        std::int64_t heavyAbove);

} // namespace pictavo
