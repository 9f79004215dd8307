// How documents come into editor windows: the present decision carried out, the entry points,
// registration with its cascade, and the look-ups.
#include "editor/window/AnnotationEditor.h"
#include "editor/window/CloudEditSession.h"

#include "editor/video/VideoMode.h"

#include "canvas/CanvasView.h"
#include "document/library/HistoryStore.h"
#include "editor/document/DocumentOpening.h"
#include "editor/inspector/InspectorModeController.h"
#include "editor/terminal/EditorTerminal.h"
#include "editor/window/EditorRegistry.h"
#include "editor/window/EditorWindowGeometry.h"
#include "editor/window/PresentDecision.h"
#include "foundation/Localization.h"
#include "foundation/Toast.h"
#include "kit/hosting/EditorKeyWindow.h"
#include "platform/DebugLog.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace pictavo {

namespace {
// An editor on a capture: with its editable document restored when the base image decodes,
// else on the capture as it is. Answers whether the document was a draft when restored.
AnnotationEditor *constructRestoring(const CapturedImage &capture, bool *restored,
                                     bool *draft = nullptr) {
    // Without a payload the editor stays on the base image and draft is not written, so callers
    // that pass it start it at false.
    const DocumentOpening opening = DocumentOpening::choose(capture);
    // Callers do not delete the editor: reallyClosed ends it with deleteLater after a real close.
    auto *editor = new AnnotationEditor(opening.base);
    *restored = false;
    if (opening.payload) {
        editor->canvas()->restore(*opening.payload);
        // Comes after the restore, so the restored content is what counts as saved. A draft's
        // unsaved state is reported apart, through the draft argument.
        editor->canvas()->document().markSaved();
        // The inspector was filled from the new editor's defaults: it shows the restored
        // document now (a tilted card's yaw, its colours).
        if (InspectorModeController *mode = editor->inspectorMode())
            mode->updateInspectorMode();
        *restored = true;
        // Optional: the nested and linked openings do not ask for it.
        if (draft)
            *draft = opening.payload->draft;
    }
    return editor;
}
} // namespace

// More than a cast: the look-up builds the panels of the editor it finds. Answers null for a null
// entry and for a registered editor of another type, so the result needs a check wherever the
// entry may be missing.
AnnotationEditor *AnnotationEditor::from(RegisteredEditor *editor) {
    // Whoever reaches an editor through the registry (a command, a shortcut, a second window)
    // finds it whole, even one still showing only its picture.
    auto *found = dynamic_cast<AnnotationEditor *>(editor);
    if (found)
        found->ensurePanelsBuilt();
    return found;
}

AnnotationEditor *AnnotationEditor::debugCurrent() {
    return from(EditorRegistry::shared().debugCurrent());
}

// Compares top-level windows by pointer, so a child widget finds nothing; pass its window(). Only
// registry.editors() is searched, and every editor passed on the way gets its panels built by
// from().
AnnotationEditor *AnnotationEditor::editorFor(const QWidget *window) {
    if (!window)
        return nullptr;
    for (RegisteredEditor *e : EditorRegistry::shared().editors())
        if (AnnotationEditor *ed = from(e); ed && ed->window() == window)
            return ed;
    return nullptr;
}

std::optional<CapturedImage> AnnotationEditor::blankCanvasImage(int side) {
    // Accepts 1 to 16384. At four bytes a pixel the largest side already needs 16384 × 16384 × 4
    // bytes, which is 1 GiB, so the allocation can still fail and is tested below.
    if (side <= 0 || side > 16384)
        return std::nullopt;
    QImage image(side, side, QImage::Format_RGBA8888_Premultiplied);
    if (image.isNull())
        return std::nullopt;
    // A new QImage holds uninitialised pixels; without the fill the canvas would show leftover
    // memory.
    image.fill(Qt::transparent);
    return CapturedImage(image, QSizeF(side, side), std::nullopt, std::nullopt, true);
}

void AnnotationEditor::registerAndShow() {
    EditorRegistry &registry = EditorRegistry::shared();
    std::optional<QPoint> previous;
    // Read before addOpen puts this editor in the same list; afterwards the last entry could be
    // this window, and the cascade would start from itself.
    if (!registry.editors().empty())
        if (AnnotationEditor *last = from(registry.editors().back()))
            previous = last->window()->pos();
    registry.addOpen(this);
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen the placement still needs an area to work in, so a fixed 1440 by
    // 900 stands in.
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1440, 900);
    // Placed before it is brought to the front, so it comes forward already at its place in the
    // cascade.
    window_->move(EditorWindowGeometry::origin(window_->size(), avail, previous));
    bringToFront();
    canvas_->setFocus(Qt::OtherFocusReason);
    selectTool(Tool::select);
    // Waits for the next turn of the event loop, when the viewport may have a different size from
    // the one known during this call.
    QTimer::singleShot(0, this, [self = QPointer(this)] {
        if (self)
            self->refitIfViewportChanged();
    });
}

// Carries out what decidePresent chose. Cases that return have put the capture or its document
// into an existing window; cases that break go on to build a new editor at the end.
void AnnotationEditor::present(const CapturedImage &capture) {
    EditorRegistry &registry = EditorRegistry::shared();
    const PresentPlan plan =
        decidePresent(registry, TerminalSessionRegistry::shared(), capture.sourceURL);
    // May be null when a new window is to be made; that case does not touch it, while all the
    // others rely on it.
    AnnotationEditor *editor = from(plan.editor);
    using Action = PresentPlan::Action;
    switch (plan.action) {
    case Action::revealHeld:
        editor->reveal();
        return;
    case Action::bringToFront:
        // The window keeps its document; its pane shows that document's shell (a session asked
        // for meanwhile is mounted now).
        editor->bringToFront();
        editor->terminal().refreshMount();
        return;
    case Action::reuseParked:
        // Taken out of the parked place first; from there on it is treated like any open window
        // that is reused.
        registry.unpark();
        [[fallthrough]];
    case Action::reuse: {
        editor->bringToFront();
        // Unsaved edits go to the library as a draft first; when that fails they must not be
        // thrown away by the load: the editor is held with them and a new window opens.
        if (editor->document().stashDraftIfUnsaved() == StashOutcome::failed) {
            DebugLog::log("editor: the draft of the current document could not be saved; it "
                          "stays open in the background");
            editor->holdInBackground();
            break;
        }
        // The last argument marks a new document and not a step of the crop history: the history
        // is reset, and captureReplaced is skipped, so the file still counts as holding what is
        // shown.
        editor->loadCapture(capture, capture.sourceURL, true);
        return;
    }
    case Action::holdThenNew:
        // The current document keeps running in the background, and the capture gets a window of
        // its own below.
        editor->holdInBackground();
        break;
    case Action::makeNew:
        break;
    }
    bool restored = false, draft = false;
    AnnotationEditor *made = constructRestoring(capture, &restored, &draft);
    // Follows the markSaved in constructRestoring, so a reopened draft counts as unsaved again
    // after that clean mark.
    if (restored)
        made->document().documentLoaded(capture.sourceURL, draft);
}

// Ties the new editor to its library file in one of two ways: a restored document goes through
// documentLoaded with its draft mark, an unrestored capture only gets the path. With neither a
// payload nor a path it stays without a file.
AnnotationEditor *
AnnotationEditor::makeEditorRestoring(const CapturedImage &capture,
                                      std::optional<std::filesystem::path> historyURL) {
    bool restored = false, draft = false;
    AnnotationEditor *editor = constructRestoring(capture, &restored, &draft);
    if (restored) {
        editor->document().documentLoaded(historyURL, draft);
    } else if (historyURL) {
        editor->document().currentHistoryURL = historyURL;
    }
    return editor;
}

void AnnotationEditor::openInNewWindow(const std::filesystem::path &url,
                                       std::optional<QRect> frame) {
    // A video follows the rules of presentVideo, which may switch the front window instead of
    // making one; the frame is not used on that route.
    if (HistoryStore::isEditableAsVideo(url)) {
        presentVideo(url);
        return;
    }
    const auto capture = CapturedImage::load(url);
    if (!capture)
        return;
    AnnotationEditor *editor = makeEditorRestoring(*capture, url);
    if (frame)
        editor->window()->setGeometry(*frame);
    editor->bringToFront();
}

// Tries one source after another and stops at the first that gives a window: open editors, held
// ones, the parked one, the newest library file, a blank canvas. The message at the end appears
// only when all of them fail.
void AnnotationEditor::showLast() {
    EditorRegistry &registry = EditorRegistry::shared();
    if (!registry.editors().empty()) {
        from(registry.editors().back())->bringToFront();
        return;
    }
    if (!registry.heldEditors().empty()) {
        from(registry.heldEditors().back())->reveal();
        return;
    }
    // unpark both answers the parked editor and empties the place, so nothing more has to be
    // unregistered. With nothing parked, from() passes the null on and the search continues.
    if (AnnotationEditor *parked = from(registry.unpark())) {
        parked->bringToFront();
        return;
    }
    const auto recent = HistoryStore::recent(1);
    if (!recent.empty()) {
        if (HistoryStore::isEditableAsVideo(recent.front())) {
            presentVideo(recent.front());
            return;
        }
        // A newest file that cannot be loaded does not end the search; the blank canvas follows.
        if (const auto capture = CapturedImage::load(recent.front())) {
            present(*capture);
            return;
        }
    }
    if (const auto blank = blankCanvasImage(500)) {
        present(*blank);
        return;
    }
    Toast::show(QStringLiteral("編集できるキャプチャがありません"), 2.0);
}

AnnotationEditor *AnnotationEditor::presentNested(const CapturedImage &image,
                                                  EditorDocument::NestedDone onDone) {
    bool restored = false;
    AnnotationEditor *editor = constructRestoring(image, &restored);
    // The callback also marks the editor as nested: handleCloseRequest reads a set nestedOnDone as
    // a nested child when it decides about closing.
    editor->document().nestedOnDone = std::move(onDone);
    // Qt replaces [*] with the modified mark while the window is flagged as modified, so the title
    // has to contain it.
    editor->window()->setWindowTitle(LE("スマートオブジェクトを編集") + QStringLiteral("[*]"));
    return editor;
}

// Edits the source file itself: the document is tied to sourceURL and no nested callback is set.
// Answers null, after a message, when the source cannot be loaded.
AnnotationEditor *
AnnotationEditor::presentLinkedSmartObject(const std::filesystem::path &sourceURL) {
    const auto capture = CapturedImage::load(sourceURL);
    if (!capture) {
        Toast::show(QStringLiteral("リンク元を開けませんでした"), 2.0);
        return nullptr;
    }
    bool restored = false;
    AnnotationEditor *editor = constructRestoring(*capture, &restored);
    editor->document().currentHistoryURL = sourceURL;
    // The flag is cleared before the refresh, so the unsaved state is worked out without it.
    editor->document().setUserEditedFraming(false);
    editor->document().refreshUnsavedState();
    editor->window()->setWindowTitle(
        LE("リンク元を編集 — %@", QString::fromStdString(sourceURL.filename().string())) +
        QStringLiteral("[*]"));
    return editor;
}

// Video editing starts from an ordinary image editor on a 500 by 500 blank canvas. Null when that
// image cannot be made, which callers check.
AnnotationEditor *AnnotationEditor::makeBlankBaseEditor() {
    const auto blank = blankCanvasImage(500);
    return blank ? new AnnotationEditor(*blank) : nullptr;
}

void AnnotationEditor::presentVideo(const std::filesystem::path &url) {
    EditorRegistry &registry = EditorRegistry::shared();
    if (registry.editors().empty()) {
        // With no window open, an editor held for this same file is brought back with its work
        // before a new one is considered.
        if (AnnotationEditor *held = from(registry.heldEditorFor(url))) {
            held->reveal();
            return;
        }
        presentVideoNewWindow(url);
        return;
    }
    // The front window comes forward (also from the task bar) and switches, asking about its
    // unsaved work first.
    if (AnnotationEditor *last = from(registry.editors().back())) {
        last->bringToFront();
        last->requestSwitch(url);
    }
}

AnnotationEditor *AnnotationEditor::presentVideoNewWindow(const std::filesystem::path &url) {
    AnnotationEditor *editor = makeBlankBaseEditor();
    if (!editor)
        return nullptr;
    editor->document().currentHistoryURL = url;
    editor->enterVideoMode(url, false);
    editor->bringToFront();
    return editor;
}

// Null has two meanings: the user cancelled leaving the current document, or no base editor could
// be made. With newWindow set, the open document is not touched and no question is asked.
AnnotationEditor *AnnotationEditor::presentBlankVideo(QSizeF size, double seconds,
                                                      const Color &color, bool newWindow) {
    EditorRegistry &registry = EditorRegistry::shared();
    if (!newWindow && !registry.editors().empty()) {
        if (AnnotationEditor *last = from(registry.editors().back())) {
            switch (last->resolveLeaving()) {
            case LeaveResolution::cancelled:
                return nullptr;
            case LeaveResolution::proceed:
                last->bringToFront();
                // The new movie has no file yet. The path is dropped only after resolveLeaving,
                // which may still need it to save the old document.
                last->document().currentHistoryURL.reset();
                last->videoMode().presentBlankVideo(size, seconds, color);
                return last;
            case LeaveResolution::held:
                // resolveLeaving has already called holdInBackground for this answer, so only the
                // new window is left to do.
                break; // the document stays in the background; a new window follows
            }
        }
    }
    AnnotationEditor *editor = makeBlankBaseEditor();
    if (!editor)
        return nullptr;
    editor->videoMode().presentBlankVideo(size, seconds, color);
    editor->bringToFront();
    return editor;
}

// Always uses a window of its own, unlike presentVideo. The linked mark is set before video mode
// is entered, so it is in place from the start.
void AnnotationEditor::presentLinkedVideoSmartObject(const std::filesystem::path &url) {
    AnnotationEditor *editor = makeBlankBaseEditor();
    if (!editor)
        return;
    // The movie itself is edited: Done saves its project beside it and closes the window.
    editor->video_->nested().linked = true;
    editor->enterVideoMode(url, false);
    // Only the file name is shown: /a/b/clip.mp4 gives clip.mp4. Set after entering video mode, so
    // this title is the one that stays if entering changed it.
    editor->window()->setWindowTitle(
        LE("リンク元(動画)を編集 — %@", QString::fromStdString(url.filename().string())) +
        QStringLiteral("[*]"));
    editor->bringToFront();
}

AnnotationEditor *AnnotationEditor::openCloudInNewWindow(const CloudFile &file,
                                                         const std::filesystem::path &tmp,
                                                         std::optional<QRect> frame) {
    return CloudEditSession::openInNewWindow(file, tmp, frame);
}

} // namespace pictavo
