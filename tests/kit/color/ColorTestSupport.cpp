/*
 * Saves pictures of widgets into one gallery folder, which is created whenever its path is asked
 * for, so that each save finds the folder in place.
 */
#include "ColorTestSupport.h"
#include "LookGrab.h"

#include <QDir>

namespace pictavo::test {

QString colorGalleryDir() {
    const QString dir = test::lookGrabFolderOrScratch(QStringLiteral("kit-gallery"));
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
