/*
 * Decides in stages what a printed text refers to: a URL with a scheme is returned unchanged, then
 * the whole text is tried as an absolute path, then its shorter prefixes. The file system is
 * reached only through the `kind` function, which pathKind implements for real use.
 */
#include "editor/terminal/PaneLinkTarget.h"

#include <QString>
#include <QUrl>

#include <algorithm>
#include <filesystem>
#include <set>
#include <vector>

namespace pictavo::PaneLinkTarget {

namespace {

bool paneLinkBlank(QChar c) {
    return c == '\t' || c.category() == QChar::Separator_Space;
}

QString paneLinkTrimmed(const QString &text) {
    qsizetype start = 0, end = text.size();
    while (start < end && paneLinkBlank(text[start]))
        ++start;
    while (end > start && paneLinkBlank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

const QString paneLinkDelimiters = QStringLiteral("(（[「【{<＜:：,、;；");

} // namespace

PathKind pathKind(const std::string &path) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    // Any error, such as a folder that may not be searched, counts as no path. The status follows
    // symbolic links, so a dangling link is none too.
    if (ec || !std::filesystem::exists(status))
        return PathKind::none;
    return std::filesystem::is_directory(status) ? PathKind::folder : PathKind::file;
}

std::optional<std::string> resolve(const std::string &link, const std::string &home,
                                   const std::function<PathKind(const std::string &)> &kind) {
    const QString text = QString::fromStdString(link);
    const QUrl url(text, QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty() && !text.startsWith('/'))
        return link;
    QString path = text;
    if (path.startsWith('~'))
        path = QString::fromStdString(home) + path.mid(1);
    path = paneLinkTrimmed(path);
    if (!path.startsWith('/'))
        return std::nullopt;
    if (kind(path.toStdString()) != PathKind::none)
        return path.toStdString();

    std::set<QString> seen;
    std::vector<QString> candidates;
    for (qsizetype i = 1; i < path.size(); ++i) {
        if (!paneLinkDelimiters.contains(path[i]))
            continue;
        const QString candidate = paneLinkTrimmed(path.left(i));
        // A bare "/" is dropped, so "/:3" yields no candidate.
        if (candidate.size() > 1 && seen.insert(candidate).second)
            candidates.push_back(candidate);
    }
    // Longest first: "/tmp/x.txt:12:5" gives "/tmp/x.txt:12" and then "/tmp/x.txt", so a file
    // whose name really contains the delimiter wins.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const QString &a, const QString &b) { return a.size() > b.size(); });
    // A prefix must name a file; a folder is accepted only when the whole text names it.
    for (const QString &candidate : candidates)
        if (kind(candidate.toStdString()) == PathKind::file)
            return candidate.toStdString();
    return std::nullopt;
}

} // namespace pictavo::PaneLinkTarget
