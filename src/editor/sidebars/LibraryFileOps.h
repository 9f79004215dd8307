#pragma once

#include <QPoint>
#include <QString>
#include <QVariant>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QDialog;
class QMenu;
class QMessageBox;
class QWidget;

namespace pictavo {

class HistorySidebar;
class LibraryUploader;

// What the library sidebar's rows start on files and folders: the context menu and its move
// submenus, duplicating, deleting to the Trash (the editor moves on to the next file when its
// own document goes), making and deleting folders, and uploading. Made for one call on the
// sidebar of one editor window; main thread.
class LibraryFileOps {
public:
    using Path = std::filesystem::path;
    static constexpr int moveMenuDeepest = 2;

    struct Hooks {
        // Toasts; empty: Toast::show.
        std::function<void(const QString &, double)> toast;
        // Every question and sheet just before it waits for its answer (tests answer here).
        std::function<void(QDialog &)> dialogShown;
        // The context menu instead of popping it up (tests read it here).
        std::function<void(QMenu &)> menuShown;
        // The cloud upload; none until the cloud client installs one.
        std::shared_ptr<LibraryUploader> uploader;
    };
    static Hooks &hooks();
    static void toast(const QString &message, double seconds);

    explicit LibraryFileOps(HistorySidebar &sidebar) : sidebar_(sidebar) {}

    // The files a right click on `clicked` acts on: the multi-selection in display order when
    // the file belongs to it, else the file alone.
    std::vector<Path> targets(const Path &clicked) const;
    QMenu *contextMenu(const std::vector<Path> &targets, QWidget *parent = nullptr);
    // One level of the move submenu: "this folder" first, then the subfolders, with submenus
    // down to `moveMenuDeepest`.
    QMenu *folderMoveMenu(const std::optional<std::string> &under,
                          const std::vector<Path> &targets, int depth, QWidget *parent);
    void showContextMenu(const Path &clicked, const QPoint &globalPos);

    // Menu actions: each reads its files from the item's data and does nothing with any other
    // shape of data.
    void menuDuplicate(const QVariant &represented, bool includeSidecars);
    void menuDelete(const QVariant &represented);
    void menuMove(const QVariant &represented);
    void menuUpload(const QVariant &represented);

    void duplicate(const std::vector<Path> &files, bool includeSidecars);
    // Asks, then moves the files to the Trash.
    void deleteHistoryFiles(const std::vector<Path> &files);
    void promptNewFolder();
    void deleteFolderPressed(int index);
    void upload(const std::vector<Path> &files);

    static QVariant filesData(const std::vector<Path> &files);

    // Shared with the cloud side. "削除" (default, Return) and "キャンセル" (Escape) added to a
    // question, which the dialogShown hook may answer; whether "削除" was chosen.
    static bool confirmDeletion(QMessageBox &box);
    // The window-modal new-folder sheet ("新規フォルダ", `where`, a name field, "作成" and
    // "キャンセル"); the typed text, or none when cancelled.
    static std::optional<QString> askFolderName(QWidget *parent, const QString &where);

private:
    HistorySidebar &sidebar_;
};

} // namespace pictavo
