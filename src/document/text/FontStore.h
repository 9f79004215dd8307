#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

namespace pictavo {

// Makes the faces of a fixed catalogue of openly licensed fonts usable by family name. A
// catalogue family that is not installed is downloaded once, kept in the font cache
// ($XDG_CACHE_HOME/com.zantrel.Pictavo/fonts/<Family_Name>.ttf) and registered with the
// process's font database; later runs register the cached file without a download. A family is
// tried at most once per run: a second caller gets false at once instead of waiting.
//
// A download is kept only when it registers: the file is written atomically, and a cached file
// that no longer registers is deleted, so one bad response cannot spoil later runs.
class FontStore {
public:
    struct Entry {
        QString family;
        QString url;
        QString kind;
        QString use;
    };

    static constexpr std::size_t minimumFontBytes = 2001;
    static constexpr double requestTimeoutSeconds = 30;
    static constexpr double waitSeconds = 40;

    // True when the catalogue family can be used by name now; false for families outside the
    // catalogue (without any network access). May block up to 40 s on a first download.
    static bool ensureLoaded(const QString &family);

    // The catalogue for the control server: {"family", "kind", "use"} per entry, sorted by kind
    // and then family, in code-point order.
    static nlohmann::json catalogList();

    // Registers a font file for this process; returns the families it added (empty when the
    // file is not a readable font). The catalogue forgets its cached face lists afterwards so
    // that the new families are seen at once.
    static QStringList registerFontFile(const QString &path);

    // The entries of a catalogue file: rows without a text "family" or "url" are skipped, a
    // later row replaces an earlier one of the same family; anything unreadable gives none.
    static std::map<QString, Entry> parseCatalog(const QByteArray &json);

    // The cache folder (created when missing) and a family's file name in it; nothing for a
    // family that cannot name a file ("/", "..", control characters).
    static std::filesystem::path cacheDir();
    static std::optional<QString> cachedFileName(const QString &family);

    // Replaces the catalogue and forgets what this run loaded and tried, unregistering the
    // fonts the store registered, as a fresh launch would start (for tests).
    static void resetForTesting(std::map<QString, Entry> catalog);
};

} // namespace pictavo
