#pragma once

#include "cloud/CloudAccount.h"
#include "cloud/CloudFiles.h"
#include "kit/feedback/EditorWorkflowState.h"
#include "kit/rows/CloudFileRowView.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QMenu;

namespace pictavo {

class AnnotationEditor;
class CloudFileList;
class HistorySidebar;

// The editor's sidebar while it shows a cloud space (the personal one or the team's): the
// signed-out card, the loading and error cards, the folder tree with its navigation, new and
// deleted folders and drops that move files, a row per file of the current folder with its
// thumbnail and actions, and the storage figures. It fills the history sidebar's cloud hooks;
// one per editor window, made on the window's first cloud rendering. Main thread.
class CloudSidebar : public QObject {
public:
    struct Hooks {
        // Opens a file for editing in the window (the cloud editing installs it).
        std::function<void(AnnotationEditor &, const CloudFile &, CloudFileRowView *)> editFile;
        // Hands an https link to the desktop; empty: the desktop's browser.
        std::function<bool(const std::string &url)> openURL;
        // Starts the browser sign-in; empty: the cloud account's.
        std::function<void()> signIn;
    };
    static Hooks &hooks();
    // Fills HistorySidebar::hooks() with the cloud side.
    static void install();
    // The cloud side of `sidebar`, made on first use.
    static CloudSidebar &of(HistorySidebar &sidebar);

    explicit CloudSidebar(HistorySidebar &sidebar);
    ~CloudSidebar() override;

    // The rebuild: the header, then the signed-out card or the signed-in listing.
    void render();
    // The open cloud file's row is marked, every other row not.
    void updateRowStates();
    // Moves the files (duplicates once) into `folder` (none: the root), then lists again.
    void moveFiles(const std::vector<std::string> &ids, const std::optional<std::string> &folder);
    void promptNewFolder();
    // The delete badge of the folder row `tag` of the last rendering.
    void deleteFolderPressed(int tag);
    // The "移動" submenu of a file's row.
    QMenu *moveMenu(const CloudFile &file);
    // Once per window: the account's sign-in state and team.
    void subscribe();

    // The folder currently browsed in the shown space (none: its root).
    std::optional<std::string> currentFolder() const;
    void setCurrentFolder(std::optional<std::string> folder);

    // What the last rendering built.
    const std::map<std::string, QPointer<CloudFileRowView>> &rows() const { return rowByID_; }
    const std::vector<std::string> &folderTags() const { return folderTags_; }
    EditorWorkflowState *card() const { return card_; }
    int renderings() const { return renderings_; }
    // File rows built since the window's first cloud rendering (a rebuild reuses the rows of
    // files it showed before).
    int rowsBuilt() const;

private:
    void renderSignedIn();
    void addLoadState();
    CloudFileRowView *fileRow(const CloudFile &file);
    CloudFileList &fileList();
    bool teamMode() const;
    CloudFiles::Space space() const;
    std::vector<std::string> knownFolders() const;
    void menuLevel(QMenu *menu, const std::optional<std::string> &parent, int depth,
                   const std::string &fileID, const std::vector<std::string> &known);

    HistorySidebar &sidebar_;
    std::map<std::string, QPointer<CloudFileRowView>> rowByID_;
    std::vector<std::string> folderTags_;
    QPointer<EditorWorkflowState> card_;
    QPointer<CloudFileList> fileList_;
    std::optional<CloudAccount::Token> accountSub_;
    std::optional<CloudAccount::TeamInfo> lastTeam_;
    int renderings_ = 0;
};

} // namespace pictavo
