/*
 * Turns a catalogue family name into a font that can be used through the process's font database.
 * A request goes from the catalogue to the font database, then to the cached file or a download,
 * then to registration and a second look in the database. One process-wide state behind a mutex
 * remembers the parsed catalogue and what was loaded or tried; the lock is not held during
 * downloads or font registration. Whenever fonts are registered or removed here,
 * AnnotationFont::fontsChanged follows, because that class caches its answers per family.
 */
#include "document/text/FontStore.h"

#include "document/text/AnnotationFont.h"
#include "foundation/SettingsKeys.h"
#include "platform/AtomicFile.h"
#include "platform/DebugLog.h"
#include "platform/Defaults.h"
#include "platform/Folders.h"
#include "platform/HttpClient.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <algorithm>
#include <mutex>
#include <set>
#include <vector>

namespace pictavo {

namespace {

// The mutex guards all the other fields. An absent catalog means it has not been read yet, which
// differs from a catalogue that was read and came out empty.
struct FontStoreState {
    std::mutex mutex;
    std::optional<std::map<QString, FontStore::Entry>> catalog;
    std::set<QString> loaded;
    // Families whose file was already looked for in this run. An entry stays after a failure,
    // which is what prevents a second download attempt.
    std::set<QString> attempted;
    std::vector<int> registeredIds;
};

FontStoreState &fontStoreState() {
    static FontStoreState state;
    return state;
}

// Reads the bundled catalogue on first use, under the lock, so that it is parsed once. If it
// cannot be opened, an empty map is stored and the read is not repeated. The entry is returned as
// a copy, which stays valid after the lock is released even if the map is replaced.
std::optional<FontStore::Entry> fontStoreEntry(const QString &family) {
    FontStoreState &s = fontStoreState();
    std::lock_guard lock(s.mutex);
    if (!s.catalog) {
        QFile f(QStringLiteral(":/fonts_catalog.json"));
        s.catalog = f.open(QIODevice::ReadOnly) ? FontStore::parseCatalog(f.readAll())
                                                : std::map<QString, FontStore::Entry>{};
    }
    const auto it = s.catalog->find(family);
    if (it == s.catalog->end())
        return std::nullopt;
    return it->second;
}

bool fontStoreSystemHas(const QString &family) {
    return AnnotationFont::hasFamily(family);
}

// Where a catalogue entry is fetched from. The bundled catalogue names paths only ("ofl/…"):
// they are fetched from the font address the user set ("fontDownloadAddress", a Google Fonts
// style repository), and with none set nothing is fetched. An entry that names a whole address
// (a catalogue a test installs) is used as it is.
std::optional<QString> fontStoreAddress(const QString &url) {
    if (!QUrl(url).isRelative())
        return url;
    QString base = QString::fromStdString(
                       Defaults::standard().string(SettingsKeys::fontDownloadAddress).value_or(""))
                       .trimmed();
    // Slashes are trimmed on both sides of the join, so "base/" and "/ofl/a.ttf" give
    // "base/ofl/a.ttf". A base made only of slashes becomes empty and counts as not set.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (base.isEmpty())
        return std::nullopt;
    QString path = url;
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    return base + QLatin1Char('/') + path;
}

// The font's bytes from the catalogue address: only a 200 answer with more than 2,000 bytes
// (anything smaller is an error page, not a font).
std::optional<std::string> fontStoreDownload(const QString &entryURL) {
    const std::optional<QString> address = fontStoreAddress(entryURL);
    if (!address) {
        DebugLog::log("fonts: no font download address is set; " + entryURL.toStdString() +
                      " not fetched");
        return std::nullopt;
    }
    const QString &url = *address;
    // The text before the first colon decides. Other schemes, and a user address typed without
    // one, are refused before a request is made.
    const QString scheme = url.section(QLatin1Char(':'), 0, 0).toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        return std::nullopt;
    HttpRequest request;
    request.url = url.toStdString();
    request.timeoutSeconds = FontStore::requestTimeoutSeconds;
    // 64 MiB, the largest answer the request allows.
    request.maxResponseBytes = 64u << 20;
    HttpResponse r = HttpClient::shared().perform(std::move(request), FontStore::waitSeconds);
    // Only status and size are judged here; whether the bytes are a usable font is settled when
    // ensureLoaded registers them.
    if (r.status != 200 || r.body.size() < FontStore::minimumFontBytes) {
        DebugLog::log("fonts: download of " + url.toStdString() + " gave status " +
                      std::to_string(r.status) + ", " + std::to_string(r.body.size()) + " bytes" +
                      (r.error.empty() ? "" : " (" + r.error + ")"));
        return std::nullopt;
    }
    return std::move(r.body);
}

} // namespace

std::map<QString, FontStore::Entry> FontStore::parseCatalog(const QByteArray &json) {
    std::map<QString, Entry> out;
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    if (!doc.isObject() || !doc.object().value("fonts").isArray())
        return out;
    for (const QJsonValue &v : doc.object().value("fonts").toArray()) {
        // A row that is not an object becomes an empty object and is skipped by the next check.
        // Missing "kind" or "use" values become empty strings.
        const QJsonObject o = v.toObject();
        if (!o.value("family").isString() || !o.value("url").isString())
            continue;
        Entry e{o.value("family").toString(), o.value("url").toString(), o.value("kind").toString(),
                o.value("use").toString()};
        // The key is looked up before the assignment moves the entry, so e.family is still intact
        // when it is read.
        out[e.family] = std::move(e);
    }
    return out;
}

std::filesystem::path FontStore::cacheDir() {
    const auto dir = Folders::cacheFolder() / "fonts";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir;
}

// The name becomes part of a path, so anything that could step out of the cache folder is refused.
// "Noto Sans JP" gives "Noto_Sans_JP.ttf".
std::optional<QString> FontStore::cachedFileName(const QString &family) {
    if (family.isEmpty() || family.contains(QLatin1Char('/')) || family.startsWith('.') ||
        family.size() > 200)
        return std::nullopt;
    for (const QChar c : family)
        if (c.category() == QChar::Other_Control)
            return std::nullopt;
    QString name = family;
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    return name + QStringLiteral(".ttf");
}

bool FontStore::ensureLoaded(const QString &family) {
    const auto entry = fontStoreEntry(family);
    if (!entry)
        return false;
    FontStoreState &s = fontStoreState();
    bool tried;
    {
        std::lock_guard lock(s.mutex);
        if (s.loaded.count(family))
            return true;
        tried = s.attempted.count(family) > 0;
    }
    // Takes the lock itself, so it must be called with the mutex released; std::mutex is not
    // recursive.
    const auto markLoaded = [&] {
        std::lock_guard lock(s.mutex);
        s.loaded.insert(family);
        return true;
    };
    // The database is asked before `tried` is considered, so a family that failed earlier but has
    // since been registered another way, such as by registerFontFile, still gives true.
    if (fontStoreSystemHas(family))
        return markLoaded();
    if (tried)
        return false;
    {
        std::lock_guard lock(s.mutex);
        // Marked before the slow part, so a call that reads the set while the download runs
        // returns false instead of waiting. Every failure below leaves the mark in place.
        s.attempted.insert(family);
    }
    const auto name = cachedFileName(family);
    if (!name)
        return false;
    const std::filesystem::path file = cacheDir() / name->toStdString();
    std::error_code ec;
    // A file left by an earlier run skips the download and goes straight to registration.
    if (!std::filesystem::exists(file, ec)) {
        const auto bytes = fontStoreDownload(entry->url);
        if (!bytes)
            return false;
        std::string error;
        if (!writeFileAtomically(file, *bytes, &error)) {
            DebugLog::log("fonts: could not cache " + file.string() + ": " + error);
            return false;
        }
    }
    const QString path = QString::fromStdString(file.string());
    const int id = QFontDatabase::addApplicationFont(path);
    if (id >= 0) {
        {
            std::lock_guard lock(s.mutex);
            s.registeredIds.push_back(id);
        }
        // Must come before the next lookup: the check above has already had "not there" cached for
        // this family, and without this call the new font would not be seen.
        AnnotationFont::fontsChanged();
    }
    // A valid id is not enough, since the file may register under a different family name than the
    // catalogue gives.
    if (id >= 0 && fontStoreSystemHas(family))
        return markLoaded();
    // A file that does not give the family would fail the same way in every later run.
    DebugLog::log("fonts: " + file.string() + " does not register " + family.toStdString() +
                  "; removed from the cache");
    if (id >= 0) {
        QFontDatabase::removeApplicationFont(id);
        AnnotationFont::fontsChanged();
    }
    // With the file gone, the next run downloads it again.
    std::filesystem::remove(file, ec);
    return false;
}

nlohmann::json FontStore::catalogList() {
    fontStoreEntry(QString()); // loads the catalogue
    std::vector<Entry> entries;
    {
        FontStoreState &s = fontStoreState();
        std::lock_guard lock(s.mutex);
        // The catalogue is present here because the call above fills it, and it is not emptied
        // afterwards; resetForTesting only swaps in another map.
        for (const auto &[family, e] : *s.catalog)
            entries.push_back(e);
    }
    // Compares UTF-8 bytes, whose order matches code-point order. QString compares UTF-16 units,
    // which would place characters beyond U+FFFF before those from U+E000 up.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        const std::string ka = a.kind.toStdString(), kb = b.kind.toStdString();
        if (ka != kb)
            return ka < kb;
        return a.family.toStdString() < b.family.toStdString();
    });
    nlohmann::json out = nlohmann::json::array();
    for (const Entry &e : entries)
        out.push_back({{"family", e.family.toStdString()},
                       {"kind", e.kind.toStdString()},
                       {"use", e.use.toStdString()}});
    return out;
}

QStringList FontStore::registerFontFile(const QString &path) {
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable()) {
        DebugLog::log("FontStore: not a readable font file: " + path.toStdString());
        return {};
    }
    const int id = QFontDatabase::addApplicationFont(info.absoluteFilePath());
    if (id < 0) {
        DebugLog::log("FontStore: the font database refused " + path.toStdString());
        return {};
    }
    // Runs before returning, so a caller can look up the returned families at once.
    AnnotationFont::fontsChanged();
    return QFontDatabase::applicationFontFamilies(id);
}

void FontStore::resetForTesting(std::map<QString, Entry> catalog) {
    FontStoreState &s = fontStoreState();
    std::vector<int> ids;
    {
        std::lock_guard lock(s.mutex);
        // Storing a map, even an empty one, also keeps the bundled catalogue from being read
        // later.
        s.catalog = std::move(catalog);
        s.loaded.clear();
        s.attempted.clear();
        // The ids are taken out under the lock and unregistered after it is released, so the font
        // database is not called with the mutex held.
        ids.swap(s.registeredIds);
    }
    for (int id : ids)
        QFontDatabase::removeApplicationFont(id);
    AnnotationFont::fontsChanged();
}

} // namespace pictavo
