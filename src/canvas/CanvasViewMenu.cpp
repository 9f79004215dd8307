// The canvas's context menu: the right click's selection, the menu built for it, and the
// commands its items run.

#include "canvas/CanvasView.h"
#include "canvas/MattingMenuCommands.h"
#include "canvas/interaction/Alignment.h"
#include "canvas/interaction/AnnotationClipboard.h"
#include "canvas/interaction/Arrangement.h"
#include "canvas/interaction/ClippingMasks.h"
#include "canvas/interaction/ContextMenuPresenter.h"
#include "canvas/interaction/MattingServices.h"
#include "canvas/interaction/SelectionCommands.h"
#include "canvas/interaction/ShapeUnion.h"
#include "canvas/interaction/TextRunEdits.h"
#include "canvas/interaction/TextRunGuard.h"
#include "canvas/interaction/paths/AnchorCommands.h"
#include "canvas/interaction/text/InCanvasTextEditor.h"
#include "canvas/setters/SelectionStyle.h"
#include "canvas/setters/TransformSetters.h"
#include "foundation/Toast.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QMenu>
#include <QMimeData>
#include <map>
#include <numbers>

namespace pictavo {

namespace {

// Whether the desktop clipboard holds a picture: image data or a local image file.
bool menuClipboardHasImage() {
    // Looks at what the clipboard offers without decoding a picture. The order goes from direct
    // image data to file links.
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    if (!mime)
        return false;
    if (mime->hasImage() || mime->hasFormat(QStringLiteral("image/png")))
        return true;
    // Files are judged by their suffix alone and are not opened: "Photo.JPG" gives "jpg", which is
    // looked up among the formats that Qt can read here.
    const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    for (const QUrl &url : mime->urls())
        if (url.isLocalFile() &&
            formats.contains(QFileInfo(url.toLocalFile()).suffix().toLower().toLatin1()))
            return true;
    return false;
}

} // namespace

// Building the menu also changes state: it stores the click point and the crop target, may change
// the selection, and may pick an anchor. runContextCommand relies on these values later, so the
// model has to be built for the click before its commands run.
std::vector<MenuEntry> CanvasView::contextMenuModel(QPointF widgetPoint) {
    const QPointF p = imagePoint(widgetPoint);
    ctxRightClickPoint_ = p;
    // Brought up to date before the hit test, which goes through pointer_ as well.
    pointer_.magnification = sizer_.magnification();
    const std::optional<std::size_t> hit = pointer_.hitTester().hitIndex(p, false);
    // The selection is settled first, since the rest of the menu is built from it. The returned
    // target is kept for the crop command.
    pendingCropTarget_ = ContextMenuModel::rightClickSelect(document_, hit);
    // The anchor under the pointer is the one the anchor commands act on.
    const auto &sel = document_.selection();
    // Anchors are looked for only with a single selected annotation. The cast turns a negative
    // index into a huge one, so the one comparison refuses both ends.
    if (sel.size() == 1 && std::size_t(*sel.begin()) < document_.annotations().size()) {
        const Annotation &a = document_.annotations()[std::size_t(*sel.begin())];
        if (ShapeUnion::isClosedShape(a) && !a.locked) {
            // The magnification goes along because nearness is judged for the zoom on screen. If
            // no anchor is near, the one selected before stays.
            const auto anchor = ContextMenuModel::anchorNear(a, p, sizer_.magnification());
            if (anchor)
                document_.selectedAnchor = anchor;
        }
    }
    // Selection and anchor may have changed above, and the canvas should show this while the menu
    // is open.
    refresh();

    // Gathers what the menu needs besides the document: clipboards, the crop target and the
    // matting choices.
    ContextMenuSituation s;
    s.pendingCropTarget = pendingCropTarget_;
    s.annotationClipboardFilled = !AnnotationClipboard::contents().empty();
    s.clipboardHasImage = menuClipboardHasImage();
    const auto &editable = document_.image().editable;
    s.cardOriginalBasePresent = editable && editable->baseImageOriginalPNG.has_value();
    // A canvas of its own catalogue (tests) before the installed media services'.
    const auto &catalogue = mattingCatalogue ? mattingCatalogue : mattingServices().catalogue;
    // With no catalogue installed, s.matting keeps its default value.
    if (catalogue)
        s.matting = catalogue();
    return ContextMenuModel::build(document_, s);
}

// The model is built from the widget position, while the menu opens at the global one. An empty
// model opens no menu, though the selection may have changed already.
void CanvasView::contextMenuEvent(QContextMenuEvent *event) {
    const std::vector<MenuEntry> model = contextMenuModel(event->pos());
    if (model.empty())
        return;
    // Lives on the stack: exec returns only when the menu is closed, so the menu and the model
    // outlast the choice of an item.
    QMenu menu(this);
    ContextMenuPresenter::populate(menu, model, [this](const QString &action, const QVariant &v) {
        runContextCommand(action, v);
    });
    menu.exec(event->globalPos());
}

// Looks the action up by name and runs it. The table is built anew for each call, and its lambdas
// refer to local variables here, so they must run before the method returns and can't be stored.
void CanvasView::runContextCommand(const QString &action, const QVariant &value) {
    CanvasDocument &doc = document_;
    using Op = Arrangement::ReorderOp;
    // Takes the result of an edit that has already run as its argument, and refreshes if that edit
    // changed something.
    const auto redrawn = [this](bool changed) {
        if (changed)
            refresh();
    };
    // Makes a fresh AnchorCommands for each use, with a callback through which it can ask for a
    // redraw.
    const auto anchors = [this] { return AnchorCommands(document_, [this] { refresh(); }); };
    // align answers with a number; 0 means that nothing moved and no redraw is needed.
    const auto align = [this, &doc](Alignment::Mode mode) {
        if (Alignment::align(doc, mode) > 0)
            refresh();
    };
    // A split or merge redraws and tells the style observers; a refusal says why.
    const auto textRunsEdited = [this](const std::string &error, bool split) {
        // An empty error stands for success. On a refusal only the message is shown, without a
        // redraw or a call to the observers.
        if (!error.empty()) {
            Toast::show(split ? TextRunGuard::cannotSplitMessage(error)
                              : TextRunGuard::cannotMergeMessage(error),
                        2.0);
            return;
        }
        refresh();
        if (styles_->onStyleLiveUpdate)
            styles_->onStyleLiveUpdate();
    };
    // Entries for the card pass std::nullopt to reorderLayer in place of an annotation index,
    // while those for annotations move the selection as one block. A new menu action is handled
    // here by adding its name; names not in the table go on to onContextCommand.
    const std::map<QString, std::function<void()>> commands = {
        {"ctxCardCopy", [this] { copyCard(); }},
        {"ctxPaste",
         [this] {
             if (onPaste)
                 onPaste();
         }},
        {"ctxCopy", [this] { copySelection(); }},
        {"ctxDuplicate", [this] { duplicateSelection(12); }},
        {"ctxDelete", [this] { deleteSelection(); }},
        {"ctxToggleLock", [&] { redrawn(SelectionCommands::toggleLockSelection(doc)); }},
        {"ctxToggleKnockout",
         [this, &doc] {
             // Knockout is switched for exactly one annotation. Both checks come before
             // recordUndo, so a refused command leaves no empty undo step.
             if (doc.selection().size() != 1)
                 return;
             const std::int64_t i = *doc.selection().begin();
             if (i < 0 || std::size_t(i) >= doc.annotations().size())
                 return;
             doc.recordUndo();
             // Edited as a copy and put back with replaceAnnotation, so the document takes part in
             // the change.
             Annotation a = doc.annotations()[std::size_t(i)];
             a.knockout = !a.knockout;
             doc.replaceAnnotation(std::size_t(i), std::move(a));
             refresh();
             // The selection is the same as before, but its listeners are told so that they read
             // the annotation's new value.
             if (doc.onSelectionChanged)
                 doc.onSelectionChanged();
         }},
        {"ctxCardForward",
         [&] { redrawn(Arrangement::reorderLayer(doc, std::nullopt, Op::forward)); }},
        {"ctxCardBackward",
         [&] { redrawn(Arrangement::reorderLayer(doc, std::nullopt, Op::backward)); }},
        {"ctxCardToFront",
         [&] { redrawn(Arrangement::reorderLayer(doc, std::nullopt, Op::toFront)); }},
        {"ctxCardToBack",
         [&] { redrawn(Arrangement::reorderLayer(doc, std::nullopt, Op::toBack)); }},
        {"ctxBringForward", [&] { redrawn(Arrangement::reorderSelectionBlock(doc, Op::forward)); }},
        {"ctxSendBackward",
         [&] { redrawn(Arrangement::reorderSelectionBlock(doc, Op::backward)); }},
        {"ctxBringToFront", [&] { redrawn(Arrangement::reorderSelectionBlock(doc, Op::toFront)); }},
        {"ctxSendToBack", [&] { redrawn(Arrangement::reorderSelectionBlock(doc, Op::toBack)); }},
        {"ctxGroup", [&] { redrawn(SelectionCommands::groupSelection(doc)); }},
        {"ctxUngroup", [&] { redrawn(SelectionCommands::ungroupSelection(doc)); }},
        {"ctxUnionShapes", [&] { redrawn(ShapeUnion::unionSelectedShapes(doc)); }},
        {"ctxCreateClip", [&] { redrawn(ClippingMasks::createClippingMask(doc)); }},
        {"ctxReleaseClip", [&] { redrawn(ClippingMasks::releaseClippingMaskSelection(doc)); }},
        {"ctxAlignLeft", [&] { align(Alignment::Mode::left); }},
        {"ctxAlignCenterX", [&] { align(Alignment::Mode::centerX); }},
        {"ctxAlignRight", [&] { align(Alignment::Mode::right); }},
        {"ctxAlignTop", [&] { align(Alignment::Mode::top); }},
        {"ctxAlignCenterY", [&] { align(Alignment::Mode::centerY); }},
        {"ctxAlignBottom", [&] { align(Alignment::Mode::bottom); }},
        {"ctxAlignDistribX", [&] { align(Alignment::Mode::distributeH); }},
        {"ctxAlignDistribY", [&] { align(Alignment::Mode::distributeV); }},
        {"ctxRotate",
         [this] {
             // A quarter turn in radians: pi / 2 is 90 degrees. The observers are told afterwards
             // through pointer_.
             TransformSetters::rotateSelection(*styles_, std::numbers::pi / 2);
             if (pointer_.onStyleLiveUpdate)
                 pointer_.onStyleLiveUpdate();
         }},
        {"ctxRotateGroup",
         [this, &value] { TransformSetters::rotateSelectionRigid(*styles_, value.toDouble()); }},
        {"ctxFlipH", [this] { TransformSetters::flipSelection(*styles_, true); }},
        {"ctxFlipV", [this] { TransformSetters::flipSelection(*styles_, false); }},
        {"ctxCrop",
         [this, &doc] {
             // Set by the last contextMenuModel call; empty when the right click gave nothing to
             // crop.
             if (!pendingCropTarget_)
                 return;
             // Card and annotations exclude each other here: selecting the one clears the other,
             // so the selection matches the crop target.
             if (pendingCropTarget_->kind == CropTarget::Kind::card) {
                 doc.setSelection({});
                 doc.setCardSelected(true);
             } else {
                 doc.setSelection({pendingCropTarget_->index});
                 doc.setCardSelected(false);
             }
             // Set after the selection, so crop mode starts with its target already selected.
             pointer_.cropMode = pendingCropTarget_;
             // Takes the keyboard focus, so that keys pressed while cropping reach the canvas.
             setFocus(Qt::OtherFocusReason);
             refresh();
         }},
        {"ctxEditSmartObject",
         [this, &doc] {
             // Needs exactly one selected annotation, whose index is passed on, and a hook to open
             // it.
             if (doc.selection().size() == 1 && pointer_.onEditSmartObject)
                 pointer_.onEditSmartObject(std::size_t(*doc.selection().begin()));
         }},
        {"ctxAddAnchorCorner", [&] { anchors().addAnchor(ctxRightClickPoint_, false); }},
        {"ctxAddAnchorCurve", [&] { anchors().addAnchor(ctxRightClickPoint_, true); }},
        {"ctxToggleAnchorCurve", [&] { anchors().toggleAnchorCurve(); }},
        {"ctxDeleteAnchor", [&] { anchors().deleteAnchor(); }},
        {"ctxClearAnchors", [&] { anchors().clearAnchors(); }},
        {"ctxConvertToAnchors", [&] { anchors().convertToAnchors(); }},
        {"ctxTextToPath", [&] { anchors().textToPath(); }},
        {"ctxSplitTextRuns",
         [&] {
             // Checked before the dereference of begin(), which an empty selection would not
             // allow.
             if (doc.selection().size() != 1)
                 return;
             // The text session goes along, because the text to split may be open for typing.
             textRunsEdited(
                 TextRunEdits::splitTextByRuns(doc, text_->session(), *doc.selection().begin())
                     .error,
                 true);
         }},
        {"ctxRemoveBackground", [this] { MattingMenuCommands::removeBackground(*this); }},
        {"ctxMatting", [this, &value] { MattingMenuCommands::matting(*this, value, false); }},
        {"ctxMattingSubject", [this, &value] { MattingMenuCommands::matting(*this, value, true); }},
        {"ctxCardMatting",
         [this, &value] { MattingMenuCommands::cardMatting(*this, value, false); }},
        {"ctxCardMattingSubject",
         [this, &value] { MattingMenuCommands::cardMatting(*this, value, true); }},
        {"ctxRestoreBackground", [this] { MattingMenuCommands::restoreBackground(*this); }},
        {"ctxRestoreBackgroundCard", [this] { MattingMenuCommands::restoreBackgroundCard(*this); }},
        {"ctxUpscale", [this, &value] { MattingMenuCommands::upscale(*this, value); }},
        {"ctxMergeTexts",
         [&] {
             // A copy, so that the merge can change the selection while it works through the list.
             // It comes out in ascending index order: 5 and 2 selected give {2, 5}, whatever the
             // order of the clicks.
             const std::vector<std::int64_t> chosen(doc.selection().begin(), doc.selection().end());
             textRunsEdited(TextRunEdits::mergeTextAnnotations(doc, text_->session(), chosen).error,
                            false);
         }},
    };
    // A known name is handled here and not passed on. Any other goes with its value to
    // onContextCommand, and with no such hook set nothing happens.
    if (const auto it = commands.find(action); it != commands.end())
        it->second();
    else if (onContextCommand)
        onContextCommand(action, value);
}

} // namespace pictavo
