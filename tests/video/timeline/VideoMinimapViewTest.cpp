#include "video/timeline/VideoMinimapView.h"
#include "TimelineTestSupport.h"
#include "video/timeline/TLTheme.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace pictavo::test {
namespace {

QImage solid(QColor c) {
    QImage img(32, 18, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

TEST(VideoMinimap, LabelStepsAndTexts) {
    struct Case {
        double duration, width, step;
    } cases[] = {{45, 300, 10}, {1200, 300, 300}, {5, 300, 1},        {0, 300, 1},
                 {10, 60, 10},  {10, 59.9, 15},   {86400, 300, 3600}, {7200, 300, 1800}};
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(VideoMinimapView::labelStep(c.duration, c.width), c.step)
            << c.duration << " on " << c.width;
    struct Text {
        double t;
        const char *text;
    } texts[] = {{0, "0s"},    {42, "42s"},    {59.4, "59s"},  {60, "1:00"},
                 {65, "1:05"}, {600, "10:00"}, {3725, "62:05"}};
    for (const Text &t : texts)
        EXPECT_EQ(VideoMinimapView::label(t.t), t.text) << t.t;
}

TEST(VideoMinimap, DimsOutsideTheViewportOnlyWhenItIsNarrower) {
    VideoMinimapView map;
    map.resize(300, 40);
    map.setDuration(45);
    map.setThumbnails({solid(QColor(200, 60, 60)), solid(QColor(60, 200, 60))});
    // Inside the 16-point strip (12 to 28), clear of the box's edges and, at these x, the labels.
    const int y = 20;
    const QImage full = renderWidget(&map);
    map.setViewport({0.4, 0.999});
    const QImage wide = renderWidget(&map);
    for (int x : {50, 110, 160, 240})
        EXPECT_EQ(wide.pixelColor(x, y), full.pixelColor(x, y)) << x;
    map.setViewport({0.4, 0.2});
    const QImage part = renderWidget(&map);
    // Left of the box and right of it dimmed, inside it as before.
    EXPECT_LT(part.pixelColor(50, y).red(), full.pixelColor(50, y).red() - 40);
    EXPECT_LT(part.pixelColor(110, y).red(), full.pixelColor(110, y).red() - 40);
    EXPECT_LT(part.pixelColor(240, y).green(), full.pixelColor(240, y).green() - 40);
    EXPECT_EQ(part.pixelColor(160, y), full.pixelColor(160, y));
    // The box's white line at x0 + 1.
    EXPECT_GT(part.pixelColor(121, y).lightness(), 150);
    // The thumbnails split the width: the first half red, the second green.
    EXPECT_GT(full.pixelColor(110, y).red(), full.pixelColor(110, y).green());
    EXPECT_GT(full.pixelColor(240, y).green(), full.pixelColor(240, y).red());
}

TEST(VideoMinimap, ThePlayheadMarkerMovesWithoutRepaintingTheStrip) {
    VideoMinimapView map;
    map.resize(300, 40);
    map.setDuration(60);
    map.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&map));
    map.setPlayhead(30);
    ASSERT_NE(map.playheadMarker(), nullptr);
    EXPECT_EQ(map.playheadMarker()->geometry(), QRect(149, 0, 2, 40));
    int paints = 0;
    QRect painted;
    struct Spy : QObject {
        int *count;
        QRect *area;
        bool eventFilter(QObject *, QEvent *e) override {
            if (e->type() == QEvent::Paint) {
                ++*count;
                *area |= static_cast<QPaintEvent *>(e)->rect();
            }
            return false;
        }
    } spy;
    spy.count = &paints;
    spy.area = &painted;
    map.installEventFilter(&spy);
    QApplication::processEvents();
    paints = 0;
    painted = {};
    map.setPlayhead(45);
    QApplication::processEvents();
    EXPECT_EQ(map.playheadMarker()->geometry(), QRect(224, 0, 2, 40));
    // Only what the marker uncovered is painted again, never the whole strip.
    EXPECT_LE(painted.width(), 2);

    // Every timeline synchronisation sets the viewport; where it stays, nothing is painted.
    map.setViewport({0.25, 0.5});
    QApplication::processEvents();
    paints = 0;
    map.setViewport({0.25, 0.5});
    QApplication::processEvents();
    EXPECT_EQ(paints, 0);
    map.setViewport({0.3, 0.5});
    QApplication::processEvents();
    EXPECT_GT(paints, 0);
    map.removeEventFilter(&spy);
}

TEST(VideoMinimap, PressAndDragSeekClampedToTheEdit) {
    VideoMinimapView map;
    map.resize(300, 40);
    map.setDuration(90);
    std::vector<double> seeks;
    map.onSeek = [&](double t) { seeks.push_back(t); };
    auto send = [&](QEvent::Type type, double x, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(x, 20), map.mapToGlobal(QPointF(x, 20)), Qt::LeftButton,
                      buttons, Qt::NoModifier);
        QApplication::sendEvent(&map, &e);
    };
    send(QEvent::MouseButtonPress, 100, Qt::LeftButton);
    send(QEvent::MouseMove, -40, Qt::LeftButton);
    send(QEvent::MouseMove, 500, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, 500, Qt::NoButton);
    send(QEvent::MouseMove, 150, Qt::NoButton); // hovering seeks nothing
    EXPECT_EQ(seeks, (std::vector<double>{30, 0, 90}));
}

// The labels are read back by OCR from a render four times the size.
TEST(VideoMinimap, TimeLabelsReadBack) {
    if (QStandardPaths::findExecutable("tesseract").isEmpty())
        GTEST_SKIP() << "the tesseract command is not installed";
    QTemporaryDir dir;
    struct Case {
        double duration;
        QStringList labels;
    } cases[] = {{45, {"0s", "10s", "20s", "30s", "40s"}},
                 {1200, {"0s", "5:00", "10:00", "15:00", "20:00"}}};
    for (const Case &c : cases) {
        VideoMinimapView map;
        map.resize(300, 40);
        map.setDuration(c.duration);
        // Black text on white reads best: the labels alone, lifted out of the strip.
        const QImage img = renderWidget(&map, 4).convertToFormat(QImage::Format_Grayscale8);
        QImage page(img.width(), 16 * 4, QImage::Format_Grayscale8);
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) {
                const int v = qGray(img.pixel(x, 12 * 4 + y));
                page.setPixel(x, y, v > 90 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
            }
        const QString file = dir.filePath("labels.png");
        ASSERT_TRUE(page.save(file));
        QProcess ocr;
        ocr.start("tesseract", {file, "stdout", "-l", "eng", "--psm", "7"});
        ASSERT_TRUE(ocr.waitForFinished(30000));
        // OCR reads a lone zero as the letter O now and then.
        const QString text = QString::fromUtf8(ocr.readAllStandardOutput())
                                 .simplified()
                                 .replace(QRegularExpression("\\bOs\\b"), "0s");
        EXPECT_EQ(text.split(' ', Qt::SkipEmptyParts), c.labels) << text.toStdString();
    }
}

} // namespace
} // namespace pictavo::test
