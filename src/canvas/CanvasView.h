#pragma once

#include "canvas/ViewCallbacks.h"
#include "canvas/WorkspaceSizer.h"
#include "canvas/card/AutoBalance.h"
#include "canvas/interaction/Alignment.h"
#include "canvas/interaction/CanvasDrop.h"
#include "canvas/interaction/ContextMenuModel.h"
#include "canvas/interaction/KeyDecision.h"
#include "canvas/interaction/ObjectFraming.h"
#include "canvas/interaction/ObjectInsertion.h"
#include "canvas/interaction/PointerController.h"
#include "canvas/interaction/SelectionQueries.h"
#include "canvas/interaction/VideoObjectInsertion.h"
#include "canvas/layout/BackgroundSettings.h"
#include "canvas/layout/CardPlacement.h"
#include "canvas/layout/CardSetters.h"
#include "canvas/painters/PainterSet.h"
#include "canvas/render/CanvasRenderer.h"
#include "canvas/render/EditBackdrop.h"
#include "canvas/render/TypedTextBackdrop.h"
#include "canvas/state/CanvasDocument.h"
#include "canvas/state/CanvasViewState.h"
#include "canvas/state/LinkedInstances.h"
#include "document/payload/EditablePayload.h"

#include <QPointer>
#include <QTransform>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace pictavo {

// The editor's canvas widget: a facade over the document state, the renderer and the workspace
// sizing. It draws through the same renderer as the exports, into an image of its own device
// pixels, so what the widget shows and what an export writes agree.
class FrameBlit;
class HandleChromeView;
class InCanvasTextEditor;
class SelectionStyle;
struct LineStyle;
struct SceneApplyResult;
struct ShapeStyle;

// Its callbacks to the editor are the ViewCallbacks it holds (see there); its document, pointer
// and drops hold theirs.
class CanvasView : public QWidget, public ViewCallbacks {
public:
    explicit CanvasView(CapturedImage image, QWidget *parent = nullptr);
    ~CanvasView() override;

    CanvasDocument &document() { return document_; }
    const CanvasDocument &document() const { return document_; }
    CanvasViewState &viewState() { return view_; }
    PainterSet &painters() { return painters_; }
    WorkspaceSizer &sizer() { return sizer_; }
    PointerController &pointer() { return pointer_; }
    const PointerController &pointer() const { return pointer_; }
    HandleChromeView *chrome() const;
    // The pointer moved to `widgetPoint` without a button: the cursor shows what a click would
    // do, and a leader or pen path being built follows. The window calls it while the canvas
    // lacks the focus.
    void pointerMoved(QPointF widgetPoint);
    // Linked image objects follow their source files, and video objects their movies' projects
    // (see LinkedInstances); a change redraws and reports a live style update.
    void refreshLinkedInstances();
    // How video objects read their movies' projects; the editor installs it.
    LinkedInstances::LinkedVideo linkedVideo;
    // In-canvas text editing: the editors, their rules and the text setters.
    InCanvasTextEditor &textEditor() { return *text_; }
    // Style changes of the selection or of the next annotation; the setters take it.
    SelectionStyle &styles() { return *styles_; }
    AutoBalance &autoBalance() { return autoBalance_; }
    // The card's cached pictures as the widget draws them.
    CardImages &cardImages() { return caches_.cardImages; }
    // The image objects' decoded pictures as the widget draws them.
    AnnoImageCache &objectPictures() { return caches_.annoImages; }
    // Pasting, image and stamp objects, and what is dropped onto the canvas.
    ObjectInsertion &insertion() { return *insertion_; }
    CanvasDrop &drops() { return *drop_; }

    // The canvas's paste: the desktop clipboard's image or the copied annotations, as one undo
    // step. True when something was inserted.
    bool pasteAnnotations();
    // The centre of the part of the document in sight, in document points.
    QPointF visibleImageCenter() const;

    // A point of this widget in document points, and the mouse's current one.
    QPointF imagePoint(QPointF widgetPoint) const;
    QPointF mouseImagePoint() const;

    // The platform cursor for the pointer's hover look.
    static Qt::CursorShape cursorShape(HoverCursor cursor);

    // Sizes the widget to the framed canvas plus its workspace margins.
    void applyWorkspaceFrame();

    // The flattened canvas at the capture's density (see FlattenedRender).
    std::optional<QImage> exportRep();
    std::optional<QImage> renderFlattenedImage(double pxScale) const;
    // The whole canvas (background, card, annotations) over `frame` as the video base at video
    // time `time`, at the frame's pixel density: the canvas's width in points maps to the frame's
    // width in pixels, at least 2 x 2 pixels. The canvas shows the same time and frame
    // afterwards. None when the bitmap cannot be made.
    std::optional<QImage> renderVideoFrame(double time, const QImage &frame);
    // GPU playback of movie objects (CanvasViewGPUPass.cpp). It hands over the clips it shows
    // itself and the first index its overlays draw: the canvas leaves those clips and everything
    // from the split up out of its own drawing, and the overlays ask for their slices (in this
    // widget's points; the top one also gets the editing decorations). Handed back (no clips,
    // no split) the canvas draws everything again. An object's frame is where it shows now.
    void setGPUPlayback(const std::vector<int> &clipIndices, std::optional<int> frontSplit);
    void drawGPUSegmentPass(QPainter &p, int from, int to, bool isTop, const QRect &dirty);
    QRect gpuHostFrame(int index) const;

    // --- Video objects and the video frame (see CanvasViewVideo.cpp)
    // The movie at `path` as a video object centred on a document point (see
    // VideoObjectInsertion): one undo step; an unreadable movie shows a toast and adds nothing.
    void addVideoObject(const std::filesystem::path &path, QPointF atImagePoint);
    // Points video object `index` at another movie; false when nothing was replaced.
    bool debugReplaceVideoObjectSource(std::int64_t index, const std::filesystem::path &path);
    // Whether some annotation is a video object.
    bool hasVideoObjects() const;
    VideoObjectInsertion &videoObjects() { return *videoObjects_; }
    // A delivered base-video frame cut to the video crop (viewState().videoCropRect, in units of
    // videoFullFrameSize, scaled to the frame's pixels); the frame itself without a crop or when
    // the crop lies outside it.
    QImage cropVideoFrame(const QImage &frame) const;
    static QImage cropVideoFrame(const QImage &frame, const std::optional<QRectF> &crop,
                                 QSizeF fullFrameSize);
    // Drops the automatic balance's cached result when the video time entered another 0.2 s of
    // video, so that the balance follows the footage at most five times a second.
    void invalidateBalanceForFrame();
    // The canvas, or only the selected annotations, as an SVG file (see SvgExport).
    std::optional<QByteArray> exportSVG(bool selectionOnly);

    // The editable record of the document as it is now (see EditablePayloadBuilder).
    EditablePayload editablePayload() const;
    // Shows a saved document: its framing brought into range (files of older versions converted),
    // its annotations and counters, an empty selection. The base image, point size, draft and
    // blank flags are the opener's business. Records no undo and leaves the saved markers alone.
    void restore(const EditablePayload &payload);

    // Set by the inspector while it refreshes its controls for a multiple selection.
    std::optional<Annotation> inspectorRepresentativeOverride;
    // What the inspector shows and acts on (see SelectionQueries).
    SelectionQueries queries() const {
        return SelectionQueries(document_.annotations(), document_.selection(),
                                inspectorRepresentativeOverride);
    }
    // The annotation `tool` would draw next at `point` (see StyleProxy).
    Annotation styleProxy(Tool tool, QPointF point) const {
        return pointer_.styleProxy(tool, point);
    }
    // Style presets onto the selection or the next annotation's style (see StylePresetApply).
    Annotation currentAnnoStyle(Tool tool) const;
    void applyShapeStyle(const ShapeStyle &style);
    void applyLineStyle(const LineStyle &style);
    void applyAnnoPreset(const Annotation &preset, Tool tool);
    // The preset on the annotation at `index` alone (nothing for an index outside the list);
    // the selection is the same afterwards.
    void applyAnnoPreset(const Annotation &preset, std::int64_t index);

    // Aligns or distributes the selection (see Alignment) and redraws when something moved;
    // the number of annotations moved.
    std::int64_t align(Alignment::Mode mode, std::optional<QRectF> referenceRect = std::nullopt);

    // --- The document as a whole (CanvasViewDocumentAccess.cpp). None records an undo step:
    // a caller that wants one records it first.
    // Replaces every annotation and leaves nothing selected; the selection's listeners are not
    // told (the annotations' own change handling runs as for any edit).
    void setAnnotations(std::vector<Annotation> annotations);
    // Leaves nothing selected and tells the selection's listeners.
    void debugClearSelection();
    // The framing (background, card, outlines, shadows, adjustments) as a plain value, and that
    // value applied: brought into range (see CanvasFraming::applyFramingState), the framing
    // caches dropped, laid out again and onContentResized told.
    FramingState currentFramingState() const;
    void applyFramingState(const FramingState &state);

    // --- The card
    // Light and gloss of the 3D device models; a framing preset carries them.
    double &lightBrightness = document_.lightBrightness;
    double &glossiness = document_.glossiness;
    // What a card change asks: a redraw, or a relayout (the workspace resized to the new
    // canvas, a redraw, onContentResized).
    void refreshCard(CardRefresh refresh);
    // Runs `body`, a change of the card's placement, and then moves the annotations so that
    // each stays on its spot of the canvas (each moved one is stored on its own).
    void keepingAnnotationsAnchored(const std::function<void()> &body);
    // The card's shadows (see CardShadows), each followed by its refresh.
    void setBgShadowOpacity(double opacity);
    void setBgShadowSpecsDirect(std::vector<ShadowSpec> specs);
    void setBgShadowsOn(bool on, bool ensureVisible);
    // The framing setters (see CardSetters and CanvasViewFraming.cpp). Each clamps its input,
    // refreshes as the change asks (a relayout reports the content resized) and records no undo:
    // the inspector brackets its edits, the control server calls them directly.
    void setBgPadding(double padding);
    void setBgOpacity(double opacity);
    // Roll, yaw and pitch in radians, with the annotations kept on their spots of the canvas.
    void setBgRotation(double radians);
    void setBgYaw(double radians);
    void setBgPitch(double radians);
    void setBgDepth(double depth);
    void setBgColor(const Color &color);
    void setBgLinearGradient(std::int64_t index);
    void setBgLinearGradientStops(std::vector<GradientStop> stops);
    void setBgGradient(std::int64_t index);
    void setBgMesh(std::optional<MeshSpec> mesh);
    void setBgRatio(double ratio);
    void setBgSizeMode(bool fixed);
    // A fixed canvas size; a side not given keeps its value (see CardSetters::setBgFixedSize).
    void setBgFixedSize(std::optional<double> width, std::optional<double> height);
    // Shrinks the card to fit a tight fixed-size canvas (see CardSetters::bumpSizeIfTight).
    void bumpSizeIfTight();
    // The crop (each edge 0...0.9) with the canvas size frozen until commitCrop.
    void setBgCrop(double top, double bottom, double left, double right);
    void commitCrop();
    // A whole card crop as the crop tool makes it: enters the card's crop mode, crops `left`
    // (0...0.9) off the card's left edge with the other edges uncropped, and leaves the mode,
    // so that the canvas returns to its automatic size around the cropped card.
    void cardCropExit(double left);
    void setBgAutoBalance(bool on);
    // Whether the last balance found content touching an edge where no padding can be added.
    bool autoBalanceClipped() const { return autoBalance_.clipped(); }
    void applyBackgroundSettings(const BackgroundSettings &settings);
    // Outline widths (a fixed-size canvas then shrinks the card when it got tight), colours and
    // fills of outline 1 and 2.
    using Outline = CardSetters::Outline;
    void setBgInset(double width) { setBgInsetWidth(Outline::first, width); }
    void setBgInset2(double width) { setBgInsetWidth(Outline::second, width); }
    void setBgInsetWidth(Outline which, double width);
    void setBgInsetColor(const std::optional<Color> &c) { setBgInsetColor(Outline::first, c); }
    void setBgInset2Color(const std::optional<Color> &c) { setBgInsetColor(Outline::second, c); }
    void setBgInsetColor(Outline which, const std::optional<Color> &color);
    void setBgInsetGradientStops(Outline which, std::vector<GradientStop> stops);
    void setBgInsetMesh(Outline which, std::int64_t index);
    void setBgInsetMeshSpec(Outline which, std::optional<MeshSpec> mesh);
    // The blur of an outline's picture fill; the blurred pictures are made again.
    void setBgInsetBlur(Outline which, double blur);
    // The typical colour along the screenshot's border (computed once per canvas).
    QColor screenshotEdgeColor();
    void setBgShadowFull(const std::function<void(ShadowSpec &)> &mutate);
    void setBgHalftone(const std::function<void(HalftoneSpec &)> &mutate);
    void setBgFrame(FrameStyle style);
    void setBgIpadLandscape(bool landscape);
    // Image objects: frames (see ObjectFraming) and balance.
    bool setObjectFrame(FrameStyle style, std::optional<std::int64_t> colorIndex);
    ObjectFraming::BalanceResult setImageBalance(bool on);
    // Two or more selected annotations move to the top as one block (the card stays above the
    // unselected ones it was above); one moves alone. One undo step when the order changed.
    void bringSelectionToFront();
    // Drops the newest undo step when nothing changed since it (the selection does not count).
    bool discardUndoIfUnchanged() { return document_.discardUndoIfUnchanged(); }
    // Whether annotations or the screenshot colour differ from what was last saved.
    bool isDirty() const { return document_.isDirty(); }

    // --- What the canvas host asks (see CanvasViewHosting.cpp)
    // Whether a handle of the current selection lies at a point in this widget's window
    // coordinates; presses there belong to the canvas even off the widget.
    bool handleHit(QPointF windowPoint) const;
    // Clears the selection and the card selection, redrawing only when there was one.
    void deselectAll();
    // The selection chrome into `p`, which maps canvas points to its device.
    void drawOverlayChrome(QPainter &p) const;
    // Canvas points to this widget's points.
    QTransform canvasToWidget() const;

    // A nested editor's result written back into smart object `index` (see SmartObjectUpdate):
    // the old picture leaves the image cache, the canvas redraws and the style observers hear
    // of it. An index out of range changes nothing.
    void updateSmartObject(std::int64_t index, const QByteArray &flatPNG, const QByteArray &payload);
    // Undo and redo, redrawing afterwards.
    void recordUndo() { document_.recordUndo(); }
    void undo();
    void redo();
    // Redraws the canvas and its chrome.
    void refresh();
    // Redraws what an edit of annotations alone changed since the last such call: the areas of
    // the annotations written, before and after; everything when anything else changed
    // meanwhile or an edit can reach beyond its annotation's box.
    void refreshEditedAnnotations();
    // Annotations drawn by this widget's paints so far: what a repaint costs, without a clock.
    // Redraws what a change of annotation `index`'s timing alone (its keyframes' easing) changed
    // in the shown frame, `before` being the annotation as it was: at a video time, where it was
    // drawn and where it is drawn now, with the chrome over both; everything when that cannot be
    // bounded. Without a video time, as refreshEditedAnnotations().
    void refreshRetimedAnnotation(std::size_t index, const Annotation &before);
    std::int64_t annotationsDrawn() const { return annotationsDrawn_; }
    // Paints that laid the typed text over the picture kept under it, drawing no annotation.
    std::uint64_t typedTextRepaints() const { return backdrop_.restored(); }
    // Device pixels a repaint took from the pictures below edited annotations, so far.
    std::int64_t editBackdropPixels() const { return editBackdrop_.restoredPixels(); }
    // Knockout group layers composed to be kept between the steps of a drag, for tests.
    std::int64_t knockoutLayersMade() const { return caches_.knockoutLayers.made(); }
    // The threads a repaint of the areas an edit wrote is drawn on, each a band of rows (the
    // cores this process may use, at most four, unless set; 1 draws on the painting thread).
    int paintThreads() const;
    void setPaintThreads(int threads);
    // Bands drawn by repaints over the edit backdrop so far, for tests that a paint was split.
    std::int64_t bandsDrawn() const { return bandsDrawn_; }

    // --- Keyboard commands (see KeyCommands)
    using ZoomAction = CommandAction::Zoom;
    // A command shortcut (Ctrl held), also when the canvas does not have the keyboard: true when
    // the canvas handled it. Declined while an in-canvas editor is open, a text-entry widget has
    // the keyboard or the keyboard is inside the terminal pane.
    bool performKeyEquivalent(QKeyEvent *event);
    // Moves the selected, unlocked annotations with their groups by document points, as one undo
    // step (none when nothing can move).
    void moveSelection(double dx, double dy);
    // Moves the screenshot card, as one undo step, until its box touches the canvas edge from
    // outside (no undo step at the limit).
    void nudgeCard(double dx, double dy);
    // Copies of the selection moved by `offset` points become the selection (one undo step).
    void duplicateSelection(double offset);
    void deleteSelectedNoUndo();
    // Ends text entry, takes the select tool and selects every annotation, and the card when the
    // canvas is larger than it.
    void selectAll();
    // The selected annotations to the in-process annotation clipboard.
    void copySelection();
    // Ctrl-C: the card's capture as PNG when the card is selected, else the selected annotations,
    // else the flattened canvas as PNG. Ctrl-X: copies the annotations and deletes them.
    void copy();
    void cut();
    // The capture's image as PNG to the clipboard, with its toast.
    void copyCard();
    // Ends text entry, then deletes the selection as one undo step.
    void deleteSelection();

    // --- Callbacks (any may be empty; the editor's are the ViewCallbacks)
    std::function<void()> onPaste; // Ctrl-V and the menu's Paste

    // --- HTML smart objects: a scene read off a page to native annotations and back. Defined
    // beside their operations in automation/ (HTMLSceneApply, NativeToHTML, SceneStateHash),
    // which sit above this facade; see there.
    using SceneApplyResult = pictavo::SceneApplyResult;
    SceneApplyResult debugApplyHTMLScene(const nlohmann::json &scene, QPointF contentOrigin,
                                         double scaleFactor, double tIn, double tOut,
                                         std::optional<std::int64_t> replacing,
                                         const QString &originHTML, bool grouped,
                                         bool recordingUndo,
                                         std::optional<std::int64_t> insertBelow);
    nlohmann::json nativeToHTML(const std::vector<std::int64_t> &members,
                                std::int64_t groupID) const;
    nlohmann::json debugNativeToHTML(std::int64_t index) const;
    static std::optional<std::vector<double>> easeCP(const QString &css);
    static std::string sceneStateHash(const std::vector<Annotation> &annotations);
    static std::string fullStateHash(const std::vector<Annotation> &annotations);

    // --- Context menu (see ContextMenuModel)
    // The right click at a widget point: selects what lies there, keeps the click point, the
    // crop target and the anchor under it for the commands, and returns the menu's model.
    std::vector<MenuEntry> contextMenuModel(QPointF widgetPoint);
    // Runs the menu command `action` with the value its item carries. Commands the canvas does
    // not carry itself go to onContextCommand.
    void runContextCommand(const QString &action, const QVariant &value);
    QPointF ctxRightClickPoint() const { return ctxRightClickPoint_; }
    const std::optional<CropTarget> &pendingCropTarget() const { return pendingCropTarget_; }
    // The matting catalogue of this canvas's menu, in place of the installed media services'
    // (mattingServices().catalogue); while neither is set, the background removal, restore and
    // upscale items are left out.
    std::function<std::vector<MattingModelRow>()> mattingCatalogue;
    // The editor's and the media services' commands of the menu (the card's turn, flips and
    // copy as an object, text runs, masks).
    std::function<void(const QString &action, const QVariant &value)> onContextCommand;
    // The tool changes from a key reach the editor through pointer().onToolShortcut, a card
    // moved by a key through pointer().onCardMoved.

    // --- Background removal (see MattingMenuCommands and MattingOps)
    // The token of the one cut-out job of the control interface in progress, by object id.
    std::map<std::int64_t, QUuid> pendingMatting;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // Nothing the canvas draws depends on its keyboard focus: gaining or losing it (as the
    // window is activated or left) repaints nothing.
    void focusInEvent(QFocusEvent *) override {}
    void focusOutEvent(QFocusEvent *) override {}
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    // Tab cycles the selection instead of moving the keyboard to the next widget.
    bool focusNextPrevChild(bool next) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    CanvasDocument document_;
    CanvasViewState view_;
    RenderCaches caches_;
    LinkedInstances::SourceReadings linkedReadings_;
    AutoBalance autoBalance_; // after the document and caches it writes into
    PainterSet painters_;
    WorkspaceSizer sizer_;
    PointerController pointer_;
    QPointer<HandleChromeView> chrome_; // a host may take it over, and end it first
    std::unique_ptr<InCanvasTextEditor> text_;
    std::unique_ptr<SelectionStyle> styles_; // after the text editor, whose session it uses
    std::unique_ptr<ObjectInsertion> insertion_;
    std::unique_ptr<CanvasDrop> drop_;
    std::unique_ptr<VideoObjectInsertion> videoObjects_;
    QPointF ctxRightClickPoint_;
    std::optional<CropTarget> pendingCropTarget_;
    bool pressed_ = false;
    int clickCount_ = 1;
    // What refreshEditedAnnotations last had drawn; refresh() forgets it.
    struct ShownDocument {
        SharedAnnotations annotations;
        CanvasFraming framing;
        std::vector<std::int64_t> counterStartNumbers;
        bool counterPositionOrder = false;
        QRectF content;
        QTransform toWidget;
        std::optional<double> videoTime;
        // The frame drawn around a selection of several, where it stood.
        std::optional<QRectF> groupFrame;
        // The same view of the document: all but the annotations (and the group frame) agree.
        bool sameView(const ShownDocument &other) const;
    };
    std::optional<ShownDocument> shown_;
    // The widget's picture in device pixels: a paint draws the areas asked for into it.
    QImage frame_;
    // frame_ made anew at the widget's size in device pixels when it has another size (what it
    // held before is gone); false when there is no such picture.
    bool sizeFrame();
    // Until the first paint, as the shown widget takes its size: frame_ made at that size, its
    // pages populated on other threads while the window is mapped and its first expose is
    // awaited, not by the first paint's threads as they draw.
    void makeFirstFrameAhead();
    bool framePainted_ = false;
    // The typed text's lines asked for after the next paint, and whether that is on its way.
    QRegion typedTextAfterPaint_;
    bool typedChromeAfterPaint_ = false; // the chrome changed under typedTextAfterPaint_
    bool typedTextAfterPaintQueued_ = false;
    std::int64_t annotationsDrawn_ = 0;
    int paintThreads_ = 0; // 0: as many as paintThreads() finds
    std::int64_t bandsDrawn_ = 0;
    ShownDocument shownNow() const;
    // Asks for `area` of the canvas and its chrome to be painted again.
    void repaintArea(const QRect &area);
    // A document area in this widget's points.
    QRectF documentToWidget(const QRectF &area) const;
    // The area of this widget the chrome stays within while it holds still (see
    // HandleChromeView::Scene::stillArea).
    std::optional<QRect> stillChromeArea() const;
    // Asks for `area` to be painted again where only the text typed in place changed, and the
    // chrome as well when `chrome`.
    void repaintTypedText(const QRect &area, bool chrome);
    // As repaintTypedText, asked for once the next paint is on screen.
    void repaintTypedTextAfterPaint(const QRect &area, bool chrome = false);
    // Asks for the chrome of the typed text's box where it was and where it is now (document
    // areas of the box), and the canvas below it: above document height `later` at once, below
    // it once the next paint is on screen.
    void repaintEditingChrome(const QRectF &was, const QRectF &is, double later);
    // Asks for the typed text's held area once the paint under way is shown.
    void queueTypedTextAfterPaint();
    // The picture under the typed text, and what the canvas showed when it was drawn (with the
    // index of the text being typed, which the renderer leaves out).
    TypedTextBackdrop backdrop_;
    std::optional<std::pair<ShownDocument, std::optional<std::int64_t>>> backdropShown_;
    // Pictures of what lies below the annotations the setters keep writing, what the canvas
    // showed when they were last drawn (with the selection, in doubt), and the areas asked for
    // since the last paint with the annotation each was written for.
    EditBackdrop editBackdrop_;
    std::optional<std::pair<ShownDocument, std::set<std::int64_t>>> editBackdropShown_;
    std::vector<EditBackdrop::Start> editStarts_;
    // Whether the view draws nothing but the document's own steps, in an order the edit
    // backdrop can stand in for.
    bool servesEditBackdrop(double dpr) const;
    // Takes out of the edit backdrop what changed since it was drawn, or all of it.
    void forgetChangedBelow(const ShownDocument &now);
    // Draws `region` (widget points, `whole` when it is all of the widget) into frame_: the
    // renderer's passes and the typed text over them, or the typed text over the backdrop when
    // nothing under it changed since. Returns the part of it shown on the window meanwhile
    // through `blit`; the rest is the caller's to show.
    // `asked`: what the paint event asked for, within this widget.
    QRegion drawFrame(QRegion region, const QRegion &asked, bool whole, const FrameBlit &blit);
    // The renderer's passes over `region` within the pass's bands, each drawn into frame_ by a
    // renderer of its own, on threads of its own when there are several, and shown through
    // `blit` by the thread that drew it where the blit allows. Returns the part shown.
    // Where they may, the threads draw the chrome over the rows they show as well (see
    // chromeOverBands), within `asked`.
    QRegion drawEditBands(const QRegion &region, const QRegion &asked, EditBackdrop::Pass &pass,
                          const std::function<void(QPainter &, const QRegion &)> &begin,
                          const std::function<QRectF(const QRect &)> &toCanvas,
                          const CanvasRenderer::Options &common, const FrameBlit &blit);
    // The chrome's mapping from canvas points when the threads of a paint of `asked` through
    // `blit` may draw it right after the rows they show, for its overlay to leave out: the
    // overlay is this widget's own, over all of it, drawing anew, with nothing painted between
    // the two, and what the chrome reads holds still while the threads draw.
    std::optional<QTransform> chromeOverBands(const QRegion &asked, const FrameBlit &blit) const;
    // While threads draw the chrome: the mouse, read before them on the GUI thread.
    std::optional<QPointF> chromeMouse_;

    PointerEvent pointerEvent(const QMouseEvent *event) const;
    // The box handles around the text being typed in place resize its editor.
    void installEditorHandles();
};

} // namespace pictavo
