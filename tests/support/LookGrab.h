#pragma once

// Pictures a test keeps for a person to look at (a window, a menu, a panel). They are written only
// when PICTAVO_GRAB_DIR names a folder, into a subfolder per topic, so that tests running side by
// side never write one shared file and an ordinary run leaves nothing behind.
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QTemporaryDir>

namespace pictavo::test {

// The folder for `topic`'s pictures inside PICTAVO_GRAB_DIR, made on demand; empty when the
// variable is unset or the folder cannot be made.
inline QString lookGrabFolder(const QString &topic) {
    const QString root = qEnvironmentVariable("PICTAVO_GRAB_DIR");
    if (root.isEmpty())
        return {};
    const QString dir = topic.isEmpty() ? root : root + QLatin1Char('/') + topic;
    return QDir().mkpath(dir) ? dir : QString();
}

// Where a test that saves its pictures on every run writes them: `topic`'s folder inside
// PICTAVO_GRAB_DIR when that is set, else a folder of this test process's own, removed when the
// process ends (never a shared name in the temporary folder).
inline QString lookGrabFolderOrScratch(const QString &topic) {
    const QString named = lookGrabFolder(topic);
    if (!named.isEmpty())
        return named;
    static QTemporaryDir scratch;
    return scratch.path();
}

// Saves `picture` as `name`.png among `topic`'s pictures; nothing when no folder is named.
inline void saveLookGrab(const QImage &picture, const QString &topic, const QString &name) {
    const QString dir = lookGrabFolder(topic);
    if (!dir.isEmpty())
        picture.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

inline void saveLookGrab(const QPixmap &picture, const QString &topic, const QString &name) {
    saveLookGrab(picture.toImage(), topic, name);
}

} // namespace pictavo::test
