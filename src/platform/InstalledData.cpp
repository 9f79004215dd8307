#include "platform/InstalledData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace pictavo::InstalledData {

QString folder(const QString &sub) {
    const QString programFolder = QCoreApplication::applicationDirPath();
    const QString installed =
        QDir::cleanPath(programFolder + QStringLiteral("/../share/pictavo/") + sub);
    if (QFileInfo(installed).isDir())
        return installed;
    return QDir(programFolder).filePath(QStringLiteral("resources/") + sub);
}

} // namespace pictavo::InstalledData
