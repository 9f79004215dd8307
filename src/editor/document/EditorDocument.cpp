/*
 * Tracks whether one editor's document differs from what is stored and writes it back to the
 * library or a chosen file. The unsaved state is computed on demand: in image mode from the
 * canvas's dirty mark and two flags, in video mode from a hook alone. The image save paths export
 * an editable PNG from the canvas and hand it to saveToMaster, which resets all three image
 * sources and then notifies the listeners. The success and failure toasts come from its callers.
 * Absent hooks fall back to a default or do nothing.
 */
#include "editor/document/EditorDocument.h"

#include "canvas/CanvasView.h"
#include "document/library/HistoryStore.h"
#include "document/library/ImageSaver.h"
#include "document/payload/DraftMark.h"
#include "editor/document/DocumentExport.h"
#include "foundation/Localization.h"
#include "foundation/Toast.h"
#include "platform/AtomicFile.h"
#include "platform/DebugLog.h"
#include "platform/NotificationCenter.h"

namespace pictavo {

namespace fs = std::filesystem;

// Compares the computed state before and after, so the callback runs only when the overall answer
// flips. Setting the flag on a canvas that is already dirty stores it but reports nothing.
void EditorDocument::setUserEditedFraming(bool edited) {
    const bool before = hasUnsavedEdits();
    userEditedFraming_ = edited;
    if (hasUnsavedEdits() != before)
        refreshUnsavedState();
}

bool EditorDocument::hasUnsavedEdits() const {
    // Video mode returns here, so neither the canvas nor the two flags can make a video document
    // count as unsaved.
    if (hooks_.isVideoMode && hooks_.isVideoMode())
        return hooks_.videoHasUnsavedEdits && hooks_.videoHasUnsavedEdits();
    return (canvas_ && canvas_->document().isDirty()) || userEditedFraming_ || captureReplaced_;
}

void EditorDocument::captureReplaced() {
    captureReplaced_ = true;
    refreshUnsavedState();
}

// Resets the three image-mode sources only. In video mode the report that follows still carries
// the video hook's answer.
void EditorDocument::markClean() {
    if (canvas_)
        canvas_->document().markSaved();
    userEditedFraming_ = false;
    captureReplaced_ = false;
    refreshUnsavedState();
}

void EditorDocument::refreshUnsavedState() {
    if (onUnsavedStateChanged)
        onUnsavedStateChanged(hasUnsavedEdits());
}

void EditorDocument::toast(const QString &text) const {
    if (hooks_.showToast)
        hooks_.showToast(text, 2.0);
    else
        Toast::show(text, 2.0);
}

void EditorDocument::postHistoryChanged() const {
    if (hooks_.historyChanged)
        hooks_.historyChanged();
    else
        NotificationCenter::shared().post(HistoryStore::didChange);
}

bool EditorDocument::historyFileIsLibraryPNG() const {
    // The extension is lowered first, so "shot.PNG" qualifies like "shot.png". The URL test has to
    // stay in front, since both later operands dereference it.
    return currentHistoryURL &&
           QString::fromStdString(currentHistoryURL->extension().string()).toLower() ==
               QLatin1String(".png") &&
           ImageSaver::isInSaveFolder(*currentHistoryURL);
}

QString EditorDocument::terminalKey() const {
    return hooks_.terminalContentKey ? hooks_.terminalContentKey() : QString();
}

void EditorDocument::rebind(const QString &oldKey) const {
    if (hooks_.rebindTerminalKey)
        hooks_.rebindTerminalKey(oldKey);
}

void EditorDocument::documentLoaded(std::optional<fs::path> historyURL, bool reopenedDraft) {
    currentHistoryURL = std::move(historyURL);
    if (canvas_)
        canvas_->document().markSaved();
    // The canvas was just marked saved, so in image mode this flag alone makes a reopened draft
    // count as unsaved.
    userEditedFraming_ = reopenedDraft;
    captureReplaced_ = false;
    if (reopenedDraft && currentHistoryURL)
        DraftMark::set(*currentHistoryURL, true);
    refreshUnsavedState();
}

bool EditorDocument::writeChosenFile(const fs::path &file, const QByteArray &data) {
    std::string error;
    // Empty data is refused before the write, so a failed export cannot replace the chosen file
    // with an empty one. The logged error text is blank in that case.
    if (data.isEmpty() ||
        !writeFileAtomically(file, std::string_view(data.constData(), std::size_t(data.size())),
                             &error)) {
        DebugLog::log("save as: the chosen file could not be written: " + error);
        toast(QStringLiteral("保存に失敗しました"));
        return false;
    }
    toast(LE(QStringLiteral("保存しました: %@"), QString::fromStdString(file.filename().string())));
    return true;
}

std::optional<fs::path> EditorDocument::saveToMaster(const QByteArray &png) {
    // Taken before currentHistoryURL can change: the key may depend on the file, and rebinding
    // needs the old one.
    const QString key = terminalKey();
    const std::string_view bytes(png.constData(), std::size_t(png.size()));
    fs::path written;
    if (historyFileIsLibraryPNG()) {
        std::string error;
        // A failed write returns before any member changes, so the document stays unsaved, keeps
        // its file and can be saved again.
        if (!writeFileAtomically(*currentHistoryURL, bytes, &error)) {
            DebugLog::log("save: the library file could not be written: " + error);
            return std::nullopt;
        }
        written = *currentHistoryURL;
    } else {
        const std::optional<fs::path> created = ImageSaver::save(bytes, "png");
        if (!created) {
            DebugLog::log("save: no new library file could be written");
            return std::nullopt;
        }
        written = *created;
        currentHistoryURL = written;
        rebind(key);
    }
    if (canvas_)
        canvas_->document().markSaved();
    userEditedFraming_ = false;
    captureReplaced_ = false;
    // The mark goes before the two notifications below, so a listener that looks it up while
    // handling them already finds a saved entry.
    DraftMark::set(written, false);
    refreshUnsavedState();
    postHistoryChanged();
    // Runs on each successful save. When a new file was created this is the second call with the
    // same old key, so the hook must accept a key it has already rebound.
    rebind(key);
    return written;
}

bool EditorDocument::saveBeforeLeaving() {
    // The nested case is tested first because a child's result belongs to its parent: no library
    // file is written for it.
    if (nestedOnDone)
        return applyToParent();
    if (hooks_.isVideoMode && hooks_.isVideoMode()) {
        if (!hooks_.videoSaveProjectReporting) {
            DebugLog::log("save: a video document cannot be saved before video mode exists");
            toast(QStringLiteral("書き出しに失敗しました"));
            return false;
        }
        const nlohmann::json reply = hooks_.videoSaveProjectReporting();
        const auto ok = reply.find("ok");
        // Only a boolean true counts as success. The type test comes before get, which would throw
        // on a reply such as {"ok": 1}; a reply without "ok" is a failure too.
        return ok != reply.end() && ok->is_boolean() && ok->get<bool>();
    }
    // Stays empty when there is no canvas, when the export yields nothing or when the write fails,
    // so one check below covers all three.
    std::optional<fs::path> saved;
    if (canvas_)
        if (const std::optional<QByteArray> png = DocumentExport::exportEditablePNG(*canvas_))
            saved = saveToMaster(*png);
    if (!saved) {
        toast(QStringLiteral("書き出しに失敗しました"));
        return false;
    }
    toast(
        LE(QStringLiteral("保存しました: %@"), QString::fromStdString(saved->filename().string())));
    return true;
}

// Tests neither nestedOnDone nor video mode, unlike saveBeforeLeaving, so the caller must have
// settled that this is a plain image document.
EditorDocument::DoneSave EditorDocument::saveForDone() {
    DoneSave result;
    std::optional<QByteArray> png;
    std::optional<fs::path> saved;
    if (canvas_)
        png = DocumentExport::exportEditablePNG(*canvas_);
    if (png)
        saved = saveToMaster(*png);
    if (!saved) {
        toast(QStringLiteral("書き出しに失敗しました"));
        return result;
    }
    result.saved = true;
    // Dereferencing png is valid here, because saved is set only when png was. The capture is
    // decoded from the exported bytes, not read back from disk, and a failed decode still leaves
    // result.saved true.
    result.capture = CapturedImage::fromPNGData(*png);
    if (result.capture)
        result.capture->sourceURL = *saved;
    return result;
}

bool EditorDocument::quickSave() {
    if (nestedOnDone)
        return applyToParent();
    std::optional<fs::path> saved;
    if (canvas_)
        if (const std::optional<QByteArray> png = DocumentExport::exportEditablePNG(*canvas_))
            saved = saveToMaster(*png);
    if (!saved) {
        toast(QStringLiteral("保存に失敗しました"));
        return false;
    }
    toast(
        LE(QStringLiteral("保存しました: %@"), QString::fromStdString(saved->filename().string())));
    return true;
}

} // namespace pictavo
