#include "editor/html/SmartObjectEntry.h"

#include "canvas/CanvasView.h"
#include "document/Annotation.h"
#include "document/payload/CapturedImage.h"
#include "document/payload/EditablePayload.h"
#include "editor/window/AnnotationEditor.h"
#include "foundation/Localization.h"
#include "foundation/Toast.h"
#include "platform/DebugLog.h"

#include <QGuiApplication>
#include <QPointer>
#include <QUrl>
#include <optional>

namespace pictavo {

namespace {

// Stored links are plain paths or file URLs.
std::filesystem::path localPath(const QString &stored) {
    const QString local =
        stored.startsWith(QStringLiteral("file:")) ? QUrl(stored).toLocalFile() : stored;
    return std::filesystem::path(local.toStdString());
}

// The embedded document with its base picture, when both decode.
std::optional<CapturedImage> embeddedDocument(const Annotation &a) {
    if (!a.smartPayload)
        return std::nullopt;
    try {
        EditablePayload payload = EditablePayload::fromJsonText(
            std::string_view(a.smartPayload->constData(), std::size_t(a.smartPayload->size())));
        auto capture = CapturedImage::fromPNGData(payload.baseImagePNG);
        if (!capture)
            return std::nullopt;
        capture->editable = std::move(payload);
        return capture;
    } catch (const std::exception &error) {
        DebugLog::log(std::string("smart object: the embedded document does not decode (") +
                      error.what() + "); the picture opens instead");
        return std::nullopt;
    }
}

std::optional<CapturedImage> plainPicture(const Annotation &a) {
    const std::optional<QByteArray> &png =
        a.objectFrameOriginalPNG ? a.objectFrameOriginalPNG : a.imagePNG;
    if (!png)
        return std::nullopt;
    return CapturedImage::fromPNGData(*png);
}

} // namespace

void routeSmartObject(const std::vector<Annotation> &annotations, int index,
                      const SmartObjectOpeners &open) {
    if (index < 0 || std::size_t(index) >= annotations.size())
        return;
    const Annotation &a = annotations[std::size_t(index)];
    if (a.tool != Tool::object)
        return;
    if (!a.htmlSource.isEmpty()) {
        // A still has nothing to play in a nested editor; Alt asks for the sheet regardless.
        if (open.altHeld() || !(a.htmlDuration > 0))
            open.presentHTMLEditSheet(index);
        else
            open.openHTMLSmartObjectWindow(index);
        return;
    }
    if (!a.videoObjectPath.isEmpty()) {
        const auto path = localPath(a.videoObjectPath);
        if (open.fileExists(path))
            open.presentLinkedVideo(path);
        else
            open.toast(LE("リンク元の動画が見つかりません"));
        return;
    }
    if (!a.linkedSourceURL.isEmpty()) {
        const auto path = localPath(a.linkedSourceURL);
        if (open.fileExists(path)) {
            open.presentLinkedSource(path);
            return;
        }
        open.toast(LE("リンク元が見つかりません。埋め込みコピーを編集します"));
    }
    std::optional<CapturedImage> capture = embeddedDocument(a);
    if (!capture)
        capture = plainPicture(a);
    if (capture)
        open.presentNested(*capture, index);
}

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
