// The canonical timelines drawn and compared with reference pictures by ImageMagick
// (`compare -metric AE -fuzz 2%`): a row that draws differently (a moved bar, a lost badge, a
// wrong tint) fails here. On the real X server the same timelines are opened in windows and
// grabbed into the gallery folder for a look.
//
// After a change of look made on purpose, look at the new pictures and regenerate them with
//   PICTAVO_UPDATE_GOLDENS=1 build/tests/video/video_tests --gtest_filter='VideoTimelineGoldens.*'
#include "CanonicalTimelines.h"
#include "TimelineTestSupport.h"

#include <QTemporaryDir>

namespace pictavo::test {
namespace {

QString timelineGoldenDir() {
    return QStringLiteral(PICTAVO_VIDEO_TEST_DIR "/timeline/goldens");
}

long pictureDifference(const QString &golden, const QString &drawn, QString &why) {
    QProcess compare;
    compare.start(QStringLiteral("compare"),
                  {QStringLiteral("-metric"), QStringLiteral("AE"), QStringLiteral("-fuzz"),
                   QStringLiteral("2%"), golden, drawn, QStringLiteral("null:")});
    if (!compare.waitForFinished(30000))
        return why = QStringLiteral("compare did not finish"), -1;
    why = QString::fromUtf8(compare.readAllStandardError()).trimmed();
    bool ok = false;
    const double n = why.section(QLatin1Char(' '), 0, 0).toDouble(&ok);
    return ok && compare.exitCode() <= 1 ? long(n) : -1;
}

TEST(VideoTimelineGoldens, CanonicalTimelinesMatchTheirPictures) {
    if (QGuiApplication::platformName() != QStringLiteral("offscreen"))
        GTEST_SKIP() << "the reference pictures are drawn offscreen";
    if (QStandardPaths::findExecutable(QStringLiteral("compare")).isEmpty())
        GTEST_SKIP() << "ImageMagick's compare is not installed";
    const bool update = qEnvironmentVariableIsSet("PICTAVO_UPDATE_GOLDENS");
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    for (CanonicalTimeline &c : canonicalTimelines()) {
        c.area->show();
        QApplication::processEvents();
        const QImage drawn = c.area->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QString name = QStringLiteral("timeline-%1.png").arg(QLatin1String(c.name));
        const QString golden = timelineGoldenDir() + QLatin1Char('/') + name;
        if (update) {
            QDir().mkpath(timelineGoldenDir());
            ASSERT_TRUE(drawn.save(golden)) << golden.toStdString();
            continue;
        }
        const QString path = out.filePath(name);
        ASSERT_TRUE(drawn.save(path));
        QString why;
        const long differing = pictureDifference(golden, path, why);
        EXPECT_GE(differing, 0) << c.name << ": " << why.toStdString();
        EXPECT_LE(differing, 40) << c.name << " differs in " << differing << " pixels; drawn "
                                 << path.toStdString();
        if (differing > 40 || differing < 0)
            drawn.save(timelineGalleryDir() + QLatin1Char('/') + name);
    }
}

TEST(VideoTimelineGoldens, CanonicalTimelinesOpenedOnTheRealServer) {
    if (!onRealXServer())
        GTEST_SKIP() << "needs the xcb platform";
    for (CanonicalTimeline &c : canonicalTimelines()) {
        c.area->move(30, 30);
        c.area->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(c.area.get())) << c.name;
        QTest::qWait(200);
        const QString name = QStringLiteral("timeline-%1-x11.png").arg(QLatin1String(c.name));
        EXPECT_TRUE(c.area->grab().save(timelineGalleryDir() + QLatin1Char('/') + name));
    }
}

} // namespace
} // namespace pictavo::test
