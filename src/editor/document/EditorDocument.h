#pragma once

#include "cloud/CloudFile.h"
#include "document/payload/CapturedImage.h"

#include <QByteArray>
#include <QString>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

class QMessageBox;
class QWidget;

namespace pictavo {

class CanvasView;

// The answer to the unsaved-changes question, in the order of its buttons.
enum class SaveChoice { save, discard, cancel };

// What a stash of unsaved edits came to. `failed` means the edits live only in memory: the
// caller must keep this editor (hold it) instead of loading another document into it.
enum class StashOutcome { nothingToStash, stashed, failed };

// The document side of one editor: which canvas shows the document, which library file it
// belongs to, whether it has unsaved edits, and how it is saved, stashed as a draft, or left.
// The window owns one and installs the hooks; the canvas is not owned (the window replaces it on
// every load and tells this object with setCanvas).
//
// Only saveToMaster and the nested apply mark the document saved; exports and copies never do.
class EditorDocument {
public:
    // A nested child editor's result for its parent: the flattened PNG (without an embedded
    // document) and the document as JSON; either is absent when it could not be made.
    using NestedDone = std::function<void(const std::optional<QByteArray> &png,
                                          const std::optional<QByteArray> &json)>;

    struct Hooks {
        // Whether the editor shows a video (false until video mode exists).
        std::function<bool()> isVideoMode;
        // Unsaved state of a video document; compared by the canvas's edit revision once video
        // mode lands. Absent: a video document counts as saved.
        std::function<bool()> videoHasUnsavedEdits;
        // The video project save's reply ("ok" true on success); absent until video mode lands,
        // and then a video document cannot be saved here.
        std::function<nlohmann::json()> videoSaveProjectReporting;
        // The editor's terminal content key, and rebinding a terminal from an old key to the
        // current one (a document that gets a file changes its key). Either may be absent.
        std::function<QString()> terminalContentKey;
        std::function<void(const QString &oldKey)> rebindTerminalKey;
        // The window the question is modal to (none: application-modal).
        std::function<QWidget *()> dialogParent;
        // Called with the question box once it shows; tests answer it from here (a click on a
        // button, or Escape).
        std::function<void(QMessageBox &box)> questionShown;
        // A toast (a Japanese source text); Toast::show when absent.
        std::function<void(const QString &text, double seconds)> showToast;
        // The library changed on disk; posts HistoryStore::didChange when absent.
        std::function<void()> historyChanged;
    };

    EditorDocument() = default;
    explicit EditorDocument(Hooks hooks) : hooks_(std::move(hooks)) {}
    explicit EditorDocument(CanvasView *canvas, Hooks hooks = {})
        : hooks_(std::move(hooks)), canvas_(canvas) {}
    EditorDocument(const EditorDocument &) = delete;
    EditorDocument &operator=(const EditorDocument &) = delete;
    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }
    Hooks &hooks() { return hooks_; }

    // --- State
    CanvasView *canvas() const { return canvas_; }
    void setCanvas(CanvasView *canvas) { canvas_ = canvas; }
    // The document's file in the capture library; absent while it has none.
    std::optional<std::filesystem::path> currentHistoryURL;
    // The cloud file this editor shows, and its downloaded copy: saving writes back over that
    // cloud file. Absent while the editor shows anything else; every load clears it.
    struct OpenCloudFile {
        CloudFile file;
        std::filesystem::path tempURL;
    };
    std::optional<OpenCloudFile> cloudEditSession;
    // Set when the user edits the framing; cleared by every successful save.
    bool userEditedFraming() const { return userEditedFraming_; }
    void setUserEditedFraming(bool edited);
    // Present while this editor edits a nested smart object of a parent editor.
    NestedDone nestedOnDone;

    // After every change of the unsaved state that goes through this object (saves, stashes,
    // discards, framing edits, refreshUnsavedState): the window sets its modified mark and the
    // history row's badge from the argument.
    std::function<void(bool unsaved)> onUnsavedStateChanged;

    // Image mode: the canvas is dirty, the framing was edited or the capture itself was
    // replaced. Video mode: the video hook.
    bool hasUnsavedEdits() const;
    // A command replaced the capture itself (a crop, background removal, turning the card, or
    // undoing or redoing one): the new canvas holds edits that no save has written.
    void captureReplaced();
    // The document as it is now counts as saved (canvas markers moved, framing flag cleared).
    void markClean();
    // Tells onUnsavedStateChanged the current state (after a load, a canvas edit, a reveal).
    void refreshUnsavedState();

    // A document was just loaded onto the canvas (after restore or the default framing): it
    // belongs to `historyURL` and starts clean, except a reopened draft, which counts as unsaved
    // at once and keeps its file's draft mark. Reports the unsaved state.
    void documentLoaded(std::optional<std::filesystem::path> historyURL, bool reopenedDraft);

    // --- Leaving and saving
    // Asks whether to save unsaved changes, window-modal; `discard` at once without unsaved
    // edits. Escape answers `cancel`.
    SaveChoice confirmUnsavedChanges();
    // The same, modal to `parent` instead of the dialogParent hook's window.
    SaveChoice confirmUnsavedChanges(QWidget *parent);
    // The question every unsaved-changes prompt asks: about the video in video mode, else about
    // the screenshot (localised).
    QString unsavedChangesQuestion() const;
    // Stores the document safely: a nested child applies to its parent, a video saves its
    // project, an image writes the library file (toast with the file name). False, with a toast,
    // when nothing was stored.
    bool saveBeforeLeaving();
    // Writes an editable PNG as the document's library file: over currentHistoryURL when that is
    // a PNG in the save folder, else as a new library file that becomes currentHistoryURL (a
    // library JPEG is not overwritten with PNG bytes). Marks the document saved and removes the
    // draft mark. None (nothing changed) on failure.
    std::optional<std::filesystem::path> saveToMaster(const QByteArray &png);
    // The user chose not to keep the edits: a draft stashed into the library file is undone
    // (the file's previous document comes back, a file the stash created returns to the plain
    // capture), the draft mark goes, and the editor counts as clean.
    void clearDraftState();
    // Saves unsaved image edits as a marked draft in the library before the document is
    // replaced or the editor held.
    StashOutcome stashDraftIfUnsaved();

    // --- Nested child editors
    // The flattened PNG and JSON document handed to a parent.
    std::pair<std::optional<QByteArray>, std::optional<QByteArray>> nestedResult() const;
    // Quick save of a nested child: the parent gets the document, the callback stays, the
    // document counts as saved, toast. False without a callback.
    bool applyToParent();
    // Ctrl-S: the nested apply, or the editable PNG written by saveToMaster, with its toast.
    bool quickSave();

    // Done in image mode: the editable PNG written as the library file. `saved` false (toast
    // "書き出しに失敗しました") keeps the window; otherwise `capture` is the saved file as a
    // capture for the quick-access overlay (absent when it does not read back).
    struct DoneSave {
        bool saved = false;
        std::optional<CapturedImage> capture;
    };
    DoneSave saveForDone();

    // --- Save as
    // Writes data the save menu produced to the file the user chose, atomically (the old file
    // stays whole when the write fails), with the toast "保存しました: <name>" or
    // "保存に失敗しました". The document's own state does not change: a file saved elsewhere is an
    // export.
    bool writeChosenFile(const std::filesystem::path &file, const QByteArray &data);

private:
    // Whether the document's file may be rewritten in place: a PNG in the save folder.
    bool historyFileIsLibraryPNG() const;
    void toast(const QString &text) const;
    void postHistoryChanged() const;
    QString terminalKey() const;
    void rebind(const QString &oldKey) const;

    Hooks hooks_;
    CanvasView *canvas_ = nullptr;
    bool userEditedFraming_ = false;
    bool captureReplaced_ = false;
};

} // namespace pictavo
