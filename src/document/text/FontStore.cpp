#include "document/text/FontStore.h"

#include "document/text/AnnotationFont.h"
#include "platform/DebugLog.h"

#include <QFileInfo>
#include <QFontDatabase>

namespace pictavo {

bool FontStore::ensureLoaded(const QString &family) {
    return !family.isEmpty() && AnnotationFont::hasFamily(family);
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
    AnnotationFont::fontsChanged();
    return QFontDatabase::applicationFontFamilies(id);
}

} // namespace pictavo
