#include "editor/window/SmartObjectOpening.h"

#include "canvas/CanvasView.h"
#include "document/payload/CapturedImage.h"
#include "editor/window/AnnotationEditor.h"
#include "foundation/Toast.h"
#include "platform/DebugLog.h"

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
        std::error_code error;
        return std::filesystem::is_regular_file(path, error);
    };
    open.presentHTMLEditSheet = [](int index) {
        DebugLog::log("smart object: the HTML edit sheet for object " + std::to_string(index) +
                      " is not available in this build");
    };
    // The nested HTML editor is not built yet: an animated object opens the sheet meanwhile.
    open.openHTMLSmartObjectWindow = open.presentHTMLEditSheet;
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
                if (!self || !self->canvas())
                    return;
                if (png && json)
                    self->canvas()->updateSmartObject(index, *png, *json);
                self->refreshEditedMark();
            });
    };
    open.toast = [](const QString &text) { Toast::show(text, 2.0); };
    return open;
}

void editSmartObject(AnnotationEditor &editor, int index) {
    if (!editor.canvas())
        return;
    routeSmartObject(editor.canvas()->document().annotations(), index, smartObjectOpeners(editor));
}

} // namespace pictavo
