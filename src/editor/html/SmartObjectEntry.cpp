/*
 * Chooses the editor for one object annotation by testing its stored sources in a fixed order and
 * calling the matching callback in SmartObjectOpeners. Nothing here opens a window itself. The
 * local helpers turn stored links into paths and stored bytes into pictures, giving an empty
 * result when that fails so that the routing can try the next source.
 */
#include "editor/html/SmartObjectEntry.h"

#include "canvas/CanvasView.h"
#include "document/Annotation.h"
#include "document/payload/CapturedImage.h"
#include "document/payload/EditablePayload.h"
#include "foundation/Localization.h"
#include "platform/DebugLog.h"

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
        // Moved only now, because the picture above is decoded from the payload's own
        // baseImagePNG.
        capture->editable = std::move(payload);
        return capture;
    } catch (const std::exception &error) {
        DebugLog::log(std::string("smart object: the embedded document does not decode (") +
                      error.what() + "); the picture opens instead");
        return std::nullopt;
    }
}

std::optional<CapturedImage> plainPicture(const Annotation &a) {
    // The object frame's original is preferred; imagePNG serves only when no original is stored,
    // not when the original fails to decode.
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
    // HTML is tested first and returns in both branches. The negated comparison counts a NaN
    // duration as a still, like 0.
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
        // No return here: control goes on to the embedded document below.
        open.toast(LE("リンク元が見つかりません。埋め込みコピーを編集します"));
    }
    std::optional<CapturedImage> capture = embeddedDocument(a);
    if (!capture)
        capture = plainPicture(a);
    if (capture)
        open.presentNested(*capture, index);
}

} // namespace pictavo
