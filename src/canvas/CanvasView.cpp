/*
 * Connects the canvas widget to its document and to the objects that edit and draw it. Mouse, key
 * and drop events are translated and handed to the pointer, the key commands or the drop object,
 * which report back through callbacks wired in the constructor. Positions pass through three
 * spaces: widget pixels, canvas points once magnification and origin are removed, and document
 * points once the card's anchor and content scale are removed. Rendering, style and card calls go
 * to helpers that work on the same document, after which the view repaints or resizes as needed.
 */
#include "canvas/CanvasView.h"

#include "canvas/KeyCommands.h"
#include "canvas/chrome/HandleChromeView.h"
#include "canvas/chrome/SelectionChrome.h"
#include "canvas/interaction/CardDragSteps.h"
#include "canvas/interaction/StylePresetApply.h"
#include "canvas/interaction/text/InCanvasTextEditor.h"
#include "canvas/layout/CardLayout.h"
#include "canvas/layout/CardShadows.h"
#include "canvas/render/FlattenedRender.h"
#include "canvas/setters/SelectionStyle.h"
#include "canvas/state/EditablePayloadBuilder.h"
#include "canvas/svg/SvgExport.h"

#include <QCursor>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <cmath>

namespace pictavo {

CanvasView::CanvasView(CapturedImage image, QWidget *parent)
    : QWidget(parent), document_(std::move(image)),
      autoBalance_(document_, view_, caches_.cardImages), painters_(PainterSet::builtIn()),
      sizer_(this), pointer_(document_, view_) {
    // Qt no longer clears the background before a paint, so painting has to cover the whole area.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves arrive only while a button is held, and the hover cursor and size
    // badge would not follow the mouse.
    setMouseTracking(true);
    chrome_ = new HandleChromeView(this, {this, [this] { return canvasToWidget(); },
                                          [this](QPainter &p) { drawOverlayChrome(p); },
                                          [this] { return stillChromeArea(); }});
    pointer_.onRedraw = [this] { refresh(); };
    // A balanced rectangle changes the card's size; a found wallpaper shows in the background.
    autoBalance_.onApplied = [this] {
        applyWorkspaceFrame();
        refresh();
    };
    // The guard becomes null when the widget is destroyed, so an image that arrives later does not
    // touch it.
    caches_.cardImages.sources = CardImages::providerSources([guard = QPointer<CanvasView>(this)] {
        if (guard)
            guard->refresh();
    });
    // Document points to this widget's pixels, for the text editors laid over the canvas.
    const auto toWidget = [this](const QRectF &r) { return documentToWidget(r); };
    InCanvasTextEditor::Host host;
    host.widget = this;
    host.documentToWidget = [toWidget](QPointF p) {
        // An empty size, not QSizeF()'s (-1, -1): a scaled negative rectangle is flipped, which
        // would move its corner by a point at any magnification but 1.
        return toWidget(QRectF(p, QSizeF(0, 0))).topLeft();
    };
    host.widgetToDocument = [this](QPointF p) { return imagePoint(p); };
    host.magnification = [this] { return sizer_.magnification(); };
    host.redisplay = [this] { refresh(); };
    host.redisplayTypedText = [this, toWidget](const QRectF &documentArea, bool chrome) {
        // The aligned rectangle rounds outward, so partly covered pixels are repainted too: an
        // extent from 10.4 to 20.2 becomes 10 to 21.
        repaintTypedText(toWidget(documentArea).toAlignedRect(), chrome);
    };
    host.redisplayTypedTextAfterPaint = [this, toWidget](const QRectF &documentArea) {
        repaintTypedTextAfterPaint(toWidget(documentArea).toAlignedRect());
    };
    host.redisplayEditingChrome = [this](const QRectF &was, const QRectF &is, double later) {
        repaintEditingChrome(was, is, later);
    };
    // Made before the styles below, which take the address of its session.
    text_ = std::make_unique<InCanvasTextEditor>(document_, view_, pointer_, std::move(host));
    installEditorHandles();
    // The card's corner and rotation drags and the crop mode's handles step the document here;
    // leaving the card's crop mode may resize the canvas.
    CardDragSteps::install(pointer_, document_, [this] {
        if (onContentResized)
            onContentResized();
    });
    // The setters and new annotations share one set of style defaults: the pointer's.
    styles_ = std::make_unique<SelectionStyle>(document_, pointer_.style, &text_->session());
    // A style change repaints the areas of the annotations it wrote.
    styles_->redisplay = [this] { refreshEditedAnnotations(); };
    // The pointer's callback is looked up at each call, so an editor may set or replace it after
    // construction.
    styles_->onStyleLiveUpdate = [this] {
        if (pointer_.onStyleLiveUpdate)
            pointer_.onStyleLiveUpdate();
    };
    // Paste, drops and video objects all go through this object, so it is made before the two that
    // are built on it.
    insertion_ = std::make_unique<ObjectInsertion>(document_, pointer_);
    insertion_->visibleImageCenter = [this] { return visibleImageCenter(); };
    insertion_->onRedraw = [this] { refresh(); };
    insertion_->installPointerHooks();
    // Ctrl-V and the menu's Paste paste here until an editor routes them elsewhere.
    onPaste = [this] { pasteAnnotations(); };
    drop_ = std::make_unique<CanvasDrop>(*insertion_);
    videoObjects_ = std::make_unique<VideoObjectInsertion>(*insertion_);
    videoObjects_->onClipAdded = [this](const QString &path) {
        if (onVideoClipAdded)
            onVideoClipAdded(path);
    };
    // A dropped movie becomes a video object.
    drop_->addVideoObject = [this](const std::filesystem::path &path, QPointF at) {
        addVideoObject(path, at);
    };
    drop_->alertParent = this;
    setAcceptDrops(true);
    applyWorkspaceFrame();
}

CanvasView::~CanvasView() = default;

HandleChromeView *CanvasView::chrome() const {
    return chrome_;
}

void CanvasView::resizeEvent(QResizeEvent *) {
    // Until a host lays the overlay over its own viewport, it covers this widget.
    if (chrome_ && chrome_->parentWidget() == this)
        chrome_->setGeometry(rect());
    makeFirstFrameAhead();
}

QPointF CanvasView::imagePoint(QPointF widgetPoint) const {
    // With magnification 2, origin 10, anchor 20 and content scale 0.5, a widget x of 100 becomes
    // 50, then 40 on the canvas, then 20 past the anchor, and 40 in the document. The lower bounds
    // on both divisors prevent a division by zero.
    const double m = std::max(sizer_.magnification(), 0.05);
    const QPointF canvas = widgetPoint / m - sizer_.canvasOrigin();
    const BGLayout layout = document_.layout();
    const QPointF anchor = layout.documentAnchor(document_.effectiveContentRect());
    return (canvas - anchor) / std::max(layout.contentScale, 1e-9);
}

QPointF CanvasView::mouseImagePoint() const {
    // Asks for the cursor's current position, so it also works outside a mouse event.
    return imagePoint(mapFromGlobal(QCursor::pos()));
}

// The platform's modifiers as the canvas reads them: Ctrl stands for Command, Alt for Option.
PointerEvent CanvasView::pointerEvent(const QMouseEvent *event) const {
    PointerEvent e;
    // `view` stops in canvas points, while `doc` goes on through the card's anchor and scale.
    e.view = event->position() / std::max(sizer_.magnification(), 0.05) - sizer_.canvasOrigin();
    e.doc = imagePoint(event->position());
    const Qt::KeyboardModifiers mods = event->modifiers();
    e.shift = mods & Qt::ShiftModifier;
    e.alt = mods & Qt::AltModifier;
    e.command = mods & Qt::ControlModifier;
    // Set by the press handlers before they build their event; the drag and release that follow
    // carry the same count.
    e.clickCount = clickCount_;
    return e;
}

void CanvasView::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    pressed_ = true;
    clickCount_ = 1;
    // The pointer keeps its own copy of the magnification, so it is brought up to date before each
    // press and hover.
    pointer_.magnification = sizer_.magnification();
    pointer_.mouseDown(pointerEvent(event));
    if (pointer_.panning())
        setCursor(Qt::ClosedHandCursor);
}

void CanvasView::mouseDoubleClickEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseDoubleClickEvent(event);
    // Qt sends this event in place of the second press, so it must set the flag itself, or the
    // drag would be taken for hovering and the release passed over.
    pressed_ = true;
    clickCount_ = 2;
    pointer_.magnification = sizer_.magnification();
    pointer_.mouseDown(pointerEvent(event));
}

Qt::CursorShape CanvasView::cursorShape(HoverCursor cursor) {
    switch (cursor) {
    case HoverCursor::iBeam:
        return Qt::IBeamCursor;
    case HoverCursor::crosshair:
        return Qt::CrossCursor;
    case HoverCursor::openHand:
        return Qt::OpenHandCursor;
    case HoverCursor::closedHand:
        return Qt::ClosedHandCursor;
    case HoverCursor::arrow:
        break;
    }
    return Qt::ArrowCursor;
}

void CanvasView::mouseMoveEvent(QMouseEvent *event) {
    // Both tests matter: the flag says that the press began here, the button state that it is
    // still held.
    if (pressed_ && (event->buttons() & Qt::LeftButton)) {
        pointer_.mouseDragged(pointerEvent(event));
        return;
    }
    pointerMoved(event->position());
}

void CanvasView::refreshLinkedInstances() {
    // The callback drops the cached annotation image under the key it is handed, so that the old
    // picture is not drawn again. When nothing changed, there is no repaint and no style update.
    const bool changed = LinkedInstances::refresh(
        document_, linkedReadings_,
        [this](const QByteArray &old) { caches_.annoImages.remove(old); }, linkedVideo);
    if (!changed)
        return;
    refresh();
    if (pointer_.onStyleLiveUpdate)
        pointer_.onStyleLiveUpdate();
}

// The inverse of imagePoint(): with anchor 20 and content scale 0.5, a document x of 40 lands at
// canvas x 40, and canvasToWidget() does the rest.
QRectF CanvasView::documentToWidget(const QRectF &area) const {
    const BGLayout layout = document_.layout();
    const QPointF anchor = layout.documentAnchor(document_.effectiveContentRect());
    return canvasToWidget().mapRect(
        QRectF(anchor + area.topLeft() * layout.contentScale, area.size() * layout.contentScale));
}

// Gives the widget area of the editing chrome, but only while the text editor draws the typed text
// and no other chrome is showing; otherwise none. The reach is rounded up, so 4.5 would widen the
// box by 5 on each side.
std::optional<QRect> CanvasView::stillChromeArea() const {
    if (!text_ || !text_->drawsTypedText())
        return std::nullopt;
    const std::optional<QRectF> box =
        SelectionChrome::onlyEditingChrome(document_, pointer_, view_);
    if (!box)
        return std::nullopt;
    const int e = int(std::ceil(SelectionChrome::editingChromeReach));
    return documentToWidget(*box).toAlignedRect().adjusted(-e, -e, e, e);
}

void CanvasView::pointerMoved(QPointF widgetPoint) {
    pointer_.magnification = sizer_.magnification();
    // A leader or pen path being built follows the pointer with its rubber band.
    if (pointer_.hoverPath(imagePoint(widgetPoint))) {
        setCursor(Qt::CrossCursor);
        return;
    }
    setCursor(cursorShape(pointer_.hoverCursor(imagePoint(widgetPoint))));
    if (chrome_ && pointer_.dragMode() == std::nullopt && document_.selection().size() == 1) {
        // The kept picture is dropped before the update, so that the overlay is drawn anew with
        // the badge at its new place.
        chrome_->forgetPicture();
        chrome_->update(); // the size badge follows the mouse
    }
}

void CanvasView::leaveEvent(QEvent *event) {
    // A drag goes on outside the widget, so its cursor is left alone while the button is held.
    if (!pressed_)
        setCursor(Qt::ArrowCursor);
    QWidget::leaveEvent(event);
}

void CanvasView::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || !pressed_)
        return QWidget::mouseReleaseEvent(event);
    pressed_ = false;
    // Read before the release is handed on, since that may end the pan. Afterwards a held space
    // bar still shows the open hand, ready for another pan.
    const bool wasPanning = pointer_.panning();
    pointer_.mouseUp(pointerEvent(event));
    if (wasPanning)
        setCursor(pointer_.spaceHeld ? Qt::OpenHandCursor : Qt::ArrowCursor);
    refresh();
}

void CanvasView::keyPressEvent(QKeyEvent *event) {
    // A command shortcut the canvas declines still reaches the plain keys (Ctrl-arrow nudges).
    if ((event->modifiers() & Qt::ControlModifier) && performKeyEquivalent(event))
        return event->accept();
    if (KeyCommands::keyDown(*this, KeyCommands::press(*event)))
        return event->accept();
    // The base class leaves the event ignored, so a key that nothing here takes goes on to the
    // parent widget.
    QWidget::keyPressEvent(event);
}

void CanvasView::keyReleaseEvent(QKeyEvent *event) {
    if (KeyCommands::keyUp(*this, KeyCommands::press(*event)))
        return event->accept();
    QWidget::keyReleaseEvent(event);
}

bool CanvasView::pasteAnnotations() {
    return insertion_->pasteAnnotations();
}

QPointF CanvasView::visibleImageCenter() const {
    // Inside a scrolling viewport this is the part in view; it is empty before the widget is
    // shown, and then the whole widget counts.
    QRect visible = visibleRegion().boundingRect();
    if (visible.isEmpty())
        visible = rect();
    // Converted first because QRect::center() works in whole pixels: for a width of 100 from 0 it
    // gives 49, while QRectF gives 50.
    return imagePoint(QRectF(visible).center());
}

void CanvasView::dragEnterEvent(QDragEnterEvent *event) {
    // Qt sends no moves or drop after a refused enter, so entering applies the same test as
    // moving.
    dragMoveEvent(event);
}

void CanvasView::dragMoveEvent(QDragMoveEvent *event) {
    if (event->mimeData() && CanvasDrop::canAccept(*event->mimeData())) {
        // Copy is set whatever the source proposed, so a source that offers a move does not remove
        // its original.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void CanvasView::dropEvent(QDropEvent *event) {
    if (!event->mimeData() ||
        !drop_->performDrop(*event->mimeData(), imagePoint(event->position()))) {
        // Reached with no data or when the drop object takes nothing; the source is then told that
        // the drop was not accepted.
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    setFocus(Qt::OtherFocusReason);
}

bool CanvasView::focusNextPrevChild(bool) {
    // Refusing the focus change makes Tab and Shift-Tab arrive in keyPressEvent() like other keys.
    return false;
}

void CanvasView::applyWorkspaceFrame() {
    const BGLayout layout = document_.layout();
    const QRectF reference =
        workspaceReference(document_.framing, layout, document_.image().isBlankCanvas);
    // Applied before the open editor is refitted, because the editor's place is worked out through
    // the sizer's magnification and origin.
    sizer_.apply(workspaceFrame(layout.canvas, reference, {}, sizer_.visibleSize()));
    // A zoom or a new layout moves the text under an open editor.
    if (text_)
        text_->refit();
}

std::optional<QImage> CanvasView::exportRep() {
    return FlattenedRender::exportRep(document_, view_, painters_);
}

std::optional<QByteArray> CanvasView::exportSVG(bool selectionOnly) {
    return SvgExport::exportSVG(document_, view_, painters_, selectionOnly);
}

EditablePayload CanvasView::editablePayload() const {
    return EditablePayloadBuilder::build(document_);
}

std::int64_t CanvasView::align(Alignment::Mode mode, std::optional<QRectF> referenceRect) {
    const int moved = Alignment::align(document_, mode, referenceRect);
    if (moved > 0)
        refresh();
    return moved;
}

// A relayout resizes the widget first, then repaints, and tells the host last, so the host finds
// the new size in place. Any other value but `none` only repaints.
void CanvasView::refreshCard(CardRefresh r) {
    if (r == CardRefresh::none)
        return;
    if (r == CardRefresh::relayout)
        applyWorkspaceFrame();
    refresh();
    if (r == CardRefresh::relayout && onContentResized)
        onContentResized();
}

void CanvasView::keepingAnnotationsAnchored(const std::function<void()> &body) {
    CardDragSteps::anchored(document_, body);
}

void CanvasView::setBgShadowOpacity(double opacity) {
    refreshCard(CardShadows::setBgShadowOpacity(document_.framing, opacity));
}

void CanvasView::setBgShadowSpecsDirect(std::vector<ShadowSpec> specs) {
    refreshCard(CardShadows::setBgShadowSpecsDirect(document_.framing, std::move(specs)));
}

void CanvasView::setBgShadowsOn(bool on, bool ensureVisible) {
    refreshCard(CardShadows::setBgShadowsOn(document_.framing, on, ensureVisible));
    // Repaints even when the setter answers `none`.
    refresh();
}

Annotation CanvasView::currentAnnoStyle(Tool tool) const {
    return StylePresetApply::currentAnnoStyle(pointer_, queries().selectedAnnotation(), tool);
}

void CanvasView::applyShapeStyle(const ShapeStyle &style) {
    StylePresetApply::applyShapeStyle(document_, pointer_, style);
}

void CanvasView::applyLineStyle(const LineStyle &style) {
    StylePresetApply::applyLineStyle(document_, pointer_, style);
}

void CanvasView::applyAnnoPreset(const Annotation &preset, Tool tool) {
    StylePresetApply::applyAnnoPreset(document_, pointer_, preset, tool);
}

// Applies the preset to one annotation, whatever is selected, by making it the sole selection for
// the call and then restoring the old one. An index outside the list does nothing.
void CanvasView::applyAnnoPreset(const Annotation &preset, std::int64_t index) {
    if (index < 0 || std::size_t(index) >= document_.annotations().size())
        return;
    // A copy, because the next line replaces the document's own set.
    const std::set<std::int64_t> kept = document_.selection();
    document_.setSelection({index});
    applyAnnoPreset(preset, document_.annotations()[std::size_t(index)].tool);
    document_.setSelection(kept);
}

std::optional<QImage> CanvasView::renderFlattenedImage(double pxScale) const {
    return FlattenedRender::renderFlattenedImage(document_, view_, painters_, pxScale);
}

// Draws the annotations as they stand at `time` over the given frame, by lending both to the
// document and the view for one render. Both are put back before returning, also when the render
// gives no image.
std::optional<QImage> CanvasView::renderVideoFrame(double time, const QImage &frame) {
    // The frame is drawn uncropped: video mode's crop of the base is applied by its caller.
    const std::optional<double> savedTime = document_.videoTime;
    // Moved out to avoid a copy; the member is assigned anew below before anything reads it.
    std::optional<QImage> savedFrame = std::move(view_.videoFrameOverride);
    document_.videoTime = time;
    view_.videoFrameOverride = frame;
    const double a = document_.layout().canvas.width();
    // Scales the output to the frame's pixel width: a 1920-pixel frame on a canvas 960 wide gives
    // 2.0. A canvas no wider than 1 is divided as 1.
    const double k = frame.width() / (a > 1 ? a : 1.0);
    std::optional<QImage> out =
        FlattenedRender::renderFlattenedImage(document_, view_, painters_, k);
    document_.videoTime = savedTime;
    view_.videoFrameOverride = std::move(savedFrame);
    return out;
}

void CanvasView::undo() {
    // With no step to undo there is no repaint; redo() works the same way.
    if (document_.undo())
        refresh();
}

void CanvasView::redo() {
    if (document_.redo())
        refresh();
}

} // namespace pictavo
