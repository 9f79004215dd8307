/*
 * Runs the editor's library column: builds its search field and scrolling row stack, loads the
 * listing and keeps the row marks in step with the window. reload() branches on the sidebar mode.
 * The local side lists and decodes on a worker, then apply() draws the result on the main thread
 * if its load id, folder and query still hold; the cloud side renders what is cached, while
 * refreshCloudFiles() fetches anew. urls_ holds the display order and rowByURL_ the row of each
 * path, and selection, keyboard steps and deletion work from these.
 */
#include "editor/sidebars/HistorySidebar.h"

#include "editor/sidebars/HistoryThumbCache.h"
#include "editor/sidebars/LibraryFileOps.h"
#include "editor/sidebars/LibrarySidebar.h"
#include "editor/sidebars/SidebarFrame.h"
#include "kit/controls/ClearButtonOnShow.h"
#include "kit/rows/RetireLayoutItems.h"

#include "document/payload/DraftMark.h"
#include "editor/state/EditorClock.h"
#include "foundation/Localization.h"
#include "foundation/Settings.h"
#include "kit/hosting/EditorKeyWindow.h"
#include "kit/rows/HistoryRubberBandView.h"
#include "kit/rows/HistoryThumbButton.h"
#include "kit/theme/EditorTheme.h"
#include "platform/NiceThreads.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace pictavo {

namespace {
bool samePath(const std::filesystem::path &a, const std::filesystem::path &b) {
    // Compared in standardized form, so that different spellings of one path match.
    return standardizedPath(a) == standardizedPath(b);
}
} // namespace

HistorySidebar::Hooks &HistorySidebar::hooks() {
    static Hooks h;
    return h;
}

QString HistorySidebar::rowDate(const QDateTime &when) {
    // The C locale keeps the digits and separators the same on every system: 3 July, five past
    // nine, reads "7/3 09:05".
    return QLocale::c().toString(when, QStringLiteral("M/d HH:mm"));
}

QWidget *HistorySidebar::editorWindow() const {
    return window_.widget();
}

QString HistorySidebar::historyQuery() const {
    return window_.history().historyQuery;
}

std::optional<std::string> HistorySidebar::editedCloudFileID() const {
    return window_.editedCloudFileID();
}

HistorySidebar::HistorySidebar(Window window) : window_(std::move(window)) {
    auto *doc = new HistoryRubberBandView;
    doc_ = doc;
    // Delete and Forward Delete: the multi-selection, in display order.
    doc->onDeleteKey = [this] {
        // The selection is a set without display order, so the listed files are walked instead; a
        // selected path that is no longer listed is left out.
        std::vector<Path> files;
        for (const Path &url : urls_)
            if (multiSelection.count(url))
                files.push_back(url);
        deleteFiles(files);
    };
    auto *column = new QVBoxLayout(doc);
    column->setContentsMargins(14, 12, 14, 10);
    column->setSpacing(4);
    search_ = new QLineEdit(doc);
    search_->setPlaceholderText(LE("このフォルダを検索"));
    search_->setAccessibleName(LE("このフォルダを検索"));
    enableClearButtonOnShow(search_);
    search_->setTextMargins(6, 0, 6, 0);
    search_->setFixedSize(268, 28);
    // Every keystroke searches.
    QObject::connect(search_, &QLineEdit::textChanged, this,
                     [this](const QString &text) { frame_->searchChanged(text); });
    column->addWidget(search_);
    // The rows' stack starts 4 below the search field and keeps insets of 10 above and below
    // and 14 at the sides (the column's side and bottom margins).
    stack_ = new QVBoxLayout;
    stack_->setContentsMargins(0, 10, 0, 0);
    stack_->setSpacing(10);
    column->addLayout(stack_);
    column->addStretch(1);

    scroll_ = new QScrollArea;
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidgetResizable(true);
    QPalette pal = scroll_->palette();
    pal.setColor(QPalette::Window, EditorTheme::railBg());
    pal.setColor(QPalette::Base, EditorTheme::railBg());
    scroll_->setPalette(pal);
    scroll_->viewport()->setPalette(pal);
    scroll_->viewport()->setAutoFillBackground(true);
    doc->setAutoFillBackground(false);
    scroll_->setWidget(doc);
    // The search field's handler above calls into frame_, so this must exist before the field's
    // text can change.
    frame_ = std::make_unique<SidebarFrame>(*this);
    library_ = std::make_unique<LibrarySidebar>(*this);
    // The filter sees the keys that reach the list itself; see eventFilter().
    doc_->installEventFilter(this);
}

HistorySidebar::~HistorySidebar() {
    // Lets a running worker give up early. A result already posted is harmless, since it finds its
    // QPointer null.
    if (loadStop_)
        loadStop_->request_stop();
}

// Each firing arms the next, so one call keeps the badges fresh for the sidebar's lifetime;
// reload() makes that call once, or several chains would run side by side.
void HistorySidebar::armBadgeTimer() {
    QPointer<HistorySidebar> self(this);
    EditorClock::after(badgeTimerSeconds, this, [self] {
        if (!self)
            return;
        if (self->window_.anyHeld())
            self->updateRowStates();
        self->window_.refreshTerminalHeader();
        self->armBadgeTimer();
    });
}

void HistorySidebar::reload() {
    if (!badgeTimerArmed_) {
        badgeTimerArmed_ = true;
        armBadgeTimer();
    }
    if (window_.history().sidebarMode == SidebarMode::history)
        reloadLocal();
    else
        reloadCloud();
}

void HistorySidebar::reloadCloud() {
    if (loadStop_)
        loadStop_->request_stop();
    loadStop_.reset();
    // A local result may already be posted when its stop is requested; the new id makes apply()
    // drop it.
    loadID_ = QUuid::createUuid();
    loading_ = false;
    showMoreLoading = false;
    // With no folder remembered, the next local reload counts as a new target and starts with a
    // cleared selection and the first limit.
    loadDirectory_.reset();
    EditorHistoryState &state = window_.history();
    if (state.sidebarMode == SidebarMode::team &&
        !(hooks().accountHasTeam && hooks().accountHasTeam())) {
        // An account without a team browses its personal files.
        state.sidebarMode = SidebarMode::cloud;
        // The mode has already changed here because refreshCloudFiles() may reload at once, and
        // that inner reload must find the personal mode instead of entering this branch again.
        forgetCloudListing();
        HistoryStore::setCloudBrowseSpace(CloudFilesSpace::personal);
        refreshCloudFiles();
    }
    // The cloud rendering puts back (or hides) the widgets it keeps across rebuilds.
    clearRows(bool(hooks().renderCloud));
    // Without a cloud renderer the library side draws the signed-out state.
    if (hooks().renderCloud)
        hooks().renderCloud(*this);
    else
        library_->renderSignedOutCloud();
}

void HistorySidebar::reloadLocal() {
    search_->setEnabled(true);
    EditorHistoryState &state = window_.history();
    const Path dir = currentFolder();
    const auto sub = HistoryStore::currentSubfolder();
    const std::string query = state.historyQuery.toStdString();
    // A change of folder or query is a new target; a reload after a file change, or one that lists
    // more rows, is not.
    const bool newTarget = !loadDirectory_ || *loadDirectory_ != dir || loadQuery_ != query;

    if (loadStop_)
        loadStop_->request_stop();
    // The id tells this load from earlier ones: a stop request alone cannot recall a result
    // already on its way.
    loadID_ = QUuid::createUuid();
    loading_ = true;
    if (newTarget) {
        // The old selection may name files the new folder or search does not list.
        multiSelection.clear();
        state.historyDisplayLimit = firstLimit;
        showMoreLoading = false;
    }
    loadDirectory_ = dir;
    loadQuery_ = query;
    // Otherwise the present rows stay up until the result arrives, so a plain reload does not
    // flash a placeholder or lose its scroll position.
    if (newTarget || (displayedStale_ && !showMoreLoading)) {
        draw({}, true);
        scroll_->verticalScrollBar()->setValue(0);
    }

    // Each load has its own stop source, so stopping an old one leaves the new one running.
    loadStop_ = std::make_shared<std::stop_source>();
    const std::stop_token stop = loadStop_->get_token();
    const QUuid id = loadID_;
    const int limit = state.historyDisplayLimit;
    // Copied on the main thread, so the worker does not read the shared hooks while they may be
    // changing.
    auto listing = hooks().listing;
    auto thumbnail = hooks().thumbnail;
    // The worker reads a copy of the shared cache; decoded thumbnails reach the cache only when
    // the result is applied, on the main thread.
    auto snapshot = std::make_shared<const HistoryThumbCache>(HistoryThumbCache::shared());
    QPointer<HistorySidebar> self(this);
    // The worker holds its inputs by value and reaches the sidebar only through self, and only in
    // the call posted back to the main thread.
    auto task = [=] {
        Result result;
        result.listing = listing ? listing(dir, query, limit, stop)
                                 : HistoryStore::listing(dir, query, limit, stop);
        for (const auto &file : result.listing.files) {
            // Checked before each file, as decoding is the slow part. A stopped load posts
            // nothing; whoever stopped it has already taken care of the loading state.
            if (stop.stop_requested())
                return;
            if (thumbnail) {
                QImage image = thumbnail(file.url);
                if (!image.isNull()) {
                    result.pixelSizes.emplace(file.url, image.size());
                    result.thumbnails.emplace(file.url, std::move(image));
                }
                continue;
            }
            // A file may yield no key; it is then decoded on each load and not cached.
            const auto key = HistoryThumbCache::key(file.url);
            const HistoryThumbnail *cached = key ? snapshot->find(*key) : nullptr;
            std::optional<HistoryThumbnail> thumb;
            if (cached)
                thumb = *cached;
            else
                thumb = HistoryThumbnails::decodeHistoryThumbnail(
                    file.url, HistoryThumbnails::sidebarMaxPixel);
            // The file stays in the listing without an image or a pixel size.
            if (!thumb)
                continue;
            result.pixelSizes.emplace(file.url, thumb->pixelSize);
            result.thumbnails.emplace(file.url, thumb->image);
            // Only fresh decodes are carried back for the cache; a hit came from it.
            if (key && !cached)
                result.decoded.emplace_back(*key, *thumb);
        }
        if (stop.stop_requested())
            return;
        // Back on the main thread, and only for the sidebar that asked.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, id, dir, sub, query, result = std::move(result)]() mutable {
                if (self)
                    self->apply(id, dir, sub, query, std::move(result));
            },
            Qt::QueuedConnection);
    };
    // Listing and decoding a large library takes a processor for a second or more: below the
    // main thread, so the sidebar and the canvas keep turning while it runs.
    NiceThreads::behindMain(std::move(task));
}

void HistorySidebar::apply(const QUuid &id, const Path &dir,
                           const std::optional<std::string> &subfolder, const std::string &query,
                           Result result) {
    // A result of an older generation, another mode, or a folder or query that changed since the
    // load started (even without a reload) is dropped.
    if (id != loadID_ || window_.history().sidebarMode != SidebarMode::history ||
        currentFolder() != dir || HistoryStore::currentSubfolder() != subfolder ||
        window_.history().historyQuery.toStdString() != query)
        return;
    loading_ = false;
    loadStop_.reset();
    showMoreLoading = false;
    // Safe to change here: workers read their own snapshot, not this cache.
    for (auto &[key, thumb] : result.decoded)
        HistoryThumbCache::shared().insert(key, std::move(thumb));
    // Read before draw() replaces the rows and with them the scroll range. Setting it back
    // straight away could clamp it to a range not yet laid out. A new target was scrolled to 0
    // when its load began, so it normally stays at the top.
    const int scrollValue = scroll_->verticalScrollBar()->value();
    draw(result, false);
    ++listingsDrawn_;
    // The same target keeps its place: the position comes back once the new rows are laid out.
    QPointer<QScrollArea> scroll(scroll_);
    QMetaObject::invokeMethod(
        scroll_,
        [scroll, scrollValue] {
            if (scroll)
                scroll->verticalScrollBar()->setValue(scrollValue);
        },
        Qt::QueuedConnection);
}

void HistorySidebar::draw(const Result &result, bool loading) {
    placeholderShown_ = loading;
    displayedStale_ = false;
    if (hooks().renderLocal)
        hooks().renderLocal(*this, result, loading);
    else
        library_->render(result, loading);
}

void HistorySidebar::clearRows(bool keptComeBack) {
    // The cloud's rebuild retires its widgets into a hidden holder of the same window (its
    // thousand kept rows make leaving the window slow); the library's leave at once.
    if (keptComeBack && !retired_) {
        // Made once and reused; as a child of the scroll area it is destroyed with it.
        retired_ = new QWidget(scroll_);
        retired_->hide();
    }
    retireLayoutItems(stack_, 0, keptComeBack, keptComeBack ? retired_.data() : nullptr);
    // The bookkeeping empties together with the layout, so no index or path leads to a retired
    // row. The multi-selection is kept, and updateRowStates() marks the next rows from it.
    urls_.clear();
    rowByURL_.clear();
    currentRow_ = nullptr;
}

void HistorySidebar::setRows(std::vector<std::pair<Path, HistoryThumbButton *>> rows) {
    clearRows();
    for (auto &[url, row] : rows) {
        urls_.push_back(url);
        rowByURL_[url] = row;
        stack_->addWidget(row);
    }
    updateRowStates();
}

void HistorySidebar::updateRowStates() {
    currentRow_ = nullptr;
    // Asked once for the whole pass; with no document open no row is current.
    const auto active = window_.documentURL();
    for (auto &[url, row] : rowByURL_) {
        // The map holds weak pointers, so a row widget destroyed elsewhere is skipped.
        if (!row)
            continue;
        const bool current = active && samePath(*active, url);
        // The open document's edits live in the window, so it is asked; for the other files the
        // draft mark tells.
        const bool unsaved = current ? window_.hasUnsavedEdits() : DraftMark::isSet(url);
        row->setSelected(current);
        row->unsavedBadge()->setVisible(unsaved);
        row->workingBadge()->setVisible(window_.workingInBackground(url));
        row->setMultiSelected(multiSelection.count(url) > 0);
        if (current)
            currentRow_ = row;
    }
}

// Touches the selection marks alone, sparing the draft and background checks of updateRowStates()
// when only the selection changed.
void HistorySidebar::refreshMultiSelection() {
    for (auto &[url, row] : rowByURL_)
        if (row)
            row->setMultiSelected(multiSelection.count(url) > 0);
}

void HistorySidebar::deletePressed(int index) {
    // The index comes from the rows as they were drawn, so one outside the present list is
    // ignored.
    if (index < 0 || index >= int(urls_.size()))
        return;
    deleteFiles({urls_[std::size_t(index)]});
}

void HistorySidebar::deleteFiles(const std::vector<Path> &files) {
    // Delete pressed with nothing selected ends here.
    if (files.empty())
        return;
    if (hooks().deleteFiles)
        hooks().deleteFiles(files);
    else
        LibraryFileOps(*this).deleteHistoryFiles(files);
}

SidebarMode HistorySidebar::mode() const {
    return window_.history().sidebarMode;
}

// Stores the mode only; the caller has to reload for the rows to follow.
void HistorySidebar::setModeValue(SidebarMode mode) {
    window_.history().sidebarMode = mode;
}

void HistorySidebar::setQuery(const QString &query) {
    window_.history().historyQuery = query;
    // A new search starts again from the first page of rows. Nothing is reloaded here.
    window_.history().historyDisplayLimit = firstLimit;
}

// A listing still being fetched is not stopped; when it arrives, refreshCloudFiles() judges it by
// its space and token.
void HistorySidebar::forgetCloudListing() {
    cloudLoadError.reset();
    cloudListing.reset();
    if (hooks().forgetCloudListing)
        hooks().forgetCloudListing(*this);
}

HistorySidebar::Path HistorySidebar::currentFolder() {
    Path dir = HistoryStore::root();
    const auto sub = HistoryStore::currentSubfolder();
    // No subfolder, an empty name or one that gives no folder all lead to the library's root.
    if (sub && !sub->empty())
        if (auto folder = HistoryStore::folderURL(sub))
            dir = *folder;
    return dir;
}

// Unlike setRows(), this neither clears the layout nor adds widgets to it: the caller has placed
// the rows, and only the bookkeeping and the marks change.
void HistorySidebar::adoptRows(std::vector<Path> urls,
                               std::map<Path, QPointer<HistoryThumbButton>> rows) {
    urls_ = std::move(urls);
    rowByURL_ = std::move(rows);
    currentRow_ = nullptr;
    updateRowStates();
}

void HistorySidebar::libraryChanged() {
    // The reload waits for a later turn of the event loop, so the code reporting the change
    // finishes before the rows are replaced.
    QPointer<HistorySidebar> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                self->reload();
        },
        Qt::QueuedConnection);
}

void HistorySidebar::reloadWithToken(const std::optional<std::string> &token) {
    // The token passes through this member because reload() takes no argument; the rendering picks
    // it up with cloudTokenForRendering(), so both work with the same one.
    handedToken_ = token;
    reload();
    // Dropped even if the rendering did not ask for it, so it cannot reach a later, unrelated
    // reload.
    handedToken_.reset();
}

std::optional<std::string> HistorySidebar::cloudTokenForRendering() {
    // Taken out on the first asking; a second call goes to the hook.
    if (handedToken_)
        return *std::exchange(handedToken_, std::nullopt);
    return hooks().cloudToken ? hooks().cloudToken() : std::nullopt;
}

void HistorySidebar::refreshCloudFiles() {
    // Without a token or a listing hook nothing starts, and the present listing and error stay as
    // they are.
    const auto token = hooks().cloudToken ? hooks().cloudToken() : std::nullopt;
    if (!token || !hooks().listCloud)
        return;
    if (cloudLoading_) {
        // Any number of calls during one load queue exactly one more refresh.
        cloudRefreshQueued_ = true;
        return;
    }
    // Set before the reload below, so a refresh asked for during that rendering is queued rather
    // than started inside this one.
    cloudLoading_ = true;
    cloudLoadError.reset();
    reloadWithToken(token);
    // Read after the reload, which turns the team mode into the personal one when the account has
    // no team.
    const bool team = window_.history().sidebarMode == SidebarMode::team;
    QPointer<HistorySidebar> self(this);
    hooks().listCloud(
        team, *token, [self, team, token](CloudFiles::Result<CloudFiles::Listing> result) {
            if (!self)
                return;
            // The history mode compares as "not team": a personal listing that lands after the
            // user went to the history is still kept for the return, while a team listing is
            // dropped.
            const SidebarMode mode = self->window_.history().sidebarMode;
            const auto nowToken = hooks().cloudToken ? hooks().cloudToken() : std::nullopt;
            // A result for a space or token no longer shown is dropped, the listing as well as the
            // error: another account's or space's files never reach the cache.
            if ((mode == SidebarMode::team) == team && nowToken == token) {
                // An error is stored beside the last good listing and does not erase it.
                if (auto *error = std::get_if<CloudFiles::UploadError>(&result)) {
                    self->cloudLoadError = error->localizedDescription();
                } else {
                    self->cloudLoadError.reset();
                    self->cloudListing = std::get<CloudFiles::Listing>(std::move(result));
                }
            }
            // Cleared for dropped results as well; otherwise each later refresh would only be
            // queued.
            self->cloudLoading_ = false;
            if (mode != SidebarMode::history)
                self->reloadWithToken(nowToken);
            if (self->cloudRefreshQueued_) {
                // Cleared before the call, or the end of that load would start yet another one.
                self->cloudRefreshQueued_ = false;
                self->refreshCloudFiles();
            }
        });
}

// The answers to the canvas's select-all and arrow keys, and the same keys typed while the
// list itself has the keyboard.
namespace {

// The position of `url` in the listed files, or -1.
int positionOf(const std::vector<HistorySidebar::Path> &urls,
               const std::optional<HistorySidebar::Path> &url) {
    if (!url)
        return -1;
    // Standardized once, outside the loop, as only the listed paths differ from round to round.
    const std::string wanted = standardizedPath(*url);
    for (std::size_t i = 0; i < urls.size(); ++i)
        if (standardizedPath(urls[i]) == wanted)
            return int(i);
    return -1;
}

} // namespace

bool HistorySidebar::pointerOverSidebar() const {
    if (hooks().pointerOver)
        return hooks().pointerOver(*this);
    // A hidden list has no pointer over it, whatever its last geometry was.
    if (!scroll_ || !scroll_->isVisible())
        return false;
    return scroll_->rect().contains(scroll_->mapFromGlobal(QCursor::pos()));
}

bool HistorySidebar::selectAllOverride() {
    // False tells the caller that the sidebar did not take the key.
    if (!pointerOverSidebar() || urls_.empty())
        return false;
    // Covers the files listed now; files beyond the display limit are not in urls_ and stay
    // unselected.
    multiSelection = std::set<Path>(urls_.begin(), urls_.end());
    // The next Shift+arrow then measures from the anchor again, not from the end of an older
    // range.
    extendEnd_.reset();
    refreshMultiSelection();
    return true;
}

// Extending, with row 2 of five open and no anchor: Down selects 2 to 3, Down again 2 to 4, and Up
// shrinks it to 2 to 3. Without extending, the step opens the neighbouring file.
bool HistorySidebar::historyNav(int step, bool extend) {
    if (!pointerOverSidebar() || urls_.empty())
        return false;
    const int last = int(urls_.size()) - 1;
    if (extend) {
        // The range runs from the anchor (else the open document, else the end the step comes
        // from) to a far end that moves one row per key.
        std::optional<Path> &anchor = library_->anchor;
        // An anchor that is no longer listed gives -1 and falls through to the next choice.
        int from = positionOf(urls_, anchor);
        if (from < 0)
            from = positionOf(urls_, window_.documentURL());
        if (from < 0)
            from = step > 0 ? 0 : last;
        // Stored so that the following keys grow or shrink the range from the same row, even if
        // another document opens meanwhile.
        anchor = urls_[std::size_t(from)];
        // The far end is trusted only while it is still selected; after a selection made another
        // way, or if it left the list, the range starts afresh one step from the anchor.
        int end =
            extendEnd_ && multiSelection.count(*extendEnd_) ? positionOf(urls_, extendEnd_) : -1;
        end = end < 0 ? from + step : end + step;
        end = std::clamp(end, 0, last);
        extendEnd_ = urls_[std::size_t(end)];
        // lo and hi refer to from and end rather than copying them, so neither may change while
        // the loop runs.
        const auto [lo, hi] = std::minmax(from, end);
        multiSelection.clear();
        for (int i = lo; i <= hi; ++i)
            multiSelection.insert(urls_[std::size_t(i)]);
        refreshMultiSelection();
        return true;
    }
    const int current = positionOf(urls_, window_.documentURL());
    // With the open document not listed, current is -1, so Down gives 0 and Up gives -2, raised to
    // 0: both open the first row. At either end of the list the target equals current and nothing
    // is switched.
    const int target = std::clamp(current + step, 0, last);
    if (target != current)
        window_.requestSwitch(urls_[std::size_t(target)]);
    return true;
}

bool HistorySidebar::eventFilter(QObject *watched, QEvent *event) {
    if (watched != doc_)
        return QObject::eventFilter(watched, event);
    const bool override = event->type() == QEvent::ShortcutOverride;
    if (!override && event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // Arrows on the numeric keypad carry this flag and would otherwise fail the exact comparisons
    // below.
    const auto mods = key->modifiers() & ~Qt::KeypadModifier;
    const bool selectAll = key->key() == Qt::Key_A && mods == Qt::ControlModifier;
    const bool vertical = (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) &&
                          (mods == Qt::NoModifier || mods == Qt::ShiftModifier);
    // Other keys pass through untouched, among them Delete, which the list handles itself.
    if (!selectAll && !vertical)
        return false;
    if (override) {
        // Claimed here so that a window shortcut for the same keys does not take them first.
        event->accept();
        // Nothing is selected yet: Qt sends the claimed key again as an ordinary press, which is
        // acted on below.
        return true;
    }
    // When the pointer is elsewhere or the list is empty, both return false and the press goes on
    // to the list widget.
    const bool handled =
        selectAll ? selectAllOverride()
                  : historyNav(key->key() == Qt::Key_Down ? 1 : -1, mods & Qt::ShiftModifier);
    return handled;
}

} // namespace pictavo
