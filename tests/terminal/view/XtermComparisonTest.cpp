// The same bytes shown by xterm (under the X server of the test run, captured with xwd and
// converted by ImageMagick) and drawn by us, put side by side for a person to look at, with a
// few checks that hold for both: cell colours and box lines that join across cells.
#include "DrawTestSupport.h"
#include "LookGrab.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace pictavo::term;
using pictavo::term::test::DrawnTerminal;

namespace {

const char *const comparedBytes =
    "\x1b[0m\x1b[01;34mbin\x1b[0m  \x1b[01;32mbuild.sh\x1b[0m  \x1b[45m\x1b[30m git \x1b[0m\r\n"
    "\x1b[36m\xe2\x94\x8c\xe2\x94\x80\xe2\x94\xac\xe2\x94\x80\xe2\x94\x90 "
    "\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97 \xe2\x95\xad\xe2\x94\x80\xe2\x95\xae "
    "\xe2\x96\x80\xe2\x96\x84\xe2\x96\x88\xe2\x96\x91\xe2\x96\x92\xe2\x96\x93\r\n"
    "\xe2\x94\x94\xe2\x94\x80\xe2\x94\xb4\xe2\x94\x80\xe2\x94\x98 "
    "\xe2\x95\x9a\xe2\x95\x90\xe2\x95\x9d \xe2\x95\xb0\xe2\x94\x80\xe2\x95\xaf\x1b[0m\r\n"
    "\x1b[4mund\x1b[0m \x1b[1mbold\x1b[0m \x1b[3mital\x1b[0m \x1b[41m red \x1b[0m";

QString hex(const Color &c) {
    return QColor(c.red >> 8, c.green >> 8, c.blue >> 8).name();
}

bool run(const QString &program, const QStringList &arguments, int ms = 10000) {
    QProcess p;
    p.start(program, arguments);
    return p.waitForFinished(ms) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

TEST(XtermComparison, SameBytesSideBySide) {
    // Only in the run on the X server's own platform, which takes turns with the other X tests.
    if (QGuiApplication::platformName() != QStringLiteral("xcb") ||
        qEnvironmentVariableIsEmpty("DISPLAY") ||
        QStandardPaths::findExecutable(QStringLiteral("xterm")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("xwd")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("convert")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "needs an X display, xterm, xwd, xdotool and ImageMagick";

    // The bytes and xterm's own picture are scratch files of this run.
    const QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QDir dir(scratch.path());
    const QString bytesPath = dir.filePath(QStringLiteral("compare.bytes"));
    {
        QFile f(bytesPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(comparedBytes);
    }
    // xterm with our font, colours and palette.
    QStringList args{QStringLiteral("-fa"),
                     QStringLiteral("DejaVu Sans Mono"),
                     QStringLiteral("-fs"),
                     QStringLiteral("11"),
                     QStringLiteral("-geometry"),
                     QStringLiteral("40x5+0+0"),
                     QStringLiteral("-bg"),
                     QStringLiteral("#1e1e1e"),
                     QStringLiteral("-fg"),
                     QStringLiteral("#d4d4d4"),
                     QStringLiteral("-b"),
                     QStringLiteral("0"),
                     QStringLiteral("-bw"),
                     QStringLiteral("0"),
                     QStringLiteral("+bdc"),
                     QStringLiteral("-title"),
                     QStringLiteral("pictavo-compare")};
    const auto &palette = Color::terminalAppColors();
    for (std::size_t i = 0; i < palette.size(); ++i)
        args << QStringLiteral("-xrm")
             << QStringLiteral("XTerm*color%1: %2").arg(i).arg(hex(palette[i]));
    args << QStringLiteral("-e") << QStringLiteral("sh") << QStringLiteral("-c")
         << QStringLiteral("printf '\\033[?25l'; cat '%1'; sleep 6").arg(bytesPath);
    QProcess xterm;
    xterm.start(QStringLiteral("xterm"), args);
    ASSERT_TRUE(xterm.waitForStarted());

    QString window;
    for (int i = 0; i < 50 && window.isEmpty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        QProcess search;
        search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--name"),
                                                 QStringLiteral("pictavo-compare")});
        search.waitForFinished();
        window = QString::fromUtf8(search.readAllStandardOutput()).split('\n').value(0).trimmed();
    }
    ASSERT_FALSE(window.isEmpty()) << "xterm did not show its window";
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const QString xwdPath = dir.filePath(QStringLiteral("xterm.xwd"));
    const QString xtermPng = dir.filePath(QStringLiteral("xterm.png"));
    ASSERT_TRUE(run(QStringLiteral("xwd"),
                    {QStringLiteral("-id"), window, QStringLiteral("-out"), xwdPath}));
    xterm.kill();
    xterm.waitForFinished();
    ASSERT_TRUE(run(QStringLiteral("convert"), {xwdPath, xtermPng}));
    const QImage theirs = QImage(xtermPng).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(theirs.isNull());

    DrawnTerminal t(40, 5);
    t.terminal.feed(comparedBytes);
    const QImage ours = t.render().convertToFormat(QImage::Format_RGB32);

    // Side by side, ours on the right.
    QImage both(theirs.width() + ours.width() + 8, std::max(theirs.height(), ours.height()),
                QImage::Format_RGB32);
    both.fill(Qt::white);
    {
        QPainter p(&both);
        p.drawImage(0, 0, theirs);
        p.drawImage(theirs.width() + 8, 0, ours);
    }
    ::pictavo::test::saveLookGrab(both, QStringLiteral("XtermComparison"),
                                  QStringLiteral("xterm-side-by-side"));

    // Both grids have cells of the same size from the same font.
    const double cw = t.painter.cell().width(), ch = t.painter.cell().height();
    const double theirCw = double(theirs.width()) / 40, theirCh = double(theirs.height()) / 5;
    EXPECT_NEAR(theirCw, cw, 1.0);
    auto cellCentre = [](const QImage &image, double w, double h, int col, int row) {
        return image.pixelColor(int((col + 0.5) * w), int((row + 0.1) * h));
    };
    // The magenta and red backgrounds are the same palette entries.
    for (auto [col, row] : {std::pair{15, 0}, std::pair{19, 3}})
        EXPECT_EQ(cellCentre(ours, cw, ch, col, row),
                  cellCentre(theirs, theirCw, theirCh, col, row))
            << col << "," << row;
    // The top line of the first box runs unbroken across its five cells in both.
    auto joined = [](const QImage &image, double w, double h) {
        for (int y = int(h); y < int(2 * h); ++y) {
            int run = 0;
            for (int x = int(0.5 * w); x < int(4.5 * w); ++x)
                run = qBlue(image.pixel(x, y)) > 120 ? run + 1 : 0;
            if (run >= int(4 * w) - 1)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(joined(theirs, theirCw, theirCh));
    EXPECT_TRUE(joined(ours, cw, ch));
}

} // namespace
