#pragma once

#include "cloud/CloudFiles.h"
#include "document/library/HistoryStore.h"
#include "document/payload/CapturedImage.h"
#include "editor/sidebars/HistoryThumbnail.h"
#include "editor/state/EditorState.h"
#include "kit/rows/HistoryThumbButton.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <vector>

class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace pictavo {

class CloudFileRowView;
class HistoryRubberBandView;
class LibrarySidebar;
class SidebarFrame;

// The editor's history sidebar: the capture library (the export folder or its current
// subfolder) listed with thumbnails, or the cloud files. A local reload lists off the main
// thread; every reload is a new generation, and only the newest generation's result is drawn.
// The rows show the document this window edits, unsaved edits and work running in held
// editors; an 8-second timer keeps those badges current.
class HistorySidebar : public QObject {
public:
    using Path = std::filesystem::path;
    // A local listing: its files, and the thumbnail of each that could be read.
    struct Result {
        HistoryStore::Listing listing;
        std::map<Path, QImage> thumbnails;
        // The pixel size each thumbnail reports (the file's, not the thumbnail's).
        std::map<Path, QSize> pixelSizes;
        // Thumbnails decoded by this load, for the shared cache once the result is applied.
        std::vector<std::pair<QString, HistoryThumbnail>> decoded;
    };
    // What the sidebar reaches outside itself (type-level; the library sidebar's rows and
    // listing task, the thumbnail cache and the cloud client install theirs).
    struct Hooks {
        // Lists a folder; runs on a worker and should stop early once `stop` is requested.
        // Empty: `HistoryStore::listing`.
        std::function<HistoryStore::Listing(const Path &folder, const std::string &query, int limit,
                                            std::stop_token stop)>
            listing;
        // The thumbnail of a listed file, 240 pixels at most; runs on the same worker.
        // Empty: the file read scaled down.
        std::function<QImage(const Path &file)> thumbnail;
        // Draws a listing into the sidebar; empty: the built-in rows. `loading` marks the
        // placeholder drawn while a new target lists.
        std::function<void(HistorySidebar &, const Result &, bool loading)> renderLocal;
        // Draws the cloud list (the cloud sidebar's wave); empty: an empty list.
        std::function<void(HistorySidebar &)> renderCloud;
        // Whether the keychain holds a cloud token; empty: none.
        std::function<std::optional<std::string>()> cloudToken;
        // Lists the personal or team space; `done` runs on the main thread with the listing or
        // the error.
        std::function<void(bool team, const std::string &token,
                           std::function<void(CloudFiles::Result<CloudFiles::Listing>)> done)>
            listCloud;
        // Whether the signed-in account has a team.
        std::function<bool()> accountHasTeam;
        // Deletes library files; empty: the library's confirmation and deletion.
        std::function<void(const std::vector<Path> &)> deleteFiles;
        // Forgets the window's cached cloud listing (files, folders, usage).
        std::function<void(HistorySidebar &)> forgetCloudListing;
        // Subscribes the window to the cloud account's changes (once per window).
        std::function<void(HistorySidebar &)> subscribeCloudState;
        // Whether the pointer is over the sidebar's scroll view; empty: the cursor's position.
        std::function<bool(const HistorySidebar &)> pointerOver;
    };
    static Hooks &hooks();

    // What the sidebar asks of its editor window (installed by the editor).
    struct Window {
        // The window's sidebar state: the mode, the search text and the page limit.
        std::function<EditorHistoryState &()> history;
        // The library file of the window's document: it follows its file when the file moves,
        // and is let go when the file is deleted.
        std::function<std::optional<Path> &()> libraryFile;
        // The window, the parent of the sidebar's questions.
        std::function<QWidget *()> widget;
        // The file the window shows, if any, and whether it has unsaved edits.
        std::function<std::optional<Path>()> documentURL;
        std::function<bool()> hasUnsavedEdits;
        // The id of the cloud file open for editing, if any.
        std::function<std::optional<std::string>()> editedCloudFileID;
        // The interactive switch to a library file, behind the leave question.
        std::function<void(const Path &url)> requestSwitch;
        // The window's own close path.
        std::function<void()> close;
        // `url` replaces the window's document: a read capture, or a movie.
        std::function<void(const CapturedImage &capture, const Path &url)> loadCapture;
        std::function<void(const Path &url)> openVideo;
        // Opens a cloud file for editing in the window.
        std::function<void(const CloudFile &file, CloudFileRowView *row)> editCloudFile;
        // Whether any editor is held in the background, and whether the one holding `url` runs
        // a busy terminal session (the row's working badge).
        std::function<bool()> anyHeld;
        std::function<bool(const Path &url)> workingInBackground;
        // The terminal pane's header follows its session's busy state.
        std::function<void()> refreshTerminalHeader;
    };

    static constexpr double badgeTimerSeconds = 8.0;
    static constexpr int firstLimit = 50;

    explicit HistorySidebar(Window window);
    ~HistorySidebar() override;

    // The sidebar column: the search field over the rows, in a scroll view.
    QScrollArea *scroll() const { return scroll_; }
    QLineEdit *search() const { return search_; }
    QVBoxLayout *stack() const { return stack_; }

    void reload();
    void updateRowStates();
    // Marks each row by whether it is in the multi-selection, and nothing else: a select-all
    // over thousands of rows touches no file and redraws only the rows that changed.
    void refreshMultiSelection();
    void refreshCloudFiles();
    // The stored cloud token for a cloud rendering: the keyring is read at most once per
    // rendering, and not at all when the listing that asked for the rendering has just read it.
    std::optional<std::string> cloudTokenForRendering();
    // A row's delete button: the file of that index, if there is one, is deleted.
    void deletePressed(int index);
    // Asks, then moves the files to the Trash (the deleteFiles hook when installed).
    void deleteFiles(const std::vector<Path> &files);
    // The library changed: reload on the next turn of the main queue.
    void libraryChanged();

    // The rows drawn, in display order, and the row of each file.
    const std::vector<Path> &urls() const { return urls_; }
    const std::map<Path, QPointer<HistoryThumbButton>> &rowByURL() const { return rowByURL_; }
    HistoryThumbButton *currentRow() const { return currentRow_; }
    std::set<Path> multiSelection;
    // Installs the rows of a listing (the row builder's result) and refreshes their states.
    void setRows(std::vector<std::pair<Path, HistoryThumbButton *>> rows);

    // Load state.
    const QUuid &loadID() const { return loadID_; }
    bool loading() const { return loading_; }
    bool showMoreLoading = false;
    bool cloudLoading() const { return cloudLoading_; }
    std::optional<QString> cloudLoadError;
    // The shown space's last good listing (files in the service's order, folders, usage); none
    // until one arrived, and again once it is forgotten. Written only by a listing whose space
    // and token are still the ones shown.
    std::optional<CloudFiles::Listing> cloudListing;
    // Whether the last drawing was the placeholder, and how many listings were drawn.
    bool placeholderShown() const { return placeholderShown_; }
    int listingsDrawn() const { return listingsDrawn_; }
    // Marks the display stale: the next reload draws the placeholder even for the same target.
    void markStale() { displayedStale_ = true; }

    // Row dates: "M/d HH:mm" in the C locale.
    static QString rowDate(const QDateTime &when);

    // The mode, the pill and the search (shared by both sides) and the local library.
    SidebarFrame &frame() { return *frame_; }
    LibrarySidebar &library() { return *library_; }
    const Window &window() const { return window_; }
    // What the cloud side reads of the editor: its window (the parent of its questions), the
    // search text, and the id of the cloud file open for editing.
    QWidget *editorWindow() const;
    QString historyQuery() const;
    std::optional<std::string> editedCloudFileID() const;
    SidebarMode mode() const;
    void setModeValue(SidebarMode mode);
    void setQuery(const QString &query);
    void forgetCloudListing();
    // The folder the local library lists now: the export folder or its current subfolder.
    static Path currentFolder();
    // Installs the files of a rendering (display order, every listed file) and their rows.
    void adoptRows(std::vector<Path> urls, std::map<Path, QPointer<HistoryThumbButton>> rows);
    // The rubber-band view behind the rows.
    HistoryRubberBandView *docView() const { return doc_; }

    // The canvas's keys while the pointer is over the sidebar (the keyboard stays on the
    // canvas). Select all: every listed file joins the multi-selection. A step (+1 down, -1 up)
    // opens the neighbouring document, or with `extend` (Shift) grows the multi-selection from
    // its anchor by one row instead. Each answers whether it took the key; false leaves it to
    // the canvas.
    bool pointerOverSidebar() const;
    bool selectAllOverride();
    bool historyNav(int step, bool extend);

protected:
    // Ctrl+A and the vertical arrows typed while the list itself has the keyboard (after a
    // rubber band or a modified click) take the same paths as from the canvas.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reloadCloud();
    void reloadLocal();
    void apply(const QUuid &id, const Path &dir, const std::optional<std::string> &subfolder,
               const std::string &query, Result result);
    void draw(const Result &result, bool loading);
    void clearRows(bool keptComeBack = false);
    // A reload whose cloud rendering takes `token`, just read from the keyring.
    void reloadWithToken(const std::optional<std::string> &token);
    void armBadgeTimer();

    Window window_;
    std::unique_ptr<SidebarFrame> frame_;
    std::unique_ptr<LibrarySidebar> library_;
    QScrollArea *scroll_ = nullptr;
    HistoryRubberBandView *doc_ = nullptr;
    QLineEdit *search_ = nullptr;
    QVBoxLayout *stack_ = nullptr;
    std::vector<Path> urls_;
    std::map<Path, QPointer<HistoryThumbButton>> rowByURL_;
    QPointer<HistoryThumbButton> currentRow_;
    QUuid loadID_;
    std::optional<Path> loadDirectory_;
    std::string loadQuery_;
    std::shared_ptr<std::stop_source> loadStop_;
    bool loading_ = false;
    bool displayedStale_ = true;
    bool placeholderShown_ = false;
    int listingsDrawn_ = 0;
    bool badgeTimerArmed_ = false;
    bool cloudLoading_ = false;
    bool cloudRefreshQueued_ = false;
    // Where the cloud rendering's retired widgets wait for their deletion.
    QPointer<QWidget> retired_;
    // The token handed from a listing's start or end to the rendering it asks for.
    std::optional<std::optional<std::string>> handedToken_;
    // The far end of a Shift+arrow extension; its near end is the library's anchor.
    std::optional<Path> extendEnd_;
};

} // namespace pictavo
