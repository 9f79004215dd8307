/*
 * Makes Qt's own texts follow the language chosen in the app while it runs. One translator,
 * installed once, asks for the current code at every lookup and passes the request to a catalogue
 * that lproj loads and caches. setCode changes the code and posts a language change event, so
 * switching needs no new translator. One mutex guards both the code and the cache.
 */
#include "foundation/FrameworkLanguage.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QTranslator>
#include <map>
#include <memory>
#include <mutex>

namespace pictavo::FrameworkLanguage {

namespace {

std::mutex &stateMutex() {
    static std::mutex m;
    return m;
}
std::optional<std::string> &currentCode() {
    static std::optional<std::string> c;
    return c;
}
// Entries are not removed, and each translator lives in its own allocation, so the raw pointers
// lproj hands out stay valid while the map grows.
std::map<std::string, std::unique_ptr<QTranslator>> &cache() {
    static std::map<std::string, std::unique_ptr<QTranslator>> c;
    return c;
}

// Qt names its catalogues by locale ("pt_BR", "zh_CN"); the app's script codes map onto them.
QString qtLocaleName(const std::string &name) {
    if (name == "zh-Hans")
        return QStringLiteral("zh_CN");
    if (name == "zh-Hant")
        return QStringLiteral("zh_TW");
    // Other codes need only the separator changed: "pt-BR" becomes "pt_BR".
    QString s = QString::fromStdString(name);
    s.replace(QLatin1Char('-'), QLatin1Char('_'));
    return s;
}

// The framework catalogues whose texts follow the in-app language.
const QStringList &catalogues() {
    static const QStringList c{QStringLiteral("qtbase")};
    return c;
}

class RedirectingTranslator : public QTranslator {
public:
    QString translate(const char *context, const char *sourceText, const char *disambiguation,
                      int n) const override {
        // code() releases the mutex before lproj takes it. It is not recursive, so holding it
        // across both calls would deadlock.
        const auto c = code();
        if (!c)
            return {};
        // Qt's translation folder is fixed for the process; every lookup passes through here.
        static const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        for (const QString &catalogue : catalogues()) {
            if (const QTranslator *t = lproj(folder, catalogue, *c)) {
                QString r = t->translate(context, sourceText, disambiguation, n);
                // A null string means the catalogue has no entry. If none has one, the null result
                // lets Qt go on to other translators or the source text.
                if (!r.isNull())
                    return r;
            }
        }
        return {};
    }
    // Nothing is loaded into this object itself, so the base class would report it as empty.
    bool isEmpty() const override { return false; }
};

} // namespace

std::optional<std::string> code() {
    std::lock_guard lock(stateMutex());
    return currentCode();
}

void setCode(const std::optional<std::string> &c) {
    {
        std::lock_guard lock(stateMutex());
        // Setting the same code again posts no event. The inner block frees the mutex before the
        // event is posted.
        if (currentCode() == c)
            return;
        currentCode() = c;
    }
    // Widgets retranslate themselves on this event.
    if (QCoreApplication *app = QCoreApplication::instance())
        QCoreApplication::postEvent(app, new QEvent(QEvent::LanguageChange));
}

// Names run from exact to general: "pt-BR" gives "pt-BR", "pt"; "en-GB" gives "en-GB", "en",
// "Base".
std::vector<std::string> candidateNames(const std::string &c) {
    std::vector<std::string> names{c};
    if (c.size() > 2 && c.substr(0, 2) != c)
        names.push_back(c.substr(0, 2));
    if (c.rfind("en", 0) == 0)
        names.push_back("Base");
    return names;
}

const QTranslator *lproj(const QString &folder, const QString &catalogue, const std::string &c) {
    // The key uses the requested code, not the name that matched, so a hit skips the search
    // through the candidates. The lock is held while loading, so two threads cannot load the same
    // entry twice.
    const std::string key = (folder + QLatin1Char('/') + catalogue).toStdString() + "|" + c;
    std::lock_guard lock(stateMutex());
    auto &entries = cache();
    if (auto it = entries.find(key); it != entries.end())
        return it->second.get();
    for (const std::string &name : candidateNames(c)) {
        // "Base" is the development language, English: Qt's source texts need no catalogue.
        if (name == "Base")
            continue;
        auto t = std::make_unique<QTranslator>();
        if (t->load(catalogue + QLatin1Char('_') + qtLocaleName(name), folder)) {
            const QTranslator *raw = t.get();
            entries.emplace(key, std::move(t));
            return raw;
        }
    }
    return nullptr;
}

void installOnce() {
    static std::once_flag once;
    // This check must stay outside call_once: returning early from inside it would use up the
    // flag, and no later call could install the translator.
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return; // installed by the first synchronisation that has an application
    std::call_once(once, [app] {
        auto *t = new RedirectingTranslator();
        // installTranslator takes no ownership, so the application is made the parent and deletes
        // the translator.
        t->setParent(app);
        QCoreApplication::installTranslator(t);
    });
}

std::size_t cacheSize() {
    std::lock_guard lock(stateMutex());
    return cache().size();
}

} // namespace pictavo::FrameworkLanguage
