/*
 * Sorts a link into open, ask or ignore and acts on the result. `decide` tries the text as a URL
 * first and falls back to a path; local file URLs and absolute paths both end in `forFile`, which
 * looks at the disk. `open` hands the chosen URL to the desktop.
 */
#include "terminal/view/LinkPolicy.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace pictavo::term {

namespace {

// A local file opens with its handler unless opening it would run it.
LinkPolicy::Decision forFile(const QString &path) {
    const QFileInfo info(path);
    if (!info.exists())
        return {LinkPolicy::Action::ignore, {}};
    const QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
    // Directories usually carry the execute bit too, hence the `isFile` test. The suffix counts by
    // itself, in any letter case, even without execute permission.
    const bool runs = (info.isFile() && info.isExecutable()) ||
                      info.suffix().compare("desktop", Qt::CaseInsensitive) == 0;
    return {runs ? LinkPolicy::Action::ask : LinkPolicy::Action::open, url};
}

} // namespace

LinkPolicy::Decision LinkPolicy::decide(const std::string &link, const std::string &home) {
    const QString text = QString::fromStdString(link).trimmed();
    const QUrl url(text, QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty() && !text.startsWith('/')) {
        const QString scheme = url.scheme().toLower();
        if (scheme == "http" || scheme == "https" || scheme == "mailto")
            return {Action::open, url};
        if (scheme == "file")
            return url.isLocalFile() ? forFile(url.toLocalFile()) : Decision{};
        return {Action::ask, url};
    }
    QString path = text;
    // With home "/home/u", "~/a.txt" becomes "/home/u/a.txt".
    if (path.startsWith('~'))
        path = QString::fromStdString(home) + path.mid(1);
    // A relative path is ignored, since no base directory is known here.
    if (!path.startsWith('/'))
        return {};
    return forFile(path);
}

void LinkPolicy::open(const std::string &link, const std::string &home,
                      const std::function<bool(const QUrl &)> &confirm) {
    const Decision d = decide(link, home);
    if (d.action == Action::open || (d.action == Action::ask && confirm && confirm(d.url)))
        QDesktopServices::openUrl(d.url);
}

} // namespace pictavo::term
