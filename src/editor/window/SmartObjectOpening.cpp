/*
 * Connects smart-object editing to a live editor: editSmartObject passes the canvas's annotations,
 * the index and a set of closures to routeSmartObject. Closures that need the editor hold it
 * through a QPointer and test it when they run, because a closure can outlive the editor. What a
 * nested editor produces comes back through a callback and is written to the canvas by object
 * index.
 */
#include "editor/window/SmartObjectOpening.h"

#include "canvas/CanvasView.h"
#include "document/payload/CapturedImage.h"
#include "editor/html/HTMLEditSheet.h"
#include "editor/window/NestedHTMLEditor.h"
#include "editor/video/VideoMode.h"
#include "editor/window/AnnotationEditor.h"
#include "foundation/Toast.h"
#include "kit/hosting/EditorKeyWindow.h"

#include <QGuiApplication>
#include <QPointer>

namespace pictavo {

SmartObjectOpeners smartObjectOpeners(AnnotationEditor &editor) {
    QPointer<AnnotationEditor> self(&editor);
    SmartObjectOpeners open;
    open.altHeld = [] {
        return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
    };
    open.fileExists = [](const std::filesystem::path &path) {
        // With an error code passed in, a path that can't be examined answers false instead of
        // throwing.
        std::error_code error;
        return std::filesystem::is_regular_file(path, error);
    };
    open.presentHTMLEditSheet = [self](int index) {
        if (self)
            HTMLEditSheet::present(htmlEditSheetHost(*self), index);
    };
    open.openHTMLSmartObjectWindow = [self](int index) {
        if (self)
            NestedHTMLEditor::open(*self, index);
    };
    open.presentLinkedVideo = [](const std::filesystem::path &path) {
        AnnotationEditor::presentLinkedVideoSmartObject(path);
    };
    open.presentLinkedSource = [](const std::filesystem::path &path) {
        AnnotationEditor::presentLinkedSmartObject(path);
    };
    open.presentNested = [self](const CapturedImage &capture, int index) {
        AnnotationEditor::presentNested(
            capture, [self, index](const std::optional<QByteArray> &png,
                                   const std::optional<QByteArray> &json) {
                // The editor or its canvas may be gone by the time the nested result arrives; the
                // result is then dropped.
                if (!self || !self->canvas())
                    return;
                // The object changes only when both picture and JSON arrive; with either missing
                // it stays as it was, though the edited mark is still refreshed.
                if (png && json)
                    self->canvas()->updateSmartObject(index, *png, *json);
                self->refreshEditedMark();
            });
    };
    open.toast = [](const QString &text) { Toast::show(text, 2.0); };
    return open;
}

HTMLEditSheet::Host htmlEditSheetHost(AnnotationEditor &editor) {
    QPointer<AnnotationEditor> self(&editor);
    HTMLEditSheet::Host host;
    // Canvas and window are read once, here, while the callbacks below check the editor on each
    // call.
    host.canvas = editor.canvas();
    host.window = editor.window();
    host.refreshEditedMark = [self] {
        if (self)
            self->refreshEditedMark();
    };
    host.resetLiveObject = [self](std::int64_t index) {
        if (self)
            debugResetLiveObj(*self, index);
    };
    host.toast = [](const QString &text) { Toast::show(text, 2.0); };
    return host;
}

void debugResetLiveObj(AnnotationEditor &editor, std::int64_t index) {
    CanvasView *canvas = editor.canvas();
    if (!canvas)
        return;
    // The frame shown for the object came from its old movie; the next paint asks for one of
    // the new movie, and video mode's reader for it starts afresh.
    canvas->viewState().videoObjectFrames.erase(index);
    editor.videoMode().liveFrames().resetObject(index);
    canvas->refresh();
}

void editSmartObject(AnnotationEditor &editor, int index) {
    // The canvas is dereferenced below, so without one the request ends here.
    if (!editor.canvas())
        return;
    routeSmartObject(editor.canvas()->document().annotations(), index, smartObjectOpeners(editor));
}

} // namespace pictavo
