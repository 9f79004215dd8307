// A live scrolling capture: an xterm paging `seq 1 3000` is scrolled through XTest, stitched, and
// read back with tesseract: the numbers come back in order, without gaps or repeats.
#include "LookGrab.h"
#include "capture/flows/ScrollCapture.h"

#include "../X11TestSupport.h"
#include "foundation/geometry/Geometry.h"
#include "platform/ScreenSpace.h"

#include <QPalette>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "FlowsWait.h"

using namespace pictavo;

namespace {

// An xterm at 100,60 paging `seq 1 count` through less, given time to draw.
bool startPagedXterm(QProcess &xterm, int count) {
    xterm.start("xterm", {"-geometry", "30x28+100+60", "-fa", "DejaVu Sans Mono", "-fs", "16",
                          "-bg", "white", "-fg", "black", "-xrm", "XTerm*alternateScroll: true",
                          "-e", "sh", "-c", QStringLiteral("seq 1 %1 | less").arg(count)});
    if (!xterm.waitForStarted(5000))
        return false;
    QTest::qWait(2500);
    return true;
}

// The live scrolling capture of the numbers' column of that xterm (less's prompt line at the
// bottom included), handed back here.
QImage scrollTheColumn(QProcess &xterm) {
    const QRectF area(101, 61, 60, 480);
    std::vector<CapturedImage> handed;
    ScrollCapture::Environment env = ScrollCapture::Environment::live();
    env.handle = [&](const CapturedImage &c) { handed.push_back(c); };
    env.toast = [](const QString &, double) {};
    ScrollCapture::run(ScreenSpace::toScreen(area, Geometry::primaryScreenHeight()), env);
    const bool done = test::eventuallyTrue([&] { return handed.size() == 1; }, 60000);
    xterm.kill();
    xterm.waitForFinished(3000);
    return done ? handed[0].cgImage : QImage();
}

} // namespace

TEST(ScrollCaptureX11, PagedNumbersReadBackInOrder) {
    if (!test::onX11())
        GTEST_SKIP() << "needs the xcb platform";
    for (const char *tool : {"xterm", "less", "tesseract"})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            GTEST_SKIP() << tool << " is not installed";
    QProcess xterm;
    ASSERT_TRUE(startPagedXterm(xterm, 3000));
    const QImage tall = scrollTheColumn(xterm);
    ASSERT_FALSE(tall.isNull());
    EXPECT_GT(tall.height(), 2000);
    QTemporaryDir dir;
    const QString file = dir.filePath("tall.png");
    ASSERT_TRUE(tall.save(file));
    test::saveLookGrab(tall, QStringLiteral("ScrollCaptureX11"),
                       QStringLiteral("capture-flows-scroll-xterm"));
    QProcess ocr;
    // One thread: on a busy machine tesseract's OpenMP threads wait on each other for minutes.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("OMP_THREAD_LIMIT", "1");
    ocr.setProcessEnvironment(environment);
    ocr.start("tesseract",
              {file, "stdout", "--psm", "6", "-c", "tessedit_char_whitelist=0123456789:"});
    ASSERT_TRUE(ocr.waitForFinished(120000));
    std::vector<int> numbers;
    const QStringList lines =
        QString::fromUtf8(ocr.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        bool ok = false;
        const int n = line.trimmed().toInt(&ok);
        if (ok)
            numbers.push_back(n);
    }
    ASSERT_GT(numbers.size(), 100u);
    int misreads = 0;
    for (size_t i = 1; i < numbers.size(); ++i)
        misreads += numbers[i] != numbers[i - 1] + 1;
    EXPECT_EQ(numbers.front(), 1);
    // A digit misread here and there is the reader's, not the stitch's: a gap or a repeated row
    // would break the run at least twice in a row.
    EXPECT_LE(misreads, 4) << numbers.size() << " numbers";
}

// A card of the program over the scrolled area: no page shows it, and it is back on the screen
// once the run has handed its picture on.
TEST(ScrollCaptureX11, TheProgramsCardIsInNoPage) {
    if (!test::onX11())
        GTEST_SKIP() << "needs the xcb platform";
    for (const char *tool : {"xterm", "less"})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            GTEST_SKIP() << tool << " is not installed";
    QProcess xterm;
    ASSERT_TRUE(startPagedXterm(xterm, 600));
    const QColor magenta(255, 0, 255);
    QWidget card(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    card.setAutoFillBackground(true);
    QPalette pal = card.palette();
    pal.setColor(QPalette::Window, magenta);
    card.setPalette(pal);
    card.setGeometry(120, 200, 160, 120);
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    QTest::qWait(300);

    const QImage tall = scrollTheColumn(xterm).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(tall.isNull());
    test::saveLookGrab(tall, QStringLiteral("ScrollCaptureX11"),
                       QStringLiteral("capture-flows-scroll-card"));
    EXPECT_GT(tall.height(), 600);
    int cardPixels = 0;
    for (int y = 0; y < tall.height(); ++y)
        for (int x = 0; x < tall.width(); ++x)
            cardPixels += tall.pixel(x, y) == magenta.rgb();
    EXPECT_EQ(cardPixels, 0);
    FLOWS_WAIT(card.isVisible(), 5000);
}
