/*
 * Connects to a host over a local socket, declares this application's tab, actions and recent
 * files, and carries out the commands that come back. After start, each tick either renews the
 * declaration or tries to connect. Outgoing messages go through send into a queue that flush
 * empties as the socket takes bytes; incoming bytes go from readAvailable through the framer to
 * consume and handle. Failures while reading or sending end in disconnect, and a later tick
 * connects again. Since sending can therefore drop the connection, callers check isConnected
 * afterwards before relying on it.
 */
#include "panels/island/IslandBridge.h"

#include "capture/flows/CaptureCoordinator.h"
#include "capture/recording/Recorder.h"
#include "document/library/HistoryStore.h"
#include "foundation/Localization.h"
#include "foundation/LocalizationTables.h"
#include "panels/island/IslandFrame.h"
#include "panels/island/IslandPanel.h"
#include "panels/island/WidgetProtocol.h"
#include "platform/DebugLog.h"
#include "platform/Folders.h"
#include "platform/NotificationCenter.h"

#include <QBuffer>
#include <QPainter>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>
#include <array>
#include <unistd.h>

namespace pictavo {

namespace {

// The id travels to the host and comes back as a command's actionId, so it must match a string
// that handle compares. The two keys are looked up by text when the state is declared.
struct ActionRow {
    const char *id;
    const char *symbol;
    const char *titleKey;
    const char *detailKey;
};

// The nine actions in the order the host shows them; the third while a recording runs is
// `kStopRecording`.
constexpr std::array<ActionRow, 9> kActions{{
    {"captureArea", "viewfinder", "menu.captureArea", "island.dArea"},
    {"captureWindow", "macwindow", "menu.captureWindow", "island.dWindow"},
    {"record", "video.fill", "menu.record", "island.dRecord"},
    {"captureFullscreen", "display", "menu.captureFullscreen", "island.dFull"},
    {"capturePreviousArea", "arrow.counterclockwise", "menu.capturePrevious", "island.dPrev"},
    {"scrollCapture", "arrow.up.and.down.square", "menu.scrollCapture", "island.dScroll"},
    {"captureTimer", "timer", "menu.selfTimer5", "island.dTimer"},
    {"captureOCR", "text.viewfinder", "menu.ocr", "island.dOCR"},
    {"recordGIF", "film", "menu.recordGIF", "island.dGIF"},
}};
constexpr ActionRow kStopRecording{"stopRecording", "stop.circle.fill", "menu.recordStop",
                                   "island.dRecord"};

// Decoding replaces invalid bytes with U+FFFD, so such a name does not survive the round trip
// unchanged.
bool isUtf8(const std::string &bytes) {
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size())).toUtf8() ==
           QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size()));
}

} // namespace

// Each closure looks up the shared coordinator when it is called, so building the hooks does not
// touch it.
IslandBridge::Coordinator IslandBridge::Coordinator::live() {
    Coordinator c;
    c.captureArea = [] { CaptureCoordinator::shared().captureArea(); };
    c.captureWindow = [] { CaptureCoordinator::shared().captureWindow(); };
    c.toggleRecording = [](bool gif) { CaptureCoordinator::shared().toggleRecording(gif); };
    c.captureFullscreen = [] { CaptureCoordinator::shared().captureFullscreen(); };
    c.capturePreviousArea = [] { CaptureCoordinator::shared().capturePreviousArea(); };
    c.scrollCapture = [] { CaptureCoordinator::shared().scrollCapture(); };
    c.captureWithTimer = [] { CaptureCoordinator::shared().captureWithTimer(); };
    c.captureOCR = [] { CaptureCoordinator::shared().captureOCR(); };
    c.openFile = [](const std::filesystem::path &file) {
        CaptureCoordinator::shared().openFile(file);
    };
    return c;
}

// startTicks, tabIcon and openSettings are not assigned here. Their users test them first: an
// empty hook means the bridge's own timer, no tab picture and an ignored settings command.
IslandBridge::Hooks IslandBridge::Hooks::live() {
    Hooks h;
    h.coordinator = Coordinator::live();
    h.isRecording = [] { return Recorder::shared().isRecording(); };
    h.recentPaths = [] { return HistoryStore::recent(recentCount); };
    h.uid = ::getuid();
    return h;
}

IslandBridge &IslandBridge::shared() {
    // Never destroyed: the timer and the notifiers must not outlive the application object.
    static EmptyIslandPanel *panel = new EmptyIslandPanel();
    // The bridge keeps a pointer to the panel without owning it, so the panel has to exist first
    // and must outlive its use here.
    static IslandBridge *bridge = new IslandBridge(*panel, Hooks::live());
    return *bridge;
}

IslandBridge::IslandBridge(IslandPanel &panel, Hooks hooks)
    : panel_(&panel), hooks_(std::move(hooks)) {}

// The observer and the panel's callback both capture this object, so they are removed first. The
// notifiers go before the descriptor is closed, because a notifier must not watch a closed one.
// The panel is still used here and must be alive.
IslandBridge::~IslandBridge() {
    if (recorderObserver_)
        NotificationCenter::shared().removeObserver(recorderObserver_);
    if (panel_->onDismissed)
        panel_->onDismissed = nullptr;
    reader_.reset();
    writer_.reset();
    if (fd_ >= 0)
        ::close(fd_);
}

// The old panel loses its callback before it is hidden, so hiding it cannot report a dismissal to
// the host. Before start the new panel gets no callback; start installs it.
void IslandBridge::setPanel(IslandPanel &panel) {
    if (panel_ == &panel)
        return;
    panel_->onDismissed = nullptr;
    panel_->hide();
    panel_ = &panel;
    if (started_)
        panel_->onDismissed = [this] { sendDismissed(); };
}

std::filesystem::path IslandBridge::socketPath() {
    return Folders::applicationSupport() / socketFile;
}

void IslandBridge::start() {
    if (started_)
        return;
    started_ = true;
    panel_->onDismissed = [this] { sendDismissed(); };
    recorderObserver_ = NotificationCenter::shared().addObserver(
        Recorder::stateDidChange, [this](const Notification &) { declare(); });
    // The first attempt is made at once instead of one interval later.
    connectIfPossible();
    // With this hook set no QTimer is created, and ticks come only from whoever received the
    // function.
    if (hooks_.startTicks) {
        hooks_.startTicks([this] { tick(); });
        return;
    }
    timer_ = std::make_unique<QTimer>();
    timer_->setInterval(tickMs);
    QObject::connect(timer_.get(), &QTimer::timeout, [this] { tick(); });
    timer_->start();
}

// A connection that is lost during the tick, through a stall or a failed send, falls through to
// connectIfPossible, so the next attempt does not wait for another interval.
void IslandBridge::tick() {
    if (isConnected()) {
        // A host that has taken nothing for a while is not coming back to read.
        if (waiting_ > 0 && sentBytes_ == sentAtLastTick_)
            ++stalledTicks_;
        else
            stalledTicks_ = 0;
        // Stored after the comparison, so each tick measures the bytes taken since the one before.
        // Any progress, however small, resets the stall count.
        sentAtLastTick_ = sentBytes_;
        if (stalledTicks_ >= stalledTicksLimit) {
            disconnect("the host has read nothing for 30 s");
        } else {
            // Comes before declare, because stateMessage takes its items from the list this fills.
            refreshItems();
            declare();
            if (isConnected())
                return;
        }
    }
    connectIfPossible();
}

void IslandBridge::connectIfPossible() {
    if (isConnected())
        return;
    const IslandSocket::Connection c = IslandSocket::connect(socketPath(), hooks_.uid);
    // A missing socket is the usual case and a stale one common: only a socket that is there
    // and refused for what it is is worth a line, once.
    using IslandSocket::Refusal;
    if (c.refusal != lastRefusal_ && c.refusal != Refusal::missing &&
        c.refusal != Refusal::connectFailed && c.refusal != Refusal::none)
        DebugLog::log("island: not connecting to " + socketPath().string() + ": " +
                      std::string(IslandSocket::describe(c.refusal)));
    // Stored after successful attempts too, so a refusal is logged again once a different result
    // has come in between.
    lastRefusal_ = c.refusal;
    if (c.fd < 0)
        return;
    fd_ = c.fd;
    sentBytes_ = sentAtLastTick_ = 0;
    stalledTicks_ = 0;
    reader_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    QObject::connect(reader_.get(), &QSocketNotifier::activated, [this] { readAvailable(); });
    writer_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Write);
    // A socket with room is writable all the time, so this notifier would fire without pause;
    // flush turns it on while bytes wait.
    writer_->setEnabled(false);
    QObject::connect(writer_.get(), &QSocketNotifier::activated, [this] { flush(); });
    refreshItems();
    declare();
}

void IslandBridge::refreshItems() {
    lastItemPaths_.clear();
    if (!hooks_.recentPaths)
        return;
    for (const std::filesystem::path &file : hooks_.recentPaths()) {
        // JSON holds only UTF-8 text: a name in another encoding cannot be declared.
        if (isUtf8(file.native()))
            lastItemPaths_.push_back(file.native());
        // Names left out for their encoding do not count towards the limit, so later files can
        // take their places.
        if (lastItemPaths_.size() == std::size_t(recentCount))
            break;
    }
}

// The host's language comes first; without one, or when its table lacks the key, the application's
// own language supplies the text.
std::string IslandBridge::text(std::string_view key) const {
    if (hostLang_) {
        const L10nDictionary &table = LocalizationTables::table(*hostLang_);
        const auto found = table.constFind(QString::fromUtf8(key.data(), qsizetype(key.size())));
        if (found != table.constEnd())
            return found->toStdString();
    }
    return L10n::shared().string(key).toStdString();
}

const std::optional<std::string> &IslandBridge::tabIconPNG() {
    // The outer optional records that the work was tried, the inner one holds the result. A
    // missing or unusable picture is remembered as well, so the hook is asked just once.
    if (tabIcon_)
        return *tabIcon_;
    tabIcon_.emplace();
    const QImage picture = hooks_.tabIcon ? hooks_.tabIcon() : QImage();
    if (picture.isNull())
        return *tabIcon_;
    QImage canvas(tabIconSide, tabIconSide, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        // The painter ends with this block, so drawing is finished before the canvas is saved.
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // A picture that is not square is stretched to fill the canvas.
        painter.drawImage(QRectF(0, 0, tabIconSide, tabIconSide), picture);
    }
    QByteArray png;
    QBuffer buffer(&png);
    if (buffer.open(QIODevice::WriteOnly) && canvas.save(&buffer, "PNG") && !png.isEmpty())
        tabIcon_->emplace(png.toBase64().toStdString());
    return *tabIcon_;
}

// Describes the complete state each time, not the changes, so a newly connected host needs nothing
// from earlier messages.
WidgetMessage IslandBridge::stateMessage() {
    WidgetMessage m;
    m.v = 1;
    m.type = "widget.state";
    m.app = Folders::bundleIdentifier;
    m.name = Folders::productName;
    const bool recording = hooks_.isRecording && hooks_.isRecording();
    std::vector<WidgetAction> actions;
    for (std::size_t i = 0; i < kActions.size(); ++i) {
        // Index 2 is the "record" row of kActions; moving that row means changing this number. The
        // number of actions stays the same while recording.
        const ActionRow &row = i == 2 && recording ? kStopRecording : kActions[i];
        actions.push_back(WidgetAction{.id = row.id,
                                       .title = text(row.titleKey),
                                       .symbol = row.symbol,
                                       .tint = std::nullopt,
                                       .detail = text(row.detailKey)});
    }
    m.actions = std::move(actions);
    std::vector<WidgetItem> items;
    for (const std::string &path : lastItemPaths_) {
        WidgetItem item;
        // The path doubles as the id, so a returned itemId can be opened without a lookup table;
        // openItem checks it first.
        item.id = path;
        item.path = path;
        items.push_back(std::move(item));
    }
    m.items = std::move(items);
    m.itemsTitle = text("menu.history");
    m.tab = WidgetTab{.title = Folders::productName,
                      .symbol = "camera.viewfinder",
                      .icon = tabIconPNG(),
                      .width = tabWidth,
                      .height = tabHeight};
    m.locked = false;
    return m;
}

void IslandBridge::declare() {
    if (isConnected())
        send(stateMessage());
}

void IslandBridge::sendDismissed() {
    WidgetMessage m;
    m.v = 1;
    m.type = "widget.tabDismissed";
    m.app = Folders::bundleIdentifier;
    send(m);
}

void IslandBridge::send(const WidgetMessage &message) {
    if (!isConnected())
        return;
    std::optional<std::string> line = WidgetProtocol::line(message);
    if (!line)
        return; // a message JSON cannot hold is dropped; the connection stays
    // Counts unsent bytes over the whole queue, and flush subtracts what the socket takes.
    waiting_ += line->size();
    // Each line waits whole in its own block: a queue that grows by copying itself into ever
    // larger blocks would stall the thread on the copies.
    output_.push_back(std::move(*line));
    // A lone block means nothing was waiting ahead of it, so it can go now. Otherwise the write
    // notifier continues the queue in order.
    if (output_.size() == 1)
        flush();
    // Tested after flush, so only what the socket did not take counts against the limit. flush may
    // itself have disconnected.
    if (isConnected() && waiting_ > maxWaitingBytes)
        disconnect("the host lets more than 1 MiB wait");
}

void IslandBridge::flush() {
    while (isConnected() && !output_.empty()) {
        // If 600 bytes of a 1000-byte line were taken, frontSent_ is 600 and the next call sends
        // the last 400. The block leaves the queue only when it has gone completely.
        const std::string_view rest = std::string_view(output_.front()).substr(frontSent_);
        const long taken = IslandSocket::sendSome(fd_, rest);
        if (taken < 0) {
            disconnect("");
            return;
        }
        sentBytes_ += std::uint64_t(taken);
        waiting_ -= std::size_t(taken);
        if (std::size_t(taken) < rest.size()) {
            frontSent_ += std::size_t(taken);
            break; // the socket is full: the rest goes when it is writable
        }
        output_.pop_front();
        frontSent_ = 0;
    }
    if (writer_)
        writer_->setEnabled(!output_.empty());
}

void IslandBridge::readAvailable() {
    // A few reads per wake-up, so that a host that writes without pause cannot hold the main
    // thread; the notifier wakes again for the rest.
    // A command may open a window that runs an event loop of its own: no read starts inside
    // this one, or the lines of the next chunk would overtake the rest of this chunk's.
    reader_->setEnabled(false);
    // Turns reading back on at every return below, unless the connection has ended and taken the
    // notifier with it.
    struct Resume {
        IslandBridge &bridge;
        ~Resume() {
            if (bridge.isConnected() && bridge.reader_)
                bridge.reader_->setEnabled(true);
        }
    } resume{*this};
    char chunk[readBytes];
    for (int reads = 0; reads < 16 && isConnected(); ++reads) {
        const long n = IslandSocket::readSome(fd_, chunk, sizeof chunk);
        // Zero means nothing more to read for now and keeps the connection; a negative count ends
        // it.
        if (n == 0)
            return;
        if (n < 0) {
            disconnect("");
            return;
        }
        const bool fits = framer_.feed(std::string_view(chunk, std::size_t(n)),
                                       [this](std::string_view line) { consume(line); });
        // A line's command can end the connection while feed is still running. disconnect cleared
        // the framer then, but feed may have stored more since, so it is cleared again.
        if (!isConnected()) {
            framer_.clear();
            return;
        }
        if (!fits) {
            disconnect("the host sent 1 MiB without a line feed");
            return;
        }
    }
}

// One chunk can hold several lines: those left after a disconnect are dropped here. Lines that do
// not decode and types not named below are ignored, and the connection stays.
void IslandBridge::consume(std::string_view line) {
    if (!isConnected() || line.empty())
        return;
    const std::optional<WidgetMessage> message = WidgetProtocol::tryDecode(line);
    if (!message)
        return;
    if (message->type == "widget.hostinfo")
        applyHostLanguage(message->lang);
    else if (message->type == "widget.command")
        handle(*message);
}

void IslandBridge::applyHostLanguage(const std::optional<std::string> &code) {
    const std::optional<AppLanguage> language =
        code ? AppLanguages::fromRaw(*code) : std::optional<AppLanguage>();
    // A repeated announcement of the same language stops here and causes no new declaration. A
    // missing code clears the language, and text falls back to the application's own.
    if (language == hostLang_)
        return;
    hostLang_ = language;
    declare();
}

void IslandBridge::handle(const WidgetMessage &command) {
    const std::optional<std::string> &action = command.actionId;
    // An empty optional equals none of these strings, so a command without an action passes safely
    // down to the itemId test.
    if (action == "tab.show") {
        if (command.rect && command.rect->size() == 4) {
            const std::vector<double> &r = *command.rect;
            // The host's screen coordinates are the root window's here: y grows downwards. The
            // panel is allocated at this size, so it is held to the screens.
            if (const auto frame = IslandFrame::clamped(QRectF(r[0], r[1], r[2], r[3]),
                                                        IslandFrame::screenGeometries()))
                panel_->show(*frame);
            else
                DebugLog::log("island: tab.show ignored: its rect is not finite or no screen "
                              "is attached");
        }
        return;
    }
    if (action == "tab.hide") {
        panel_->hide();
        return;
    }
    if (action == "settings.open") {
        if (hooks_.openSettings)
            hooks_.openSettings();
        return;
    }
    // Tested before the capture actions: a command with both an itemId and a capture id opens the
    // item.
    if (command.itemId) {
        openItem(*command.itemId);
        return;
    }
    if (!action)
        return;
    const Coordinator &c = hooks_.coordinator;
    const auto run = [](const std::function<void()> &f) {
        if (f)
            f();
    };
    if (*action == "captureArea")
        run(c.captureArea);
    else if (*action == "captureWindow")
        run(c.captureWindow);
    else if (*action == "record" || *action == "stopRecording" || *action == "recordGIF") {
        // "record" and "stopRecording" lead to the same toggle; only "recordGIF" passes true.
        if (c.toggleRecording)
            c.toggleRecording(*action == "recordGIF");
    } else if (*action == "captureFullscreen")
        run(c.captureFullscreen);
    else if (*action == "capturePreviousArea")
        run(c.capturePreviousArea);
    else if (*action == "scrollCapture")
        run(c.scrollCapture);
    else if (*action == "captureTimer")
        run(c.captureWithTimer);
    else if (*action == "captureOCR")
        run(c.captureOCR);
}

void IslandBridge::openItem(const std::string &item) {
    // Whatever sits on the socket names the file, as a full path or a local file URL: only an
    // existing regular file is opened (a NUL byte would cut the name short on its way to the
    // system), and in the editor, as a capture of the library.
    const auto file = itemFile(item);
    // With an error code the file test does not throw; a failed lookup counts as not a file.
    std::error_code ec;
    if (!file || !std::filesystem::is_regular_file(*file, ec)) {
        DebugLog::log("island: the host asked to open something that is not a file; ignored");
        return;
    }
    if (hooks_.coordinator.openFile)
        hooks_.coordinator.openFile(*file);
}

// A plain path is taken literally, so "%20" in it stays as written, while in a file URL it becomes
// a space. Relative paths give nothing, since their meaning would depend on the working directory.
std::optional<std::filesystem::path> IslandBridge::itemFile(const std::string &item) {
    if (item.find('\0') != std::string::npos)
        return std::nullopt;
    std::string path = item;
    if (item.rfind("file:", 0) == 0) {
        const QUrl url(QString::fromStdString(item), QUrl::StrictMode);
        // A URL that names a host would turn into a path starting with two slashes and the host's
        // name, so it is turned down.
        if (!url.isValid() || !url.isLocalFile() || !url.host().isEmpty())
            return std::nullopt;
        path = url.toLocalFile().toStdString();
        // Percent-decoding can turn "%00" into a NUL that the first check could not see.
        if (path.find('\0') != std::string::npos)
            return std::nullopt;
    }
    std::filesystem::path file(path);
    if (!file.is_absolute())
        return std::nullopt;
    return file;
}

// An empty reason ends the connection without a log line, as when a read or a send fails.
void IslandBridge::disconnect(std::string_view why) {
    if (!why.empty())
        DebugLog::log("island: disconnected: " + std::string(why));
    // The notifiers may be the ones whose signal runs now: they go when it has returned.
    if (reader_) {
        // Switched off before the descriptor closes: the system may give the same number to
        // another file while the notifier still awaits deletion.
        reader_->setEnabled(false);
        reader_.release()->deleteLater();
    }
    if (writer_) {
        writer_->setEnabled(false);
        writer_.release()->deleteLater();
    }
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    framer_.clear();
    // Unsent lines are dropped, the half-sent one included: the next connection opens with a fresh
    // declaration.
    output_.clear();
    frontSent_ = 0;
    waiting_ = 0;
    stalledTicks_ = 0;
    // Comes last, when the connection's state is already cleared, so a dismissal reported while
    // hiding is dropped by send.
    panel_->hide();
}

} // namespace pictavo
