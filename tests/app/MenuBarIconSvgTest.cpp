#include "app/status/MenuBarIcon.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

// The same outline written as SVG, with the corners as plain SVG arcs.
constexpr const char *kCameraSvg =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="36" height="36" viewBox="0 0 18 18">
<g transform="scale(0.9)" fill="none" stroke="#000" stroke-width="1.5" stroke-linecap="round" stroke-linejoin="round">
<path d="M6 5.5 L7.25 3 L12.75 3 L14 5.5 L16 5.5 A2 2 0 0 1 18 7.5 L18 14.5 A2 2 0 0 1 16 16.5 L4 16.5 A2 2 0 0 1 2 14.5 L2 7.5 A2 2 0 0 1 4 5.5 Z"/>
<circle cx="10" cy="10.75" r="3.25"/>
</g></svg>)svg";

// The icon at 2x against librsvg's rendering of that SVG: the pixels whose coverage differs by
// more than a quarter are a small share of the picture.
TEST(MenuBarIconSvgTest, MatchesLibrsvgAtTwiceTheSize) {
    if (QStandardPaths::findExecutable(QStringLiteral("rsvg-convert")).isEmpty())
        GTEST_SKIP() << "needs rsvg-convert (librsvg2-bin)";
    QTemporaryDir dir;
    const QString svg = dir.filePath(QStringLiteral("camera.svg"));
    const QString png = dir.filePath(QStringLiteral("camera.png"));
    QFile f(svg);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kCameraSvg);
    f.close();
    ASSERT_EQ(QProcess::execute(QStringLiteral("rsvg-convert"), {QStringLiteral("-o"), png, svg}),
              0);
    const QImage reference = QImage(png).convertToFormat(QImage::Format_ARGB32);
    const QImage ours =
        MenuBarIcon::image(2, Qt::black, false).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(reference.size(), QSize(36, 36));
    ASSERT_EQ(ours.size(), reference.size());
    int differing = 0, inked = 0;
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 36; ++x) {
            const int a = qAlpha(ours.pixel(x, y)), b = qAlpha(reference.pixel(x, y));
            differing += std::abs(a - b) > 64;
            inked += b > 64;
        }
    EXPECT_GT(inked, 150);
    EXPECT_LE(differing, 8) << "of " << inked << " inked pixels";
    // The badged icon is the plain one with a hole: identical away from it.
    const QImage badged =
        MenuBarIcon::image(2, Qt::black, true).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(badged.pixel(4, 30), ours.pixel(4, 30));
    EXPECT_EQ(qAlpha(badged.pixel(29, 7)), 0);
}

} // namespace
} // namespace pictavo
