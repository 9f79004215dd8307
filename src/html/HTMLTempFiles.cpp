#include "html/HTMLTempFiles.h"

#include "platform/AtomicFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTimer>
#include <QUuid>
#include <cstdlib>
#include <mutex>

namespace pictavo::HTMLTempFiles {

namespace {

// Callers that take a picture remove it themselves, with no word to this list: once it holds
// this many names, those of files already gone are dropped.
constexpr int pruneAbove = 64;

struct Files {
    std::mutex mutex;
    QSet<QString> paths;
};

// Made on first use and never destroyed: the exit handler, and statics destroyed after it, may
// still come here.
Files &files() {
    static Files *made = [] {
        auto *f = new Files;
        std::atexit([] { removeAll(); });
        return f;
    }();
    return *made;
}

void prune(QSet<QString> &paths) {
    if (paths.size() <= pruneAbove)
        return;
    for (auto it = paths.begin(); it != paths.end();)
        it = QFileInfo::exists(*it) ? std::next(it) : paths.erase(it);
}

} // namespace

std::optional<QString> write(const QString &prefix, const QString &suffix, const QByteArray &bytes,
                             QString *error) {
    // Qt answers an empty path for a temporary folder that does not exist (TMPDIR naming a
    // missing folder), which would put the files in the working folder instead.
    const QString folder = QDir::tempPath();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        if (error)
            *error = QStringLiteral("no temporary folder (TMPDIR names no folder)");
        return std::nullopt;
    }
    const QString path = QDir(folder).filePath(
        prefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + suffix);
    Files &f = files();
    {
        // Listed before it exists: an exit between the write and the listing leaves nothing.
        std::lock_guard lock(f.mutex);
        prune(f.paths);
        f.paths.insert(path);
    }
    std::string why;
    if (!writeFileAtomically(path.toStdString(),
                             std::string_view(bytes.constData(), std::size_t(bytes.size())),
                             &why)) {
        remove(path);
        if (error)
            *error = QString::fromStdString(why);
        return std::nullopt;
    }
    return path;
}

void removeAfter(const QString &path, int ms) {
    // Without an event loop there is no later: the exit removes it.
    if (QCoreApplication *app = QCoreApplication::instance())
        QTimer::singleShot(ms, app, [path] { remove(path); });
}

void remove(const QString &path) {
    Files &f = files();
    std::lock_guard lock(f.mutex);
    f.paths.remove(path);
    QFile::remove(path);
}

void removeAll() {
    Files &f = files();
    std::lock_guard lock(f.mutex);
    for (const QString &path : std::as_const(f.paths))
        QFile::remove(path);
    f.paths.clear();
}

std::size_t kept(const QString &prefix) {
    Files &f = files();
    std::lock_guard lock(f.mutex);
    std::size_t n = 0;
    for (const QString &path : std::as_const(f.paths))
        n += QFileInfo(path).fileName().startsWith(prefix) && QFileInfo::exists(path);
    return n;
}

} // namespace pictavo::HTMLTempFiles
