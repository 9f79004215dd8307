#include "app/status/ThemeIconOnFirstUse.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

// Two icon themes of the test's own, each with one icon, "camera", in a flat colour; the
// program's theme settings are put back afterwards.
class ThemeIconOnFirstUseTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        savedPaths = QIcon::themeSearchPaths();
        savedTheme = QIcon::themeName();
        makeTheme("red", Qt::red);
        makeTheme("blue", Qt::blue);
        QIcon::setThemeSearchPaths({dir.path()});
        QIcon::setThemeName(QStringLiteral("red"));
    }
    void TearDown() override {
        QIcon::setThemeSearchPaths(savedPaths);
        QIcon::setThemeName(savedTheme);
    }

    void makeTheme(const QString &theme, QColor colour) {
        const QString folder = dir.path() + "/" + theme + "/16x16/apps";
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile index(dir.path() + "/" + theme + "/index.theme");
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        index.write("[Icon Theme]\nName=" + theme.toUtf8() +
                    "\nDirectories=16x16/apps\n\n[16x16/apps]\nSize=16\nType=Fixed\n");
        index.close();
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(folder + "/camera.png"));
    }

    static QImage drawn(const QIcon &icon) { return icon.pixmap(16, 16).toImage(); }

    QTemporaryDir dir;
    QStringList savedPaths;
    QString savedTheme;
};

// Drawn, measured or asked whether it is empty, the icon is the one the theme gives, also for a
// name the theme lacks (the menu then leaves the item without an image).
TEST_F(ThemeIconOnFirstUseTest, AnswersAsTheThemesOwnIconDoes) {
    for (const QString &name : {QStringLiteral("camera"), QStringLiteral("no-such-icon")}) {
        SCOPED_TRACE(name.toStdString());
        const QIcon theirs = QIcon::fromTheme(name);
        const QIcon ours = themeIconOnFirstUse(name);
        EXPECT_EQ(ours.isNull(), theirs.isNull());
        EXPECT_EQ(ours.name(), theirs.name());
        EXPECT_EQ(ours.availableSizes(), theirs.availableSizes());
        EXPECT_EQ(ours.actualSize(QSize(32, 32)), theirs.actualSize(QSize(32, 32)));
        EXPECT_EQ(drawn(ours), drawn(theirs));
    }
    EXPECT_FALSE(themeIconOnFirstUse(QStringLiteral("camera")).isNull());
    EXPECT_EQ(drawn(themeIconOnFirstUse(QStringLiteral("camera"))).pixelColor(8, 8),
              QColor(Qt::red));
}

// The theme is looked up when the icon is first used, not when it is made: an icon the theme
// gains between the two is found (one looked up when made would stay empty).
TEST_F(ThemeIconOnFirstUseTest, LooksTheThemeUpOnFirstUse) {
    const QIcon made = themeIconOnFirstUse(QStringLiteral("aperture"));
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::green);
    ASSERT_TRUE(image.save(dir.path() + "/red/16x16/apps/aperture.png"));
    EXPECT_FALSE(made.isNull());
    EXPECT_EQ(drawn(made).pixelColor(8, 8), QColor(Qt::green));
}

} // namespace
} // namespace pictavo
