/*
 * Fills the history sidebar's stack with the cloud view of the personal or team space. install
 * connects it through HistorySidebar's hooks, and of finds or makes the instance a sidebar owns as
 * its child. A rendering reads the listing held by the sidebar and the open folder held by
 * HistoryStore, so a click on a folder writes the store and then reloads. Moves, deletions, new
 * folders and visibility changes go to CloudFiles, and their replies ask for a fresh listing
 * instead of editing the shown one. Callbacks that return to the sidebar hold a QPointer, since it
 * may be gone by then.
 */
#include "editor/sidebars/CloudSidebar.h"

#include "cloud/CloudFileFormat.h"
#include "cloud/CloudLink.h"
#include "document/library/FinderOrder.h"
#include "document/library/HistoryStore.h"
#include "editor/sidebars/CloudFileList.h"
#include "editor/sidebars/CloudFolders.h"
#include "editor/sidebars/CloudThumbnails.h"
#include "editor/sidebars/HistorySidebar.h"
#include "editor/sidebars/LibraryFileOps.h"
#include "editor/sidebars/LibrarySidebar.h"
#include "editor/sidebars/SidebarFrame.h"
#include "editor/sidebars/SidebarSections.h"
#include "foundation/Localization.h"
#include "kit/feedback/EditorWorkflowState.h"
#include "kit/hosting/EditorKeyWindow.h"
#include "kit/pills/HoverDeleteView.h"
#include "kit/pills/SegmentedPill.h"
#include "kit/rows/CloudFileRowView.h"
#include "kit/rows/RetireLayoutItems.h"
#include "kit/rows/SidebarFolderRow.h"
#include "kit/theme/EditorTheme.h"
#include "platform/Clipboard.h"
#include "platform/DebugLog.h"
#include "platform/Keychain.h"
#include "platform/Workspace.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QVBoxLayout>
#include <set>

namespace pictavo {

namespace {

constexpr int rowWidth = SidebarFrame::rowWidth;

void toast(const QString &text, double seconds = 2.0) {
    LibraryFileOps::toast(text, seconds);
}

QString describe(const CloudFiles::UploadError &error) {
    return error.localizedDescription();
}

// The pointer points into result, so it is good only as long as result lives; null means success.
template <class T> const CloudFiles::UploadError *failure(const CloudFiles::Result<T> &result) {
    return std::get_if<CloudFiles::UploadError>(&result);
}

// Goes through the hook rather than the Keychain, so a replaced hook is honoured here too; without
// a hook there is no token.
std::optional<std::string> storedToken() {
    const auto &hooks = HistorySidebar::hooks();
    return hooks.cloudToken ? hooks.cloudToken() : std::nullopt;
}

} // namespace

CloudSidebar::Hooks &CloudSidebar::hooks() {
    static Hooks h;
    return h;
}

// Overwrites these hooks of HistorySidebar, which are shared by all its instances. Each one that
// takes a sidebar finds its CloudSidebar through of, so the first call for a sidebar also creates
// it.
void CloudSidebar::install() {
    HistorySidebar::Hooks &h = HistorySidebar::hooks();
    h.cloudToken = [] { return Keychain::get(CloudAccount::tokenItem); };
    h.renderCloud = [](HistorySidebar &sidebar) { of(sidebar).render(); };
    // The unnamed string argument is not used; the request is made from the space alone.
    h.listCloud = [](bool team, const std::string &,
                     std::function<void(CloudFiles::Result<CloudFiles::Listing>)> done) {
        CloudFiles::send<CloudFiles::Listing>(
            CloudFiles::list(team ? CloudFiles::Space::team : CloudFiles::Space::personal),
            std::move(done));
    };
    // A team is known only once the account has been refreshed, so an account not made yet
    // has none; the library's header at launch does not make it.
    h.accountHasTeam = [] {
        const CloudAccount *account = CloudAccount::sharedIfMade();
        return account && account->team().has_value();
    };
    h.forgetCloudListing = [](HistorySidebar &sidebar) {
        // The rows of the forgotten listing go with it; their thumbnails stay cached.
        CloudSidebar &cloud = of(sidebar);
        // The map goes first, so it never points at rows the list is about to discard.
        cloud.rowByID_.clear();
        if (cloud.fileList_)
            cloud.fileList_->clear();
    };
    h.subscribeCloudState = [](HistorySidebar &sidebar) { of(sidebar).subscribe(); };
}

CloudSidebar &CloudSidebar::of(HistorySidebar &sidebar) {
    // The type has no meta-object of its own, so the children are checked by their C++ type.
    for (QObject *child : sidebar.children())
        if (auto *existing = dynamic_cast<CloudSidebar *>(child))
            return *existing;
    // The new object is a QObject child of the sidebar, which deletes it and lets the next call
    // find it.
    return *new CloudSidebar(sidebar);
}

CloudSidebar::CloudSidebar(HistorySidebar &sidebar) : QObject(&sidebar), sidebar_(sidebar) {}

// As a child this is normally deleted from the sidebar's base destructor, when the sidebar's own
// members are already gone, so nothing here touches sidebar_.
CloudSidebar::~CloudSidebar() {
    if (accountSub_)
        CloudAccount::shared().unobserve(*accountSub_);
}

// Made on first use, so a sidebar that has only rendered signed out has no list, and other code
// must check fileList_ first. Its parent is the widget that carries the stack.
CloudFileList &CloudSidebar::fileList() {
    if (!fileList_)
        fileList_ = new CloudFileList(sidebar_.stack()->parentWidget());
    return *fileList_;
}

int CloudSidebar::rowsBuilt() const {
    return fileList_ ? fileList_->built() : 0;
}

bool CloudSidebar::teamMode() const {
    return sidebar_.mode() == SidebarMode::team;
}

CloudFiles::Space CloudSidebar::space() const {
    return teamMode() ? CloudFiles::Space::team : CloudFiles::Space::personal;
}

// Each space remembers its own open folder. A stored empty string is turned into none, so callers
// have one form of the root to test for.
std::optional<std::string> CloudSidebar::currentFolder() const {
    auto folder = teamMode() ? HistoryStore::teamSubfolder() : HistoryStore::cloudSubfolder();
    if (folder && folder->empty())
        folder.reset();
    return folder;
}

// Writes only the store of the current mode and draws nothing; the caller reloads afterwards.
void CloudSidebar::setCurrentFolder(std::optional<std::string> folder) {
    if (teamMode())
        HistoryStore::setTeamSubfolder(std::move(folder));
    else
        HistoryStore::setCloudSubfolder(std::move(folder));
}

// Derived again on each call, and empty while there is no listing, so the move menu then offers
// just the root.
std::vector<std::string> CloudSidebar::knownFolders() const {
    if (!sidebar_.cloudListing)
        return {};
    return CloudFolders::known(sidebar_.cloudListing->folders, sidebar_.cloudListing->files);
}

void CloudSidebar::subscribe() {
    // A second call must not observe again: the destructor can remove only the one subscription
    // kept here.
    if (accountSub_)
        return;
    // Taken before observing, so a first team notification that brings the same team is ignored.
    lastTeam_ = CloudAccount::shared().team();
    QPointer<CloudSidebar> self(this);
    accountSub_ = CloudAccount::shared().observe([self](CloudAccount::Change change) {
        if (!self || self->sidebar_.mode() == SidebarMode::history)
            return;
        HistorySidebar &sidebar = self->sidebar_;
        if (change == CloudAccount::Change::state) {
            // Signed out (here or elsewhere): the listing of the old account goes at once.
            if (!storedToken())
                sidebar.forgetCloudListing();
            // Comes after the old listing is forgotten, so the reload cannot draw rows of an
            // account that has signed out.
            sidebar.refreshCloudFiles();
            sidebar.reload();
        } else if (change == CloudAccount::Change::team) {
            const auto team = CloudAccount::shared().team();
            if (team == self->lastTeam_)
                return;
            // Recorded before the reload, so a notification raised during it compares equal and
            // returns above.
            self->lastTeam_ = team;
            // The header gains or loses its team segment; a lost team falls back to the
            // personal space (HistorySidebar::reload).
            sidebar.markStale();
            sidebar.reload();
        }
    });
}

// Rebuilds the cloud view from the top. The row map, folder tags and card describe the previous
// rendering and are emptied first, so neither branch can leave an old entry behind.
void CloudSidebar::render() {
    ++renderings_;
    rowByID_.clear();
    folderTags_.clear();
    card_ = nullptr;
    // The token is read once per rendering (or handed over by the listing that asked for it).
    if (!sidebar_.cloudTokenForRendering()) {
        // The list outlives rebuilds, so it has to be hidden by hand or the file rows would stay
        // visible under the signed-out card.
        if (fileList_)
            fileList_->hide();
        sidebar_.library().renderSignedOutCloud();
        card_ = sidebar_.library().stateCard();
        return;
    }
    QVBoxLayout *stack = sidebar_.stack();
    // The stack adds no spacing of its own; each gap below is an explicit addSpacing.
    stack->setSpacing(0);
    stack->addWidget(sidebar_.frame().headerRow());
    stack->addSpacing(10);
    sidebar_.search()->setEnabled(true);
    renderSignedIn();
}

// Adds at most one card. Loading wins over an earlier error, so a retry shows progress and not the
// old message; with neither, card_ stays null and the stack is unchanged.
void CloudSidebar::addLoadState() {
    QVBoxLayout *stack = sidebar_.stack();
    QPointer<HistorySidebar> owner(&sidebar_);
    if (sidebar_.cloudLoading()) {
        card_ = new EditorWorkflowState(LE(QStringLiteral("読み込み中…")), QString(),
                                        QStringLiteral("cloud"), true, std::nullopt, {});
    } else if (sidebar_.cloudLoadError) {
        card_ = new EditorWorkflowState(
            LE(QStringLiteral("読み込めませんでした")), *sidebar_.cloudLoadError,
            QStringLiteral("exclamationmark.icloud"), false, LE(QStringLiteral("再試行")), [owner] {
                if (owner)
                    owner->refreshCloudFiles();
            });
    } else {
        return;
    }
    card_->setFixedWidth(rowWidth);
    stack->addWidget(card_);
    stack->addSpacing(8);
}

// Adds the parts from top to bottom: load state, folder header, subfolders, files, usage. A
// listing that is already there is still drawn below a loading or error card.
void CloudSidebar::renderSignedIn() {
    QVBoxLayout *stack = sidebar_.stack();
    QPointer<CloudSidebar> self(this);
    addLoadState();

    const auto current = currentFolder();
    const std::vector<std::string> known = knownFolders();
    // Gives the reference below something to bind to when there is no listing, so the files are
    // never copied.
    const std::vector<CloudFile> empty;
    const std::vector<CloudFile> &files =
        sidebar_.cloudListing ? sidebar_.cloudListing->files : empty;
    // Makes a drop handler for one target folder, where none is the root. The target is copied
    // into the handler, which runs long after this method has returned.
    auto moveInto = [self](std::optional<std::string> folder) {
        return [self, folder](const QStringList &ids) {
            if (!self)
                return;
            std::vector<std::string> list;
            for (const QString &id : ids)
                list.push_back(id.toStdString());
            self->moveFiles(list, folder);
        };
    };
    const auto plus = [self] {
        if (self)
            self->promptNewFolder();
    };

    // The folder header: the back row inside a folder, else the "フォルダ" caption.
    QWidget *nav;
    if (current) {
        // Inside "a/b" the back row is titled "b" and leads to "a". Inside "a" the parent is none,
        // so both a click and a drop on the row lead to the root.
        const auto parent = CloudFolders::parent(*current);
        auto *back =
            new SidebarFolderRow(CloudFolders::title(*current), SidebarFolderRow::Kind::back,
                                 std::nullopt, [self, parent] {
                                     if (!self)
                                         return;
                                     self->setCurrentFolder(parent);
                                     self->sidebar_.reload();
                                 });
        back->onDropCloudIDs = moveInto(parent);
        nav = SidebarSections::folderNavRow(back, plus);
    } else {
        nav = SidebarSections::folderSectionHeader(plus);
    }
    nav->setFixedWidth(rowWidth);
    stack->addWidget(nav);
    stack->addSpacing(3);

    // With "a", "a/b" and "c" known and "a" open, the only name is "b" and its path is "a/b".
    for (const std::string &name : CloudFolders::children(known, current)) {
        const std::string path = CloudFolders::join(current, name);
        auto *row =
            new SidebarFolderRow(QString::fromStdString(name), SidebarFolderRow::Kind::folder,
                                 CloudFolders::directCount(files, path), [self, path] {
                                     if (!self)
                                         return;
                                     self->setCurrentFolder(path);
                                     self->sidebar_.reload();
                                 });
        row->onDropCloudIDs = moveInto(path);
        // The tag is the index the path gets on the next line, so the first folder has 0.
        // deleteFolderPressed looks the path up by it, so the two lines must stay in this order.
        const int tag = int(folderTags_.size());
        folderTags_.push_back(path);
        stack->addWidget(SidebarFrame::wrapDeletable(row, rowWidth, 28, tag, [self](int t) {
            if (self)
                self->deleteFolderPressed(t);
        }));
        stack->addSpacing(1);
    }
    stack->addSpacing(10);
    QWidget *divider = SidebarSections::sectionDivider();
    divider->setFixedWidth(rowWidth);
    stack->addWidget(divider);
    stack->addSpacing(8);
    QWidget *caption = SidebarSections::sectionLabel(LE(QStringLiteral("ファイル")));
    caption->setFixedWidth(rowWidth);
    stack->addWidget(caption);
    stack->addSpacing(6);

    // The rows of the folder, kept from the last rebuild where their file shows the same; the
    // rows of files no longer listed go.
    const QString query = sidebar_.historyQuery();
    CloudFileList &list = fileList();
    std::set<std::string> listed;
    std::vector<CloudFileRowView *> shownRows;
    for (const CloudFile &file : files) {
        // Recorded before the folder and search filters. Rows of files in other folders or outside
        // the search therefore stay kept, merely hidden, and come back without being built again.
        listed.insert(file.id);
        if (!CloudFolders::holds(current, file))
            continue;
        if (!containsLikeFileManager(QString::fromStdString(file.name), query))
            continue;
        shownRows.push_back(fileRow(file));
    }
    // Runs once listed is complete; with a partial set, rows still in use would be discarded.
    list.keepOnly(listed);
    list.arrange(shownRows);
    const std::size_t shown = shownRows.size();
    // An empty list is hidden and left out of the stack, so the card below takes its place.
    if (shown > 0) {
        stack->addWidget(&list);
        list.show();
    } else {
        list.hide();
    }
    // "No files" is claimed only when loading has ended without an error. Subfolders do not count,
    // so a folder that holds nothing but folders shows this card too.
    if (shown == 0 && !sidebar_.cloudLoading() && !sidebar_.cloudLoadError) {
        auto *none = new EditorWorkflowState(
            query.isEmpty() ? LE(QStringLiteral("ファイルはありません"))
                            : LE(QStringLiteral("一致するファイルがありません")),
            LE(QStringLiteral("このフォルダを検索")), QStringLiteral("folder"), false, std::nullopt,
            {});
        none->setFixedWidth(rowWidth);
        stack->addWidget(none);
        if (!card_)
            card_ = none;
    }
    // A limit of zero or less shows no usage line, since there is no total to set the used bytes
    // against.
    if (sidebar_.cloudListing && sidebar_.cloudListing->limit > 0) {
        auto *usage =
            new QLabel(CloudFiles::fmtBytes(sidebar_.cloudListing->used) + QStringLiteral(" / ") +
                       CloudFiles::fmtBytes(sidebar_.cloudListing->limit));
        usage->setObjectName(QStringLiteral("cloudUsage"));
        usage->setFont(EditorTheme::mono());
        QPalette pal = usage->palette();
        pal.setColor(QPalette::WindowText, EditorTheme::textFaint());
        usage->setPalette(pal);
        usage->setFixedWidth(rowWidth);
        stack->addSpacing(8);
        stack->addWidget(usage);
    }
}

// Takes the file's row from the list, reused or new, and brings it up to date. The list compares
// only the texts, the icon and the video flag, so selection, visibility and the handlers are set
// again on every call.
CloudFileRowView *CloudSidebar::fileRow(const CloudFile &file) {
    // Tests the start of the type: "video/mp4" is a movie, and so is any other type that begins
    // with "video".
    const bool movie = file.contentType.rfind("video", 0) == 0;
    const bool gif = file.contentType == "image/gif";
    const QString icon = movie ? QStringLiteral("film")
                         : gif ? QStringLiteral("photo.stack")
                               : QStringLiteral("photo");
    QString meta = CloudFiles::fmtBytes(file.size) + QStringLiteral("  ") +
                   HistorySidebar::rowDate(file.createdAt.toLocalTime());
    // Only the team space names the uploader, placed before size and date. As meta is among the
    // compared texts, a changed uploader or size leads to a new row.
    if (teamMode() && file.uploader)
        meta = QString::fromStdString(*file.uploader) + QStringLiteral(" · ") + meta;
    // A GIF passes as video here, although it has an icon of its own.
    CloudFileRowView *row =
        fileList().row(file.id, QString::fromStdString(file.url), QString::fromStdString(file.name),
                       meta, icon, movie || gif);
    // updateRowStates reaches the row through this map, which holds just the rows of the latest
    // rendering.
    rowByID_[file.id] = row;
    row->setSelected(sidebar_.editedCloudFileID() == file.id);
    CloudThumbnails::shared().request(file, row);
    row->setVisibility(QString::fromStdString(file.visibility));

    QPointer<CloudSidebar> self(this);
    QPointer<CloudFileRowView> rowRef(row);
    // The handler holds a copy of file from this rendering. Assigning it again on a reused row is
    // what replaces the data of an older listing.
    row->onEdit = [self, file, rowRef] {
        if (self)
            self->sidebar_.window().editCloudFile(file, rowRef);
    };
    row->onToggleVisibility = [self, file](const QString &visibility) {
        // The reply shows its toast even if the sidebar has gone. The listing is refreshed after a
        // failure as well, so the row goes back to what the service reports.
        CloudFiles::send<CloudFiles::Nothing>(
            CloudFiles::setVisibility(file.id, visibility.toStdString()),
            [self, visibility](CloudFiles::Result<CloudFiles::Nothing> result) {
                if (const auto *error = failure(result))
                    toast(describe(*error));
                else
                    toast(visibility == QLatin1String("private")
                              ? LE(QStringLiteral("公開リンクを無効にしました"))
                              : LE(QStringLiteral("公開リンクを有効にしました")));
                if (self)
                    self->sidebar_.refreshCloudFiles();
            });
    };
    // Fixed at this rendering; a changed visibility reaches the copy message once the refreshed
    // listing is rendered.
    const bool wasPrivate = file.visibility == "private";
    row->onCopyLink = [wasPrivate](const QString &url) {
        Clipboard::copyText(url);
        toast(wasPrivate ? LE(QStringLiteral(
                               "リンクをコピーしました (非公開のため開いても表示されません)"))
                         : LE(QStringLiteral("リンクをコピーしました")));
    };
    row->onOpen = [](const QString &url) {
        // The row's text is not opened as it stands: browsable must first return a link, and
        // without one only the toast appears.
        const auto link = CloudLink::browsable(url.toStdString());
        if (!link) {
            DebugLog::log("cloud sidebar: not opened, the link is not an https address");
            toast(LE(QStringLiteral("リンクを開けませんでした")));
            return;
        }
        // Fully encoded, so spaces and non-ASCII characters are handed over percent-encoded.
        const std::string address = link->toString(QUrl::FullyEncoded).toStdString();
        if (!(hooks().openURL ? hooks().openURL(address) : Workspace::openURL(address)))
            toast(LE(QStringLiteral("リンクを開けませんでした")));
    };
    // Built when asked for, so the menu shows the folders known at that moment and not those of
    // the rendering.
    row->moveMenuProvider = [self, file]() -> QMenu * {
        return self ? self->moveMenu(file) : nullptr;
    };
    row->onDelete = [self](const QString &id) {
        if (!self)
            return;
        QMessageBox box(QMessageBox::Warning, QString(),
                        LE(QStringLiteral("クラウドから削除しますか？")), QMessageBox::NoButton,
                        self->sidebar_.editorWindow());
        box.setInformativeText(LE(QStringLiteral("共有リンクも無効になります。元に戻せません。")));
        box.setWindowModality(Qt::WindowModal);
        // self is tested again because the sidebar can go away while the question is open.
        if (!LibraryFileOps::confirmDeletion(box) || !self)
            return;
        CloudFiles::send<CloudFiles::Nothing>(
            CloudFiles::remove(id.toStdString()),
            [self](CloudFiles::Result<CloudFiles::Nothing> result) {
                if (const auto *error = failure(result))
                    toast(describe(*error));
                if (self)
                    self->sidebar_.refreshCloudFiles();
            });
    };
    return row;
}

// Moves the selection mark without a rebuild. When no cloud file is being edited, edited is empty
// and equals no id, so every row is deselected.
void CloudSidebar::updateRowStates() {
    const std::optional<std::string> edited = sidebar_.editedCloudFileID();
    for (auto &[id, row] : rowByID_)
        if (row)
            row->setSelected(edited == id);
}

// Moves files one request at a time, each started by the reply to the one before. Repeated ids are
// dropped with their order kept, so "x", "y", "x" sends two requests. The listing is refreshed
// once, at the end.
void CloudSidebar::moveFiles(const std::vector<std::string> &ids,
                             const std::optional<std::string> &folder) {
    std::vector<std::string> unique;
    std::set<std::string> seen;
    for (const std::string &id : ids)
        if (seen.insert(id).second)
            unique.push_back(id);
    if (unique.empty())
        return;
    // One after the other; a failure is told and the rest go on.
    struct Run {
        std::vector<std::string> ids;
        std::optional<std::string> folder;
        std::size_t next = 0;
        int moved = 0;
    };
    // Shared by every step and reply, so the counters live on after this method returns.
    auto run = std::make_shared<Run>(Run{std::move(unique), folder});
    QPointer<CloudSidebar> self(this);
    // The function captures its own shared pointer, which keeps the chain alive between replies.
    // The remaining moves go on even if the sidebar is closed.
    auto step = std::make_shared<std::function<void()>>();
    *step = [run, self, step] {
        if (run->next >= run->ids.size()) {
            // Counts successes only: three ids with one failure report two, and if all fail there
            // is just the error toasts. This and the refresh use the captures, so they come before
            // the function is emptied.
            if (run->moved > 0)
                toast(LE(QStringLiteral("%d 件を移動しました"), run->moved));
            if (self)
                self->sidebar_.refreshCloudFiles();
            *step = nullptr; // ends the cycle through the capture
            return;
        }
        // The index advances before the request is sent, so the reply finds the next id, and a
        // failed one is not tried again.
        const std::string id = run->ids[run->next++];
        CloudFiles::send<CloudFiles::Nothing>(
            CloudFiles::move(id, run->folder),
            [run, step](CloudFiles::Result<CloudFiles::Nothing> result) {
                if (const auto *error = failure(result))
                    toast(describe(*error));
                else
                    ++run->moved;
                if (*step)
                    (*step)();
            });
    };
    (*step)();
}

void CloudSidebar::promptNewFolder() {
    // Folder and space are read before the dialog opens, so the new folder lands where the prompt
    // said, even if the view changes meanwhile.
    const auto current = currentFolder();
    const CloudFiles::Space shownSpace = space();
    QPointer<CloudSidebar> self(this);
    const auto typed = LibraryFileOps::askFolderName(
        sidebar_.editorWindow(),
        current ? LE(QStringLiteral("「%@」の中に作成します。"), QString::fromStdString(*current))
                : LE(QStringLiteral("クラウドのルートに作成します。")));
    if (!typed || !self)
        return;
    // The typed text becomes a single segment: "x/y" typed inside "a" creates "a/x-y". Blank input
    // ends here without a message.
    const auto name = CloudFolders::newFolderName(*typed);
    if (!name)
        return;
    CloudFiles::send<CloudFiles::Nothing>(
        CloudFiles::createFolder(CloudFolders::join(current, *name), shownSpace),
        [self](CloudFiles::Result<CloudFiles::Nothing> result) {
            if (const auto *error = failure(result))
                toast(describe(*error));
            if (self)
                self->sidebar_.refreshCloudFiles();
        });
}

void CloudSidebar::deleteFolderPressed(int tag) {
    // Tags belong to the latest rendering, so one outside its list is ignored.
    if (tag < 0 || tag >= int(folderTags_.size()))
        return;
    // Copied, not referenced: a rebuild while the question is open empties folderTags_.
    const std::string path = folderTags_[std::size_t(tag)];
    QMessageBox box(QMessageBox::Warning, QString(),
                    LE(QStringLiteral("クラウドのフォルダ「%@」を削除しますか？"),
                       QString::fromStdString(path)),
                    QMessageBox::NoButton, sidebar_.editorWindow());
    box.setInformativeText(
        LE(QStringLiteral("中のファイルと共有リンクもすべて削除されます。元に戻せません。")));
    box.setWindowModality(Qt::WindowModal);
    QPointer<CloudSidebar> self(this);
    if (!LibraryFileOps::confirmDeletion(box) || !self)
        return;
    const CloudFiles::Space shownSpace = space();
    CloudFiles::send<CloudFiles::Nothing>(
        CloudFiles::removeFolder(path, shownSpace),
        [self, path](CloudFiles::Result<CloudFiles::Nothing> result) {
            if (const auto *error = failure(result))
                toast(describe(*error));
            // The error toast above needs no sidebar; everything from here on does.
            if (!self)
                return;
            // Whether or not the service removed it, the open folder may be gone: the root.
            if (CloudFolders::within(self->currentFolder(), path))
                self->setCurrentFolder(std::nullopt);
            self->sidebar_.refreshCloudFiles();
        });
}

// Fills one menu level and calls itself for the submenus. The first item moves the file to the
// level's own folder, since an entry that opens a submenu is not itself a move. With "a/b/c/d/e"
// known, "a", "b" and "c" open submenus, "d" is a plain item at depth 3, and "e" is not offered.
void CloudSidebar::menuLevel(QMenu *menu, const std::optional<std::string> &parent, int depth,
                             const std::string &fileID, const std::vector<std::string> &known) {
    QPointer<CloudSidebar> self(this);
    auto moveAction = [self, fileID](std::optional<std::string> target) {
        return [self, fileID, target] {
            if (self)
                self->moveFiles({fileID}, target);
        };
    };
    menu->addAction(parent ? LE(QStringLiteral("このフォルダへ")) : LE(QStringLiteral("ルートへ")),
                    moveAction(parent));
    const auto names = CloudFolders::children(known, parent);
    // Returns before the separator, so a folder without subfolders does not end in a stray line.
    if (names.empty())
        return;
    menu->addSeparator();
    for (const std::string &name : names) {
        const std::string path = CloudFolders::join(parent, name);
        const QIcon icon = QIcon::fromTheme(QStringLiteral("folder"));
        // Three levels of submenus below the top one; a deeper folder is a plain move item.
        if (depth < 3 && !CloudFolders::children(known, path).empty()) {
            QMenu *sub = menu->addMenu(icon, QString::fromStdString(name));
            menuLevel(sub, path, depth + 1, fileID, known);
        } else {
            menu->addAction(icon, QString::fromStdString(name), moveAction(path));
        }
    }
}

QMenu *CloudSidebar::moveMenu(const CloudFile &file) {
    // Made without a parent, so whoever receives the menu has to delete it; its submenus go with
    // it.
    auto *menu = new QMenu;
    menuLevel(menu, std::nullopt, 0, file.id, knownFolders());
    return menu;
}

} // namespace pictavo
