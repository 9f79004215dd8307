/*
 * Routes dropped files and images to whatever inserts them. performDrop settles the drop point,
 * hands each local file to handleDroppedURL, and turns to the drag's own image data only when no
 * file was taken and none was refused as a cycle. handleDroppedURL tests for a cycle first and
 * then chooses video, audio or image. Since every refusal returns false, the static
 * debugLastDropRejectedCycle is how performDrop tells a cycle from another failure.
 */
#include "canvas/interaction/CanvasDrop.h"

#include "canvas/interaction/ObjectInsertion.h"
#include "canvas/interaction/SmartObjectRefs.h"
#include "canvas/state/CanvasDocument.h"
#include "document/payload/PNGSidecar.h"
#include "foundation/Localization.h"
#include "platform/Clipboard.h"
#include "platform/DebugLog.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>

namespace pictavo {

bool CanvasDrop::debugLastDropRejectedCycle = false;

namespace {

// The file's bytes when it is a regular file no larger than an image object may be read from.
std::optional<QByteArray> readDroppedImageFile(const std::filesystem::path &file) {
    const QString path = QString::fromStdString(file.string());
    const QFileInfo info(path);
    if (!info.isFile()) {
        DebugLog::log("drop: not a regular file");
        return std::nullopt;
    }
    if (info.size() > ObjectInsertion::maxImageBytes) {
        DebugLog::log("drop: file too large (" + std::to_string(info.size()) + " bytes)");
        return std::nullopt;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Asks for one byte more than the limit: a file that grew after the size check then shows up
    // as too large instead of being cut off silently.
    QByteArray bytes = f.read(ObjectInsertion::maxImageBytes + 1);
    if (f.error() != QFileDevice::NoError || bytes.size() > ObjectInsertion::maxImageBytes)
        return std::nullopt;
    return bytes;
}

} // namespace

void CanvasDrop::alertCycle(const QString &fileName) const {
    // An installed callback replaces the beep as well as the alert.
    if (onCycleRefused) {
        onCycleRefused(fileName);
        return;
    }
    QApplication::beep();
    QWidget *window = alertParent ? alertParent->window() : nullptr;
    auto *box = new QMessageBox(
        QMessageBox::Warning, LE(QStringLiteral("循環参照になるため配置できません")),
        LE(QStringLiteral("循環参照になるため配置できません")), QMessageBox::Ok, window);
    box->setInformativeText(
        LE(QString::fromUtf8(
               "「%@」はこの作品自身、またはこの作品を含む作品です。"
               "スマートオブジェクトとして貼り付けると無限ループになるため配置できません。"),
           fileName));
    // open() returns at once, so the box lives on the heap and deletes itself when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Window modality needs a parent window to block; without one the box blocks the whole
    // application.
    box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    box->open();
}

bool CanvasDrop::handleDroppedURL(const std::filesystem::path &file, QPointF at) {
    const std::optional<std::filesystem::path> document =
        documentURLProvider ? documentURLProvider() : std::nullopt;
    // Tested before the type is looked at, so movies and sounds are refused for a cycle too.
    if (SmartObjectRefs::wouldCreateCycle(file, document)) {
        debugLastDropRejectedCycle = true;
        DebugLog::log("drop: refused, the file would contain the document");
        // While mcpDrivenChange is set no alert appears; the flag and the log entry still record
        // the refusal.
        if (!insertion_.document().mcpDrivenChange)
            alertCycle(QString::fromStdString(file.filename().string()));
        return false;
    }
    // Cleared for each file that passes, so that a later failure is not mistaken for an earlier
    // file's cycle.
    debugLastDropRejectedCycle = false;
    if (SmartObjectRefs::isVideoExtension(file)) {
        // Without a handler the movie counts as not taken; it is not tried as an image.
        if (!addVideoObject)
            return false;
        addVideoObject(file, at);
        return true;
    }
    if (SmartObjectRefs::isAudioExtension(file)) {
        if (!onDropAudio)
            return false;
        onDropAudio(file);
        return true;
    }
    const std::optional<QByteArray> bytes = readDroppedImageFile(file);
    if (!bytes)
        return false;
    // An editable PNG links back to its file and carries its document.
    if (std::optional<EditablePayload> payload = PNGSidecar::extract(*bytes))
        return insertion_.addImageAnnotation(*bytes, at, file, payload, false);
    return insertion_.addImageAnnotation(*bytes, at, std::nullopt, std::nullopt, false);
}

// The range test is written as "not inside", so a NaN coordinate, which fails every comparison,
// also falls back to the visible centre.
bool CanvasDrop::performDrop(const QMimeData &mime, QPointF at) {
    // A point off the document would put the object out of sight.
    if (!(at.x() >= 0 && at.y() >= 0 && at.x() <= insertion_.documentSize().width() &&
          at.y() <= insertion_.documentSize().height()))
        at = insertion_.visibleCenter();
    bool taken = false, refusedCycle = false, hadFiles = false;
    if (mime.hasUrls()) {
        for (const QUrl &url : mime.urls()) {
            // Remote URLs do not set hadFiles, so a drag with only such URLs goes on to its image
            // data and fails without a report from here.
            if (!url.isLocalFile())
                continue;
            hadFiles = true;
            if (handleDroppedURL(url.toLocalFile().toStdString(), at))
                taken = true;
            else if (debugLastDropRejectedCycle)
                refusedCycle = true;
        }
    }
    if (taken)
        return true;
    // A cycle has already been dealt with in handleDroppedURL, so neither the drag's image nor a
    // second message follows.
    if (refusedCycle)
        return false;
    const std::optional<QByteArray> bytes =
        Clipboard::imageBytes(mime, ObjectInsertion::maxImageBytes);
    if (bytes)
        return insertion_.addImageAnnotation(*bytes, at);
    // Files were dropped and none could be used: say so rather than do nothing.
    if (hadFiles)
        insertion_.reportImageFailure();
    return false;
}

bool CanvasDrop::canAccept(const QMimeData &mime) {
    return Clipboard::offersFilesOrImage(mime);
}

} // namespace pictavo
