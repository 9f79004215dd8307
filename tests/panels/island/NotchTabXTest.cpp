/*
 * Runs the panel on a real X server and checks it from outside: xwininfo reads its frame, xdotool
 * sends keys, clicks and drags, and xclip reads the clipboard. For drag and drop the test binary
 * starts itself a second time as the receiving program and follows it through its standard output.
 * X answers late and out of step with the program, so state is mostly polled with a time limit.
 * Tools that need answers from this program must run while its event loop turns; the others may
 * block it.
 */
#include "panels/island/NotchTabContentView.h"
#include "../../support/EventuallyTrue.h"
#include "panels/island/NotchTabPanel.h"
#include "panels/island/NotchTabPanelController.h"

#include "XdotoolDrag.h"
#include "panels/island/NotchHistoryRow.h"
#include "panels/island/NotchThumbView.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

// Blocks for up to 5 seconds without running this program's event loop, so it suits tools that
// need no reply from our own windows. A tool that cannot start gives an empty string, and error
// output is dropped.
QString notchX(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(5000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The panel's frame as another X client sees it; empty when no such window is mapped.
QRect notchWindowFrame() {
    const QString info = notchX(QStringLiteral("xwininfo"),
                                {QStringLiteral("-name"), QString::fromUtf8(NotchTabPanel::title)});
    // Takes the first number after the name and a colon: "Width: 640" gives 640. The sign is
    // allowed because a window may start left of or above the screen; a field that isn't found
    // gives 0.
    const auto field = [&](const char *name) {
        const QRegularExpression re(QString::fromUtf8(name) + QStringLiteral(":\\s+(-?\\d+)"));
        return re.match(info).captured(1).toInt();
    };
    // A hidden window can still be found by its name, so its map state decides. Without this check
    // a closed panel would go on reporting its old frame.
    if (!info.contains(QStringLiteral("IsViewable")))
        return {};
    return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
                 field("Height"));
}

TEST(NotchTabX, ShownAtTheHostsFrameAndClosedByEscapeOrAClickElsewhere) {
    // Both are needed: with a display but another Qt platform, the panel would not be a window
    // that the X tools can see.
    if (!std::getenv("DISPLAY") || QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs an X server";
    NotchTabContentView::Hooks hooks;
    // An empty history, so the test depends on no files.
    hooks.recent = [](int) { return std::vector<HistoryStore::DatedFile>{}; };
    NotchTabPanelController controller(hooks);
    int dismissed = 0;
    controller.onDismissed = [&] { ++dismissed; };

    controller.show(QRectF(200, 0, 640, 420));
    ASSERT_EVENTUALLY_EQ(notchWindowFrame(), QRect(200, 0, 640, 420), 3000);
    // The key sent next names no window and goes to whichever has the focus, so the panel must be
    // active first.
    ASSERT_EVENTUALLY(controller.panel()->isActiveWindow(), 3000);
    notchX(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
    ASSERT_EVENTUALLY(!controller.isShowing(), 3000);
    EXPECT_EQ(dismissed, 1);
    // The controller's state changes before the server's does, so the unmapped window is waited
    // for as well.
    ASSERT_EVENTUALLY_EQ(notchWindowFrame(), QRect(), 3000);

    // The host's hide: gone, nothing told.
    controller.show(QRectF(200, 0, 640, 420));
    ASSERT_EVENTUALLY_EQ(notchWindowFrame(), QRect(200, 0, 640, 420), 3000);
    ASSERT_EVENTUALLY(controller.panel()->isActiveWindow(), 3000) << "a reopened panel takes the keys";
    controller.hide();
    ASSERT_EVENTUALLY_EQ(notchWindowFrame(), QRect(), 3000);
    EXPECT_EQ(dismissed, 1);

    // Another window takes the keyboard: the panel closes and tells the host once.
    QWidget other;
    other.setWindowTitle(QStringLiteral("notch other"));
    // Placed clear of the panel, which ends at x 840 and y 420, so neither window covers the
    // other.
    other.setGeometry(900, 500, 200, 150);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    controller.show(QRectF(200, 0, 640, 420));
    ASSERT_EVENTUALLY(controller.panel()->isActiveWindow(), 3000);
    other.activateWindow();
    ASSERT_EVENTUALLY(!controller.isShowing(), 3000);
    // One from Escape and one from here; the hide in between added none.
    EXPECT_EQ(dismissed, 2);
}

// Another program's window that takes dropped files.
class NotchDropTarget : public QWidget {
public:
    // Empty until a drop arrives, which is what the helper test waits on.
    QList<QUrl> dropped;
    NotchDropTarget() {
        setAcceptDrops(true);
        // With no frame added by a window manager, the drop area is the rectangle that was asked
        // for.
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        setGeometry(900, 300, 300, 300);
    }

protected:
    void dragEnterEvent(QDragEnterEvent *e) override {
        // A drag that offers no file list is not accepted on entry, so it cannot go on to a drop
        // here.
        if (e->mimeData()->hasFormat(QStringLiteral("text/uri-list")))
            e->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent *e) override { e->acceptProposedAction(); }
    void dropEvent(QDropEvent *e) override {
        dropped = e->mimeData()->urls();
        e->acceptProposedAction();
    }
};

// Shared by both processes, since they run the same binary: the helper places its window here and
// the drag test aims at the centre, (1049, 449).
const QRect notchDropPeerFrame(900, 300, 300, 300);

// The drop target as another program: the drag test starts this binary again with this test
// alone, so the file crosses between two X clients as it does into a file manager. It prints
// "ready" once its window is up and "dropped <path>" for what it receives.
TEST(NotchDropPeer, TakesOneDrop) {
    // The variable is set by the drag test for its child process; in an ordinary run this test
    // skips and does not wait for a drop.
    if (!std::getenv("PICTAVO_NOTCH_DROP_PEER"))
        GTEST_SKIP() << "a helper program of the notch tab's drag test";
    NotchDropTarget target;
    target.setWindowTitle(QStringLiteral("notch drop peer"));
    target.setGeometry(notchDropPeerFrame);
    target.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&target));
    std::printf("ready\n");
    // Standard output into a pipe is buffered in blocks, so without the flush the parent would not
    // see "ready" and would give up waiting.
    std::fflush(stdout);
    // A long limit, because the parent first plays out a whole cancelled drag before the one that
    // lands here.
    ASSERT_EVENTUALLY(!target.dropped.isEmpty(), 30000);
    for (const QUrl &url : target.dropped)
        std::printf("dropped %s\n", url.toLocalFile().toUtf8().constData());
    std::fflush(stdout);
}

TEST(NotchTabX, ADropIntoAnotherProgramDeliversTheFileAndClosesACancelledDragOpensNothing) {
    if (!std::getenv("DISPLAY") || QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs an X server";
    QTemporaryDir dir;
    const std::filesystem::path file = dir.path().toStdString() + "/latest.png";
    QImage image(320, 200, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    image.save(QString::fromStdString(file.string()));
    NotchTabContentView::Hooks hooks;
    hooks.recent = [&](int) {
        return std::vector<HistoryStore::DatedFile>{{file, std::chrono::system_clock::now()}};
    };
    // Counts opens through the coordinator: a drag that was also taken for a click on the
    // thumbnail would show up here.
    int opened = 0;
    hooks.coordinator.openFile = [&](const std::filesystem::path &) { ++opened; };
    NotchTabPanelController controller(hooks);
    int dismissed = 0;
    controller.onDismissed = [&] { ++dismissed; };
    QProcess peer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PICTAVO_NOTCH_DROP_PEER"), QStringLiteral("1"));
    peer.setProcessEnvironment(env);
    peer.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_filter=NotchDropPeer.TakesOneDrop")});
    QString peerOut;
    const auto readPeer = [&] {
        // Reading empties the process's buffer, so the text is gathered in peerOut and earlier
        // words stay findable in later polls.
        peerOut += QString::fromUtf8(peer.readAllStandardOutput());
        return peerOut;
    };
    ASSERT_EVENTUALLY(readPeer().contains(QStringLiteral("ready\n")), 10000);
    controller.show(QRectF(0, 0, 640, 420));
    ASSERT_EVENTUALLY(controller.panel()->isActiveWindow(), 3000);
    QTest::qWait(300);
    NotchThumbView *hero = controller.content()->hero();
    // xdotool works in screen coordinates, so the thumbnail's centre is mapped out of the widget's
    // own.
    const QPoint from = hero->mapToGlobal(hero->rect().center());

    // Escape in mid-air cancels the drag: the panel stays, nothing opens, nothing dropped.
    QStringList cancel = test::xdotoolDragArgs(from, QPoint(500, 600), 8, "0.3");
    cancel.insert(cancel.size() - 2, QStringLiteral("key"));
    // The index is worked out again because the list has grown by one. A list ending in A B
    // becomes key A B, then key Escape A B, so both words stand in order before the last two.
    cancel.insert(cancel.size() - 2, QStringLiteral("Escape"));
    QProcess xdotool;
    // Started without blocking: the dragging program takes part in the drag, so its event loop
    // must keep running while xdotool moves the pointer.
    xdotool.start(QStringLiteral("xdotool"), cancel);
    ASSERT_EVENTUALLY(xdotool.state() == QProcess::NotRunning, 8000);
    // Leaves time for a late drop to arrive before its absence is checked.
    QTest::qWait(300);
    EXPECT_FALSE(readPeer().contains(QStringLiteral("dropped")));
    EXPECT_FALSE(controller.isDragInProgress());
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(controller.isShowing());
    EXPECT_EQ(dismissed, 0);

    // A drop on the other program's window: it gets the file, the panel closes and tells the
    // host.
    xdotool.start(QStringLiteral("xdotool"),
                  test::xdotoolDragArgs(from, notchDropPeerFrame.center(), 12, "0.4"));
    // The same QProcess is used again, which works because the first run was seen to end above.
    ASSERT_EVENTUALLY(readPeer().contains(QStringLiteral("dropped")), 8000);
    EXPECT_TRUE(
        peerOut.contains(QStringLiteral("dropped ") + QString::fromStdString(file.string())))
        << peerOut.toStdString();
    // The helper runs a single test and exits by itself after its drop.
    EXPECT_TRUE(peer.waitForFinished(5000));
    ASSERT_EVENTUALLY(!controller.isShowing(), 3000);
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(opened, 0);
    // The drop can be reported before xdotool has finished, and destroying a running QProcess
    // would kill it.
    xdotool.waitForFinished(5000);
}

// What another X client reads from the clipboard as `target`; the program serves the selection
// meanwhile, so the event loop runs while xclip waits.
QByteArray notchClipboard(const QString &target) {
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                          QStringLiteral("-t"), target, QStringLiteral("-o")});
    QElapsedTimer t;
    t.start();
    // Waiting with waitForFinished would hang the exchange: xclip asks this program for the data,
    // and the answer comes out of its event loop. After 5 seconds whatever has arrived is
    // returned, which may be nothing.
    while (xclip.state() != QProcess::NotRunning && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return xclip.readAllStandardOutput();
}

TEST(NotchTabX, ARowsCopyButtonPutsItsOwnFileOnTheClipboardForOtherPrograms) {
    if (!std::getenv("DISPLAY") || QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs an X server";
    QTemporaryDir dir;
    const auto file = [&](const char *name) {
        return std::filesystem::path(dir.path().toStdString()) / name;
    };
    std::vector<HistoryStore::DatedFile> library;
    const auto now = std::chrono::system_clock::now();
    for (const char *name : {"latest.png", "own.png", "clip.mp4", "older.png"}) {
        QImage image(48, 32, QImage::Format_RGB32);
        image.fill(QColor(30, 140, 90));
        if (QString::fromUtf8(name).endsWith(QStringLiteral(".png")))
            image.save(QString::fromStdString(file(name).string()));
        else
            std::fclose(std::fopen(file(name).c_str(), "wb"));
        // The size is read before the entry is added, so the files are 0, 1, 2 and 3 minutes old,
        // newest first.
        library.push_back({file(name), now - std::chrono::minutes(library.size())});
    }
    NotchTabContentView::Hooks hooks;
    hooks.recent = [&](int) { return library; };
    // The real copy function, so the bytes checked below come through the actual clipboard.
    hooks.copyFile = NotchTabContentView::copyToClipboard;
    NotchTabPanelController controller(hooks);
    controller.show(QRectF(200, 0, 640, 420));
    ASSERT_EVENTUALLY(controller.panel()->isActiveWindow(), 3000);
    // The rows are made anew on every refresh; a button must copy its own row's file.
    for (int i = 0; i < 4; ++i) {
        controller.content()->refresh();
        QCoreApplication::processEvents();
    }
    QTest::qWait(300);
    const auto press = [&](int row) {
        // Looked up at each press, since a refresh replaces the rows and a kept pointer could be
        // stale. Row 0 is own.png, the second file: latest.png, the newest, has no row here, so
        // row n stands for library[n + 1].
        QWidget *button = controller.content()->rows()[row]->copyButton();
        const QPoint at = button->mapToGlobal(button->rect().center());
        notchX(QStringLiteral("xdotool"),
               {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                QStringLiteral("click"), QStringLiteral("1")});
        // The click waits in the X queue while notchX blocks; this pause runs the event loop that
        // handles it.
        QTest::qWait(300);
    };

    press(0);
    // A URI list carries encoded URLs with a line ending after each, hence FullyEncoded here and
    // trimmed() on what is read.
    const QString ownURL = QUrl::fromLocalFile(QString::fromStdString(file("own.png").string()))
                               .toString(QUrl::FullyEncoded);
    EXPECT_EQ(QString::fromUtf8(notchClipboard(QStringLiteral("text/uri-list"))).trimmed(), ownURL);
    QImage pasted;
    // Decoding the data and comparing its size shows that a real picture is offered next to the
    // file's URL.
    EXPECT_TRUE(pasted.loadFromData(notchClipboard(QStringLiteral("image/png")), "PNG"));
    EXPECT_EQ(pasted.size(), QSize(48, 32));
    // The panel stays open for the next copy.
    EXPECT_TRUE(controller.isShowing());

    press(1);
    EXPECT_EQ(QString::fromUtf8(notchClipboard(QStringLiteral("text/uri-list"))).trimmed(),
              QUrl::fromLocalFile(QString::fromStdString(file("clip.mp4").string()))
                  .toString(QUrl::FullyEncoded));
    // TARGETS is the X request for the list of formats on offer. After a video is copied, the
    // picture format of the earlier copy must be gone from it.
    const QString targets = QString::fromUtf8(notchClipboard(QStringLiteral("TARGETS")));
    EXPECT_FALSE(targets.contains(QStringLiteral("image/png"))) << targets.toStdString();
    controller.hide();
}

} // namespace
} // namespace pictavo
