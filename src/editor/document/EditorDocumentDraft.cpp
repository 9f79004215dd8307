#include "editor/document/EditorDocument.h"

#include "canvas/CanvasView.h"
#include "document/library/ImageSaver.h"
#include "document/payload/DraftMark.h"
#include "document/payload/PNGSidecar.h"
#include "document/payload/SidecarError.h"
#include "editor/document/DraftStashPng.h"
#include "platform/AtomicFile.h"
#include "platform/DebugLog.h"

namespace pictavo {

namespace fs = std::filesystem;

namespace {

std::string_view draftBytesView(const QByteArray &b) {
    return {b.constData(), std::size_t(b.size())};
}

std::optional<QByteArray> readDraftFile(const fs::path &file) {
    std::string bytes;
    if (!readFile(file, bytes))
        return std::nullopt;
    return QByteArray::fromStdString(bytes);
}

} // namespace

StashOutcome EditorDocument::stashDraftIfUnsaved() {
    const QString key = terminalKey();
    if (!hasUnsavedEdits()) {
        rebind(key);
        return StashOutcome::nothingToStash;
    }
    if (!canvas_ || (hooks_.isVideoMode && hooks_.isVideoMode())) {
        // A video's edits are no image document: the project save keeps them, not a draft.
        DebugLog::log("stash: unsaved edits that are no image document stay in memory");
        rebind(key);
        return StashOutcome::failed;
    }
    EditablePayload payload = canvas_->editablePayload();
    payload.draft = true;

    // Only a PNG of the library is rewritten by a stash: a file elsewhere is the user's own and
    // stays as it is, and a library JPEG is no place for PNG bytes; the draft then becomes a new
    // library file.
    if (historyFileIsLibraryPNG()) {
        if (const std::optional<QByteArray> file = readDraftFile(*currentHistoryURL)) {
            QByteArray stashed;
            try {
                stashed = DraftStashPng::stash(*file, payload);
            } catch (const std::exception &e) {
                DebugLog::log(std::string("stash: the draft could not be embedded: ") + e.what());
                rebind(key);
                return StashOutcome::failed;
            }
            std::string error;
            if (!writeFileAtomically(*currentHistoryURL, draftBytesView(stashed), &error)) {
                DebugLog::log("stash: the library file could not be written: " + error);
                rebind(key);
                return StashOutcome::failed;
            }
            DraftMark::set(*currentHistoryURL, true);
            postHistoryChanged();
            rebind(key);
            return StashOutcome::stashed;
        }
    }

    const std::optional<QByteArray> base = canvas_->document().image().data("png");
    if (!base) {
        DebugLog::log("stash: the capture could not be encoded");
        rebind(key);
        return StashOutcome::failed;
    }
    QByteArray stashed;
    try {
        stashed = DraftStashPng::stash(*base, payload);
    } catch (const std::exception &e) {
        DebugLog::log(std::string("stash: the draft could not be embedded: ") + e.what());
        rebind(key);
        return StashOutcome::failed;
    }
    const std::optional<fs::path> created = ImageSaver::save(draftBytesView(stashed), "png");
    if (!created) {
        DebugLog::log("stash: no new library file could be written");
        rebind(key);
        return StashOutcome::failed;
    }
    currentHistoryURL = *created;
    rebind(key);
    DraftMark::set(*created, true);
    postHistoryChanged();
    return StashOutcome::stashed;
}

void EditorDocument::clearDraftState() {
    if (currentHistoryURL && DraftMark::isSet(*currentHistoryURL)) {
        const fs::path file = *currentHistoryURL;
        std::optional<QByteArray> restored;
        bool leaveAsIs = false;
        if (const std::optional<QByteArray> data = readDraftFile(file)) {
            if (DraftStashPng::hasKeptDocument(*data)) {
                restored = DraftStashPng::unstash(*data);
            } else if (std::optional<EditablePayload> doc = PNGSidecar::extract(*data);
                       doc && doc->draft) {
                // A draft from before documents were kept aside: it becomes an ordinary entry.
                doc->draft = false;
                try {
                    restored = PNGSidecar::embedOrThrow(*doc, *data);
                } catch (const std::exception &e) {
                    DebugLog::log(std::string("discard: the draft could not be cleared: ") +
                                  e.what());
                }
            } else {
                leaveAsIs = true;
            }
        } else {
            DebugLog::log("discard: the draft file could not be read");
        }
        bool cleared = leaveAsIs;
        if (restored) {
            std::string error;
            cleared = writeFileAtomically(file, draftBytesView(*restored), &error);
            if (!cleared)
                DebugLog::log("discard: the draft file could not be written: " + error);
        }
        // A file that still holds the discarded edits keeps its mark, so it still shows as a
        // draft instead of passing for a saved document.
        if (cleared) {
            DraftMark::set(file, false);
            postHistoryChanged();
        }
    }
    markClean();
}

} // namespace pictavo
