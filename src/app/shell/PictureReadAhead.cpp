/*
 * Resolves a start's file arguments against the current folder and hands each local file to the
 * shared capture coordinator to read ahead, passing over addresses that are not local files.
 */
#include "app/shell/PictureReadAhead.h"

#include "app/shell/ApplicationInterface.h"
#include "capture/flows/CaptureCoordinator.h"

#include <QDir>
#include <QUrl>
#include <filesystem>

namespace pictavo::PictureReadAhead {

void start(const QStringList &files) {
    if (files.isEmpty())
        return;
    for (const QString &address : InstanceHandoff::addressesOf(files, QDir::currentPath()))
        if (const QUrl url(address); url.isLocalFile())
            CaptureCoordinator::shared().readAhead(
                std::filesystem::path(url.toLocalFile().toStdString()));
}

} // namespace pictavo::PictureReadAhead
