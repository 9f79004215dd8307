#include "ColorTestSupport.h"

#include <QDir>

namespace pictavo::test {

QString colorGalleryDir() {
    const QString dir = qEnvironmentVariableIsSet("PICTAVO_GALLERY_DIR")
                            ? qEnvironmentVariable("PICTAVO_GALLERY_DIR")
                            : QDir::tempPath() + QStringLiteral("/kit-gallery");
    QDir().mkpath(dir);
    return dir;
}

QString grabToPng(QWidget *w, const QString &name) {
    w->adjustSize();
    w->show();
    QApplication::processEvents();
    const QString path = colorGalleryDir() + QLatin1Char('/') + name + QStringLiteral(".png");
    w->grab().save(path);
    return path;
}

} // namespace pictavo::test
