/*
 * Draws the local library listing into the sidebar's vertical stack and answers what is done with
 * its rows: clicks, marquee, drags, moves into folders and paging. A rendering compares the
 * listing with the signatures of the last full one; when they match, the row widgets stay, else
 * the stack is emptied and refilled from top to bottom. The selection, the map from path to row
 * and the display order live in the HistorySidebar, so the selection methods here read and write
 * its state. Actions that change what is listed call invalidate() before reload(), in that order.
 */
#include "editor/sidebars/LibrarySidebar.h"

#include "editor/sidebars/CloudSignInPrompt.h"
#include "kit/rows/RetireLayoutItems.h"
#include "platform/DebugLog.h"

#include "editor/sidebars/HistoryThumbCache.h"
#include "editor/sidebars/LibraryFileOps.h"
#include "editor/sidebars/SidebarFrame.h"
#include "editor/sidebars/SidebarSections.h"
#include "foundation/Localization.h"
#include "kit/controls/EditorButton.h"
#include "kit/controls/PillFace.h"
#include "kit/feedback/EditorWorkflowState.h"
#include "kit/icons/KitIcons.h"
#include "kit/pills/HoverDeleteView.h"
#include "kit/pills/SegmentedPill.h"
#include "kit/rows/HistoryRubberBandView.h"
#include "kit/rows/SidebarFolderRow.h"
#include "kit/theme/EditorTheme.h"

#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QLineEdit>
#include <QLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace pictavo {

namespace {

constexpr int libraryRowWidth = SidebarFrame::rowWidth;

// The show-more button: a rounded field with its title.
class ShowMoreButton : public EditorButton {
public:
    using EditorButton::EditorButton;

protected:
    void paintContent(QPainter &p) override {
        PillFace::paint(p, rect(), PillFace::fill(isEnabled(), isHovered()));
        p.setPen(isEnabled() ? EditorTheme::text() : EditorTheme::disabledText());
        p.setFont(EditorTheme::font(12));
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

// Compares spelling only, without touching the disk: "a/./b.png" equals "a/b.png", but a symbolic
// link and its target stay different.
bool sameLibraryFile(const std::filesystem::path &a, const std::filesystem::path &b) {
    return a.lexically_normal() == b.lexically_normal();
}

// The relative path of a folder named `name` inside the browsed subfolder.
std::string folderPathInCurrent(const std::string &name) {
    // No value and an empty string both mean the top folder, where the name is the whole path.
    // Inside "a/b", the name "c" gives "a/b/c".
    const auto sub = HistoryStore::currentSubfolder();
    return !sub || sub->empty() ? name : *sub + "/" + name;
}

// The last component of a relative folder path (the whole path when nothing remains).
QString lastFolderComponent(const std::string &path) {
    // Empty parts are skipped, so "trips/summer/" gives "summer". A path of slashes alone has no
    // parts and comes back unchanged.
    const QStringList parts =
        QString::fromStdString(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return parts.isEmpty() ? QString::fromStdString(path) : parts.last();
}

// A file's thumbnail when it cannot be decoded: an image symbol on a dim square, so the row
// can still be opened, moved or deleted.
const QImage &placeholderThumb() {
    // Built on the first call and kept, so the theme colour read then stays for later rows. The
    // offset 30 is (96 - 36) / 2, which centres the symbol in the square.
    static const QImage image = [] {
        QImage img(96, 96, QImage::Format_ARGB32_Premultiplied);
        img.fill(QColor(255, 255, 255, 14));
        QPainter p(&img);
        const QPixmap symbol = KitIcons::symbol(QStringLiteral("photo"), 36,
                                                EditorTheme::textFaint(), 1.0);
        if (!symbol.isNull())
            p.drawPixmap(30, 30, symbol);
        return img;
    }();
    return image;
}

} // namespace

LibrarySidebar::LibrarySidebar(HistorySidebar &sidebar) : sidebar_(sidebar) {
    // The callback holds a plain `this`, so this object has to live as long as the document view
    // can report a marquee.
    sidebar_.docView()->onRubberBand = [this](const QRectF &rect, bool done) {
        rubberBand(rect, done);
    };
}

QString LibrarySidebar::rowMeta(std::chrono::system_clock::time_point mtime, QSize pixelSize) {
    // Cut to whole seconds since the epoch of system_clock, which has to be the Unix epoch for the
    // Qt conversion to give the right date.
    const auto secs =
        std::chrono::duration_cast<std::chrono::seconds>(mtime.time_since_epoch()).count();
    QString meta = HistorySidebar::rowDate(QDateTime::fromSecsSinceEpoch(secs));
    // A default QSize is -1 × -1 and therefore invalid; callers pass it to leave the dimensions
    // out.
    if (pixelSize.isValid())
        meta += QStringLiteral(" \u00B7 %1\u00D7%2").arg(pixelSize.width()).arg(pixelSize.height());
    return meta;
}

void LibrarySidebar::invalidate() {
    filesSig_.clear();
    foldersSig_.clear();
    // This reset is what forces the rebuild. Cleared file and folder signatures alone would still
    // equal the listing of an empty folder.
    subfolderSig_.reset();
    sidebar_.markStale();
}

bool LibrarySidebar::pillHasFocus() const {
    // The ancestor test leaves out a focused pill that belongs to another window's sidebar.
    auto *focus = dynamic_cast<DSSegmentedPill *>(QApplication::focusWidget());
    return focus && sidebar_.scroll()->isAncestorOf(focus);
}

void LibrarySidebar::restoreFocus(bool pillHadFocus) {
    if (!pillHadFocus)
        return;
    // Relies on the pill being the first item of the stack, so whatever fills the stack has to add
    // the header row before anything else.
    QLayoutItem *first = sidebar_.stack()->itemAt(0);
    if (auto *pill = first ? dynamic_cast<DSSegmentedPill *>(first->widget()) : nullptr)
        pill->setFocus(Qt::OtherFocusReason);
}

// Prunes the selection, then either keeps the rows shown or rebuilds everything: pill, navigation
// row, folder rows, divider, caption, then the loading card, the file rows or the empty card, and
// last the show-more button.
void LibrarySidebar::render(const HistorySidebar::Result &result, bool loading) {
    // Read before the old pill is retired; afterwards the focus has already left it and could not
    // be given to the new one.
    const bool pillFocus = pillHasFocus();
    const HistoryStore::Listing &listing = result.listing;
    std::vector<Path> urls;
    urls.reserve(listing.files.size());
    for (const auto &f : listing.files)
        urls.push_back(f.url);
    // Files that left the listing leave the selection too. A loading pass skips this, since files
    // missing from an unfinished listing may be back in the next one.
    if (!loading) {
        std::set<Path> kept;
        for (const Path &u : urls)
            if (sidebar_.multiSelection.count(u))
                kept.insert(u);
        sidebar_.multiSelection = std::move(kept);
    }
    std::vector<std::string> names, folderSig;
    for (const auto &folder : listing.folders) {
        names.push_back(folder.name);
        // The count is part of the signature: "trips#3" turning into "trips#4" rebuilds the row,
        // which shows that number.
        folderSig.push_back(folder.name + "#" + std::to_string(folder.count));
    }
    std::vector<std::pair<Path, HistoryStore::Clock::time_point>> filesSig;
    // With the modification time included, a file rewritten under the same name counts as changed
    // and gets a new row.
    for (const auto &f : listing.files)
        filesSig.emplace_back(f.url, f.mtime);

    // The listing shown already: only the marks change.
    if (!loading && subfolderSig_ && *subfolderSig_ == HistoryStore::currentSubfolder() &&
        filesSig == filesSig_ && folderSig == foldersSig_) {
        // The current widgets are handed back together with the fresh path list, so no row is
        // recreated and the scroll content stays as it is.
        std::map<Path, QPointer<HistoryThumbButton>> rows = sidebar_.rowByURL();
        sidebar_.adoptRows(std::move(urls), std::move(rows));
        restoreFocus(pillFocus);
        return;
    }
    // Counts every pass that gets beyond the shortcut above, those that draw the loading card
    // included.
    ++rebuilds_;
    filesSig_ = std::move(filesSig);
    foldersSig_ = std::move(folderSig);
    folderNames_ = names;
    // A loading card leaves no subfolder signature, so the finished listing that follows is always
    // drawn, even if its files and folders equal those recorded here.
    if (loading)
        subfolderSig_.reset();
    else
        subfolderSig_.emplace(HistoryStore::currentSubfolder());

    QVBoxLayout *stack = sidebar_.stack();
    // The path list and row map are emptied before the widgets go, so no lookup by path reaches a
    // row that is being retired.
    sidebar_.adoptRows({}, {});
    retireLayoutItems(stack);
    stack->setSpacing(0);
    // Both pointers describe this pass only: they stay null unless a card or a button is created
    // below.
    card_ = nullptr;
    showMore_ = nullptr;
    // Becomes null when the sidebar is destroyed. The callbacks below capture it by value and test
    // it, as a widget may still fire late.
    QPointer<HistorySidebar> owner(&sidebar_);

    stack->addWidget(sidebar_.frame().headerRow());
    stack->addSpacing(8);

    // Folder navigation: the back row (with its plus) inside a subfolder, else the header.
    const auto sub = HistoryStore::currentSubfolder();
    const auto plus = [owner] {
        if (owner)
            LibraryFileOps(*owner).promptNewFolder();
    };
    QWidget *nav;
    if (sub && !sub->empty()) {
        auto *back = new SidebarFolderRow(lastFolderComponent(*sub), SidebarFolderRow::Kind::back,
                                          std::nullopt, [owner] {
                                              // The parent is looked up at the click, not captured
                                              // when the row is built; the drop handler below does
                                              // the same at the drop.
                                              if (owner)
                                                  owner->library().openFolder(
                                                      HistoryStore::parentSubfolder());
                                          });
        back->onDropFiles = [owner](const QList<QUrl> &dropped) {
            if (!owner)
                return;
            std::vector<Path> files;
            for (const QUrl &u : dropped)
                files.emplace_back(u.toLocalFile().toStdString());
            owner->library().moveFiles(files, HistoryStore::parentSubfolder());
        };
        nav = SidebarSections::folderNavRow(back, plus);
    } else {
        nav = SidebarSections::folderSectionHeader(plus);
    }
    nav->setFixedWidth(libraryRowWidth);
    stack->addWidget(nav);
    stack->addSpacing(3);

    for (std::size_t i = 0; i < listing.folders.size(); ++i) {
        const auto &folder = listing.folders[i];
        // Captured by value in the callbacks, so the row keeps the target it was drawn for
        // whatever folder is browsed later.
        const std::string path = folderPathInCurrent(folder.name);
        auto *row = new SidebarFolderRow(QString::fromStdString(folder.name),
                                         SidebarFolderRow::Kind::folder, folder.count, [owner, path] {
                                             if (owner)
                                                 owner->library().openFolder(path);
                                         });
        row->onDropFiles = [owner, path](const QList<QUrl> &dropped) {
            if (!owner)
                return;
            std::vector<Path> files;
            for (const QUrl &u : dropped)
                files.emplace_back(u.toLocalFile().toStdString());
            owner->library().moveFiles(files, path);
        };
        // The tag is the folder's position in the listing, which is also its index in
        // folderNames_, filled from the same folders in the same order.
        stack->addWidget(SidebarFrame::wrapDeletable(row, libraryRowWidth, 28, int(i),
                                                     [owner](int tag) {
                                                         if (owner)
                                                             LibraryFileOps(*owner)
                                                                 .deleteFolderPressed(tag);
                                                     }));
        stack->addSpacing(1);
    }
    stack->addSpacing(10);
    QWidget *divider = SidebarSections::sectionDivider();
    divider->setFixedWidth(libraryRowWidth);
    stack->addWidget(divider);
    stack->addSpacing(8);
    QWidget *caption = SidebarSections::sectionLabel(LE(QStringLiteral("履歴")));
    caption->setFixedWidth(libraryRowWidth);
    stack->addWidget(caption);
    stack->addSpacing(6);

    // Navigation and folder rows are drawn even while loading; only the file area is replaced by
    // the card. The path list and row map stay empty until the next full rendering.
    if (loading) {
        card_ = new EditorWorkflowState(LE(QStringLiteral("読み込み中…")), QString(),
                                        QStringLiteral("folder"), true, std::nullopt, {});
        card_->setObjectName(QStringLiteral("historyPlaceholder"));
        card_->setFixedWidth(libraryRowWidth);
        stack->addWidget(card_);
        restoreFocus(pillFocus);
        return;
    }
    if (!listing.files.empty())
        addRows(result);
    else
        addEmptyCard(listing);
    // addRows has stored the row map with an empty path list; this call adds the display order and
    // keeps that map. It has to come after the rows are built.
    sidebar_.adoptRows(std::move(urls), sidebar_.rowByURL());

    // With 50 files listed out of 120 the button reads 50/120; once all are listed there is no
    // button.
    if (int(listing.files.size()) < listing.total) {
        auto *button = new ShowMoreButton;
        button->setText(LE(QStringLiteral("続きを表示する (%d/%d)"), int(listing.files.size()),
                           listing.total));
        button->setFixedSize(libraryRowWidth, 28);
        // The button is also the context object, so the connection ends with it when a later
        // rebuild retires it.
        QObject::connect(button, &QAbstractButton::clicked, button, [owner] {
            if (owner)
                owner->library().showMore();
        });
        stack->addSpacing(6);
        stack->addWidget(button);
        showMore_ = button;
        // A rebuild while a page is still being fetched makes a new button, which needs its
        // spinner put on again.
        if (sidebar_.showMoreLoading)
            SidebarSections::spinnerizeShowMore(button);
    }
    restoreFocus(pillFocus);
}

// Creates one row per file in listing order and hands over the map from path to row. The row
// pointers do not own their widgets and turn null when those are destroyed.
void LibrarySidebar::addRows(const HistorySidebar::Result &result) {
    QVBoxLayout *stack = sidebar_.stack();
    QPointer<HistorySidebar> owner(&sidebar_);
    std::map<Path, QPointer<HistoryThumbButton>> rows;
    const auto &files = result.listing.files;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const Path url = files[i].url;
        const auto thumb = result.thumbnails.find(url);
        const auto size = result.pixelSizes.find(url);
        // Without a decoded thumbnail the row shows the placeholder, and its meta line has the
        // date alone even if a size is known.
        const bool decoded = thumb != result.thumbnails.end();
        auto *row = new HistoryThumbButton(
            QUrl::fromLocalFile(QString::fromStdString(url.string())),
            decoded ? thumb->second : placeholderThumb(),
            QString::fromStdString(url.stem().string()),
            rowMeta(files[i].mtime, decoded && size != result.pixelSizes.end() ? size->second
                                                                               : QSize()),
            false, false, false, [owner, url](const QUrl &) {
                if (owner)
                    owner->library().pick(url);
            });
        row->onModClick = [owner, url](const QUrl &, Qt::KeyboardModifiers mods) {
            if (owner)
                owner->library().modClick(url, mods);
        };
        row->onContextMenu = [owner, url](const QUrl &, const QPoint &globalPos, QWidget *) {
            if (owner)
                LibraryFileOps(*owner).showContextMenu(url, globalPos);
        };
        // The files are worked out when the provider is called, so the selection at that moment
        // counts, not the one at rendering. If the sidebar is gone, the row offers its own file.
        row->dragURLsProvider = [owner, url](const QUrl &u) {
            return owner ? owner->library().dragURLs(url) : QList<QUrl>{u};
        };
        rows[url] = row;
        // The tag is the file's index in the listing, matching the path list that render() adopts
        // after this method.
        stack->addWidget(SidebarFrame::wrapDeletable(row, libraryRowWidth, 66, int(i),
                                                     [owner](int tag) {
                                                         if (owner)
                                                             owner->deletePressed(tag);
                                                     }));
        stack->addSpacing(2);
    }
    sidebar_.adoptRows({}, std::move(rows));
}

// Tells three cases apart: a listing that failed, with its error text and a retry; a search
// without matches; and a folder without files. The last two share the button that opens the
// folder.
void LibrarySidebar::addEmptyCard(const HistoryStore::Listing &listing) {
    QPointer<HistorySidebar> owner(&sidebar_);
    if (listing.error) {
        card_ = new EditorWorkflowState(LE(QStringLiteral("読み込めませんでした")),
                                        QString::fromStdString(*listing.error),
                                        QStringLiteral("exclamationmark.folder"), false,
                                        LE(QStringLiteral("再試行")), [owner] {
                                            if (!owner)
                                                return;
                                            // A failed listing without entries has the same
                                            // signatures as an empty folder. Forgetting them first
                                            // makes sure the retried result is drawn and not taken
                                            // for the one shown.
                                            owner->library().invalidate();
                                            owner->reload();
                                        });
    } else {
        // The button keeps this copy, so it opens the folder named on the card even if another one
        // is current by then.
        const Path folder = HistorySidebar::currentFolder();
        const bool searching = !sidebar_.window().history().historyQuery.isEmpty();
        card_ = new EditorWorkflowState(
            LE(searching ? QStringLiteral("一致するファイルがありません")
                         : QStringLiteral("ファイルはありません")),
            QString::fromStdString(folder.string()), QStringLiteral("folder"), false,
            LE(QStringLiteral("フォルダを開く")), [folder] {
                QDesktopServices::openUrl(
                    QUrl::fromLocalFile(QString::fromStdString(folder.string())));
            });
    }
    card_->setFixedWidth(libraryRowWidth);
    sidebar_.stack()->addWidget(card_);
}

// Appends to the stack without emptying it, unlike render(), so the stack has to be empty on entry
// for the pill to be its first item.
void LibrarySidebar::renderSignedOutCloud() {
    QVBoxLayout *stack = sidebar_.stack();
    stack->setSpacing(0);
    stack->addWidget(sidebar_.frame().headerRow());
    stack->addSpacing(10);
    // The action starts the browser sign-in (the cloud account installs it).
    card_ = new EditorWorkflowState(
        QStringLiteral("Pictavo Cloud"),
        LE(QStringLiteral(
            "サインインして、アップロードした画像・動画をここで確認。無料で 1GB まで。")),
        QStringLiteral("icloud"), false, LE(QStringLiteral("サインアップ / サインイン")), [] {
            // Looked up at the click, so a hook installed after the card was drawn still works.
            if (CloudSignInPrompt::hooks().startSignIn)
                CloudSignInPrompt::hooks().startSignIn();
            else
                DebugLog::log("library: sign-in chosen, but no cloud account is installed");
        });
    card_->setObjectName(QStringLiteral("cloudSignedOut"));
    card_->setFixedWidth(libraryRowWidth);
    stack->addWidget(card_);
    sidebar_.search()->setEnabled(false);
}

// A plain click ends any multi-selection and makes the row the start of the next Shift range.
// Clicking the document that is already open requests no switch.
void LibrarySidebar::pick(const Path &url) {
    sidebar_.multiSelection.clear();
    anchor = url;
    sidebar_.updateRowStates();
    const auto active = sidebar_.window().documentURL();
    if (!active || !sameLibraryFile(*active, url))
        sidebar_.window().requestSwitch(url);
}

void LibrarySidebar::modClick(const Path &url, Qt::KeyboardModifiers modifiers) {
    auto &selection = sidebar_.multiSelection;
    const auto &urls = sidebar_.urls();
    // The range starts at the anchor, else at the open library file, else at the clicked row. It
    // is added to the selection and the anchor stays: with rows A B C D and anchor D, Shift on B
    // adds B, C and D. Shift is tested first, so it wins over Control.
    if (modifiers & Qt::ShiftModifier) {
        Path from = url;
        if (anchor)
            from = *anchor;
        else if (const auto current = sidebar_.window().libraryFile())
            from = *current;
        const auto a = std::find(urls.begin(), urls.end(), from);
        const auto b = std::find(urls.begin(), urls.end(), url);
        // The start may no longer be listed, for example after a search or a folder change; then
        // only the clicked file is added.
        if (a == urls.end() || b == urls.end()) {
            selection.insert(url);
        } else {
            // std::minmax returns references, which is fine here because a and b are named
            // variables that outlive the loop. Both ends belong to the range.
            const auto [lo, hi] = std::minmax(a, b);
            for (auto it = lo; it <= hi; ++it)
                selection.insert(*it);
        }
    } else if (modifiers & Qt::ControlModifier) {
        // erase returns 0 when the file was not selected, which makes this a toggle. Only adding a
        // file moves the anchor.
        if (!selection.erase(url)) {
            selection.insert(url);
            anchor = url;
        }
    } else {
        return;
    }
    sidebar_.updateRowStates();
    sidebar_.docView()->setFocus(Qt::OtherFocusReason);
}

// Recomputes the selection from nothing on each call, so rows the marquee no longer touches drop
// out as it shrinks. An empty rectangle clears the selection.
void LibrarySidebar::rubberBand(const QRectF &rect, bool done) {
    auto &selection = sidebar_.multiSelection;
    selection.clear();
    // Each row sits inside its delete wrapper, so its own position is relative to that; it is
    // mapped into the document view to be comparable with the marquee.
    QWidget *doc = sidebar_.docView();
    if (!rect.isEmpty())
        for (const auto &[url, row] : sidebar_.rowByURL())
            if (row && row->isVisible() &&
                QRectF(QRect(row->mapTo(doc, QPoint(0, 0)), row->size())).intersects(rect))
                selection.insert(url);
    if (done)
        for (const Path &u : sidebar_.urls())
            if (selection.count(u)) {
                // The walk follows display order, as the set itself is sorted by path. When
                // nothing is selected, the old anchor stays.
                anchor = u;
                break;
            }
    sidebar_.updateRowStates();
}

QList<QUrl> LibrarySidebar::dragURLs(const Path &url) const {
    const auto &selection = sidebar_.multiSelection;
    QList<QUrl> out;
    if (selection.count(url) && selection.size() > 1) {
        // Going through the displayed paths, not the set, gives the dragged files their order on
        // screen.
        for (const Path &u : sidebar_.urls())
            if (selection.count(u))
                out << QUrl::fromLocalFile(QString::fromStdString(u.string()));
    } else {
        out << QUrl::fromLocalFile(QString::fromStdString(url.string()));
    }
    return out;
}

void LibrarySidebar::openFolder(const std::optional<std::string> &path) {
    // Stored before the reload, so the new listing is taken from the new folder.
    HistoryStore::setCurrentSubfolder(path);
    invalidate();
    sidebar_.reload();
}

void LibrarySidebar::moveFiles(const std::vector<Path> &files,
                               const std::optional<std::string> &toSubfolder) {
    // The set removes duplicates: with A, B and C selected, dropping B moves those three, each
    // once. Only the first dropped file is checked against the selection, so files from elsewhere
    // are moved alone.
    std::set<Path> moving(files.begin(), files.end());
    if (!files.empty() && sidebar_.multiSelection.count(files.front()))
        moving.insert(sidebar_.multiSelection.begin(), sidebar_.multiSelection.end());
    const auto moves =
        HistoryStore::moveFiles(std::vector<Path>(moving.begin(), moving.end()), toSubfolder);
    // When nothing was moved, the selection and the rows stay and no message appears.
    if (moves.empty())
        return;
    // A reference into the window, so the assignment below changes which library file the window
    // regards as open.
    auto &current = sidebar_.window().libraryFile();
    for (const auto &m : moves)
        if (current && sameLibraryFile(*current, m.from))
            current = m.to;
    // The selection may hold paths that the move has just made outdated.
    sidebar_.multiSelection.clear();
    LibraryFileOps::toast(LE(QStringLiteral("%d 件を移動しました"), int(moves.size())), 2.0);
    invalidate();
    sidebar_.reload();
}

// Further calls are ignored while a page is loading. The limit then grows by one page, from 50 to
// 100 for instance, and the longer file list differs from the signature, so render() rebuilds
// without invalidate().
void LibrarySidebar::showMore() {
    if (sidebar_.showMoreLoading)
        return;
    sidebar_.showMoreLoading = true;
    SidebarSections::spinnerizeShowMore(showMore_);
    int &limit = sidebar_.window().history().historyDisplayLimit;
    limit += pageSize;
    // Done before the reload, so the thumbnail cache knows the larger limit when the listing is
    // fetched.
    HistoryThumbCache::shared().raiseCapFor(std::size_t(limit));
    sidebar_.reload();
}

} // namespace pictavo
