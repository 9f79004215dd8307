#pragma once

#include "editor/sidebars/HistorySidebar.h"
#include "kit/feedback/EditorWorkflowState.h"

#include <QAbstractButton>

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QUrl>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pictavo {

// The local side of the editor's sidebar: one folder of the capture library drawn as the mode
// pill, the back row or the folders header, folder rows with their counts, then a thumbnail
// row per file, newest first, a page at a time. It keeps the multi-selection and its anchor,
// moves dropped files between folders and skips any rebuild when a listing equals the one
// shown. One per editor window; main thread.
class LibrarySidebar {
public:
    using Path = std::filesystem::path;
    static constexpr int pageSize = 50;
    static constexpr int largestThumbCache = 1200;

    explicit LibrarySidebar(HistorySidebar &sidebar);

    // Draws a listing, or the loading card while `loading`.
    void render(const HistorySidebar::Result &result, bool loading);
    // The cloud side while it cannot list: the pill and the signed-out card.
    void renderSignedOutCloud();
    // The next rendering rebuilds for certain, and the next reload shows the loading card.
    void invalidate();
    // How many renderings rebuilt the rows (a listing equal to the one shown rebuilds none).
    int rebuilds() const { return rebuilds_; }

    // Selection.
    void pick(const Path &url);
    void modClick(const Path &url, Qt::KeyboardModifiers modifiers);
    // The marquee replaces the multi-selection; at its end the anchor is the first selected.
    void rubberBand(const QRectF &rect, bool done);
    // The files a drag of `url`'s row carries: the multi-selection in display order when the
    // row belongs to one of two or more, else the row's file.
    QList<QUrl> dragURLs(const Path &url) const;
    std::optional<Path> anchor;

    // Folders and paging.
    void openFolder(const std::optional<std::string> &path);
    // Moves the files (the whole multi-selection when the first belongs to it) into a library
    // folder (none: the export folder); the open document follows to its new path.
    void moveFiles(const std::vector<Path> &files, const std::optional<std::string> &toSubfolder);
    void showMore();
    const std::vector<std::string> &displayedFolderNames() const { return folderNames_; }
    QAbstractButton *showMoreButton() const { return showMore_; }
    EditorWorkflowState *stateCard() const { return card_; }

    // "続きを表示する (%d/%d)" etc.: the meta line of a row ("M/d HH:mm · W×H", or the date
    // alone when the size is unknown).
    static QString rowMeta(std::chrono::system_clock::time_point mtime, QSize pixelSize);

private:
    void restoreFocus(bool pillHadFocus);
    bool pillHasFocus() const;
    void addRows(const HistorySidebar::Result &result);
    void addEmptyCard(const HistoryStore::Listing &listing);

    HistorySidebar &sidebar_;
    // Signatures of the last full rendering.
    std::vector<std::pair<Path, HistoryStore::Clock::time_point>> filesSig_;
    std::vector<std::string> foldersSig_;
    std::vector<std::string> folderNames_;
    std::optional<std::optional<std::string>> subfolderSig_;
    QPointer<QAbstractButton> showMore_;
    QPointer<EditorWorkflowState> card_;
    int rebuilds_ = 0;
};

} // namespace pictavo
