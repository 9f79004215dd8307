/*
 * Turns a menu item's data into local paths, then copies them as text or shows them in the file
 * manager. Both commands go through filesOf(), which takes all of the data or none of it.
 */
#include "editor/sidebars/HistoryMenuCommands.h"

#include "foundation/Localization.h"
#include "platform/Clipboard.h"
#include "platform/Workspace.h"

#include <QStringList>
#include <QUrl>

namespace pictavo::HistoryMenuCommands {

std::optional<std::vector<std::filesystem::path>> filesOf(const QVariant &represented) {
    QList<QUrl> urls;
    // The list may arrive as a typed URL list or as a plain variant list whose elements are URLs.
    // An empty list of either kind gives an empty result, not none.
    if (represented.typeId() == qMetaTypeId<QList<QUrl>>()) {
        urls = represented.value<QList<QUrl>>();
    } else if (represented.typeId() == QMetaType::QVariantList) {
        for (const QVariant &v : represented.toList()) {
            if (v.typeId() != QMetaType::QUrl)
                return std::nullopt;
            urls << v.toUrl();
        }
    } else {
        return std::nullopt;
    }
    std::vector<std::filesystem::path> files;
    for (const QUrl &url : urls) {
        // One URL that is not local rejects the whole list, so a command does not act on part of
        // it.
        if (!url.isLocalFile())
            return std::nullopt;
        files.emplace_back(url.toLocalFile().toStdString());
    }
    return files;
}

bool historyMenuCopyPath(const QVariant &represented,
                         const std::function<void(const QString &, double)> &toast) {
    const auto files = filesOf(represented);
    if (!files)
        return false;
    QStringList lines;
    for (const auto &f : *files)
        lines << QString::fromStdString(f.string());
    Clipboard::copyText(lines.join(QLatin1Char('\n')));
    if (toast)
        toast(LE(QStringLiteral("パスをコピーしました")), 2.0);
    return true;
}

bool historyMenuRevealInFinder(const QVariant &represented, std::function<void(bool)> done) {
    const auto files = filesOf(represented);
    // An empty list is refused here, whereas copying accepts it.
    if (!files || files->empty())
        return false;
    Workspace::revealInFileManager(*files, std::move(done));
    return true;
}

} // namespace pictavo::HistoryMenuCommands
