/*
 * Loads the icon sets on demand and picks the right one for a stamp. Bundled sets are read from
 * resources under one lock; the emoji set comes from a cache file or the network and moves through
 * three phases, so that callers share a single load. Failed loads are remembered as null sets and
 * not tried again in the same run. The sets are owned by the static states here, and callers get
 * raw pointers into them.
 */
#include "canvas/icons/Icons.h"

#include "canvas/icons/CursorSet.h"
#include "canvas/icons/SymbolNames.h"
#include "foundation/SettingsKeys.h"
#include "platform/AtomicFile.h"
#include "platform/DebugLog.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/Folders.h"
#include "platform/HttpClient.h"
#include "platform/NotificationCenter.h"

#include <QFile>
#include <QUrl>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string_view>
#include <vector>

namespace pictavo::Icons {

namespace {

// A body of 1000 bytes or fewer is refused before parsing, even with status 200.
constexpr std::size_t emojiMinimumBytes = 1001;

// The mutex guards every field. `resolved` with a null set means the load was tried and failed,
// which is different from `unresolved`.
struct EmojiState {
    std::mutex mutex;
    std::condition_variable cv;
    enum { unresolved, resolving, resolved } phase = unresolved;
    std::shared_ptr<IconSet> set;
    std::string urlOverride;
};

EmojiState &emojiState() {
    static EmojiState state;
    return state;
}

// A failure to create the folder is ignored here; the read or write that follows then fails and is
// handled there.
std::filesystem::path iconCacheFile() {
    const auto dir = Folders::cacheFolder() / "icons";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir / "fluent-emoji-flat.json";
}

// Gives null without any request when no address is set. The body is parsed before it is written,
// so that only a usable set reaches the cache.
std::shared_ptr<IconSet> downloadEmojiSet() {
    HttpRequest request;
    request.url = emojiURL();
    if (request.url.empty()) {
        DebugLog::log("icons: no emoji set address is set; emoji stay unavailable");
        return nullptr;
    }
    request.timeoutSeconds = 25;
    request.maxResponseBytes = 128u << 20;
    HttpResponse r = HttpClient::shared().perform(std::move(request), 30);
    if (r.status != 200 || r.body.size() < emojiMinimumBytes) {
        DebugLog::log("icons: emoji download gave status " + std::to_string(r.status) + ", " +
                      std::to_string(r.body.size()) + " bytes");
        return nullptr;
    }
    auto set = IconSet::parse(QByteArray::fromStdString(r.body));
    if (!set) {
        DebugLog::log("icons: the emoji download is no icon set; not cached");
        return nullptr;
    }
    std::string error;
    // Failing to write costs only the cache: the parsed set is still returned, and a later run
    // downloads it again.
    if (!writeFileAtomically(iconCacheFile(), r.body, &error))
        DebugLog::log("icons: could not cache the emoji set: " + error);
    return set;
}

// The cache file is tried first and without looking at the address, so a cached set works even
// after the address is changed or cleared.
std::shared_ptr<IconSet> loadEmojiSet() {
    std::string bytes;
    if (readFile(iconCacheFile(), bytes) && !bytes.empty()) {
        if (auto set = IconSet::parse(QByteArray::fromStdString(bytes)))
            return set;
        // Written by an older run that cached before parsing: start again from the network.
        std::error_code ec;
        std::filesystem::remove(iconCacheFile(), ec);
    }
    return downloadEmojiSet();
}

// Resolves once per run; a second caller waits for the first instead of downloading again.
IconSet *resolveEmoji() {
    EmojiState &s = emojiState();
    std::unique_lock lock(s.mutex);
    // Waits until the phase leaves `resolving`. After a normal finish the stored set is returned;
    // after a reset the phase is `unresolved`, and this caller starts a load of its own.
    if (s.phase == EmojiState::resolving)
        s.cv.wait(lock, [&] { return s.phase != EmojiState::resolving; });
    if (s.phase == EmojiState::resolved)
        return s.set.get();
    s.phase = EmojiState::resolving;
    // The lock must be released here: the load can take long, and it calls emojiURL, which locks
    // the same mutex and would deadlock.
    lock.unlock();
    auto set = loadEmojiSet();
    lock.lock();
    if (s.phase == EmojiState::resolving) { // not reset meanwhile
        s.set = std::move(set);
        s.phase = EmojiState::resolved;
    }
    // Wakes the waiters after a failed load too; they then get the null set.
    s.cv.notify_all();
    // The state keeps ownership, so the pointer is valid until resetEmojiForTesting drops the set.
    return s.set.get();
}

// Reads lines of two tab-separated columns, symbol name and outline name. Empty lines, lines
// starting with "#" and lines with another number of columns are skipped, the first of two equal
// symbols wins, and a resource that does not open gives an empty table.
const std::map<QString, QString> &symbolTable() {
    static const std::map<QString, QString> table = [] {
        std::map<QString, QString> t;
        QFile f(QStringLiteral(":/icons/symbols.tsv"));
        if (!f.open(QIODevice::ReadOnly))
            return t;
        for (const QByteArray &line : f.readAll().split('\n')) {
            if (line.isEmpty() || line.startsWith('#'))
                continue;
            const QList<QByteArray> cols = line.split('\t');
            if (cols.size() == 2)
                t.emplace(QString::fromUtf8(cols[0].trimmed()),
                          QString::fromUtf8(cols[1].trimmed()));
        }
        return t;
    }();
    return table;
}

} // namespace

namespace {

// The whole outline set and the symbols' few icons, each read once per run.
struct LucideState {
    std::mutex mutex;
    std::shared_ptr<IconSet> all;
    // Kept apart from the pointer so that a failed read, which leaves it null, is not repeated on
    // every call.
    bool allRead = false;
    std::shared_ptr<IconSet> symbols;
    bool symbolsRead = false;
    std::vector<std::shared_ptr<IconSet>> forgotten; // by resetLucideForTesting
};

LucideState &lucideState() {
    static LucideState state;
    return state;
}

std::shared_ptr<IconSet> readIconSet(const QString &resource) {
    QFile f(resource);
    return f.open(QIODevice::ReadOnly) ? IconSet::parse(f.readAll()) : nullptr;
}

} // namespace

// The lock is held during the read, so a second caller waits for it and gets the same set.
IconSet *lucide() {
    LucideState &s = lucideState();
    std::lock_guard lock(s.mutex);
    if (!s.allRead) {
        s.all = readIconSet(QStringLiteral(":/icons/lucide.json"));
        s.allRead = true;
    }
    return s.all.get();
}

IconSet *lucideIfLoaded() {
    LucideState &s = lucideState();
    std::lock_guard lock(s.mutex);
    return s.all.get();
}

IconSet *symbolIcons() {
    LucideState &s = lucideState();
    std::lock_guard lock(s.mutex);
    // The answer can change from the small set to the whole one between calls. The small set is
    // not released then, so pointers to it remain valid.
    if (s.all)
        return s.all.get();
    if (!s.symbolsRead) {
        // The build cuts this set from the whole one by the symbol table.
        s.symbols = readIconSet(QStringLiteral(":/icons/lucide-symbols.json"));
        s.symbolsRead = true;
    }
    return s.symbols.get();
}

void resetLucideForTesting() {
    LucideState &s = lucideState();
    std::lock_guard lock(s.mutex);
    // Moving a set to `forgotten` keeps it alive for holders of its pointer; clearing the flags
    // makes the next call read again.
    for (auto *set : {&s.all, &s.symbols})
        if (*set)
            s.forgotten.push_back(std::move(*set));
    s.all.reset();
    s.symbols.reset();
    s.allRead = s.symbolsRead = false;
}

IconSet *emoji() {
    return resolveEmoji();
}

// Does not wait for a running load, since that load holds no lock. Null can mean unresolved or
// failed; emojiResolved tells which.
IconSet *emojiIfResolved() {
    EmojiState &s = emojiState();
    std::lock_guard lock(s.mutex);
    return s.phase == EmojiState::resolved ? s.set.get() : nullptr;
}

bool emojiResolved() {
    EmojiState &s = emojiState();
    std::lock_guard lock(s.mutex);
    return s.phase == EmojiState::resolved;
}

// The phase changes only when the background task runs, so two quick calls may both queue one.
// resolveEmoji still loads once, and each task posts `iconsReady`, after a failure too.
void prefetchEmoji() {
    {
        EmojiState &s = emojiState();
        std::lock_guard lock(s.mutex);
        if (s.phase != EmojiState::unresolved)
            return;
    }
    Dispatch::background([] {
        resolveEmoji();
        Dispatch::onMain([] { NotificationCenter::shared().post(iconsReady); });
    });
}

std::optional<QString> lucideForSymbol(const QString &symbol) {
    const auto &t = symbolTable();
    const auto it = t.find(symbol);
    if (it == t.end())
        return std::nullopt;
    return it->second;
}

QStringList symbolNames() {
    QStringList names;
    for (const auto &[symbol, icon] : symbolTable())
        names.push_back(symbol);
    return names;
}

// Null when the set or the icon is unavailable. An emoji stamp may block on the download, and
// `kind` matters only for cursors.
std::shared_ptr<const IconImage> objectImage(ObjectSource source, const QString &id,
                                             std::int64_t kind, const std::optional<QColor> &color,
                                             std::optional<double> strokeWidth) {
    switch (source) {
    case ObjectSource::emoji: {
        IconSet *set = emoji();
        return set ? set->image(id) : nullptr;
    }
    case ObjectSource::sfSymbol: {
        const auto name = lucideForSymbol(id);
        // An unmapped symbol ends here without loading any set.
        IconSet *set = name ? symbolIcons() : nullptr;
        return set ? set->image(*name, color, strokeWidth) : nullptr;
    }
    case ObjectSource::lucide: {
        IconSet *set = lucide();
        return set ? set->image(id, color, strokeWidth) : nullptr;
    }
    case ObjectSource::cursor: {
        std::int64_t index = kind;
        for (std::size_t i = 0; i < CursorSet::items().size(); ++i)
            if (id == QString::fromUtf8(CursorSet::items()[i].label))
                index = std::int64_t(i);
        return CursorSet::image(index, color, strokeWidth);
    }
    }
    return nullptr;
}

// Takes the state's mutex, so it must not be called with that held. An override is returned
// without the scheme check; a setting is trimmed first, and one with a scheme such as ftp counts
// as empty.
std::string emojiURL() {
    EmojiState &s = emojiState();
    std::lock_guard lock(s.mutex);
    if (!s.urlOverride.empty())
        return s.urlOverride;
    const std::string url =
        QString::fromStdString(
            Defaults::standard().string(SettingsKeys::emojiSetAddress).value_or(""))
            .trimmed()
            .toStdString();
    const QString scheme = QUrl(QString::fromStdString(url)).scheme().toLower();
    return scheme == "https" || scheme == "http" ? url : std::string();
}

// An empty string brings the setting back. A set that is already resolved stays as it is.
void overrideEmojiURL(const std::string &url) {
    EmojiState &s = emojiState();
    std::lock_guard lock(s.mutex);
    s.urlOverride = url;
}

void resetEmojiForTesting() {
    EmojiState &s = emojiState();
    std::lock_guard lock(s.mutex);
    s.phase = EmojiState::unresolved;
    s.set.reset();
    s.cv.notify_all();
}

} // namespace pictavo::Icons
