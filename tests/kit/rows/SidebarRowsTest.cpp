/*
 * Exercises the sidebar's rows, its marquee view and its metadata lines by sending them events and
 * reading what comes back through their owners' callbacks. The thumbnail-row tests share a fixture
 * that replaces the process-wide drag runner with a recorder, so a drag ends at once and leaves
 * its URLs behind to compare. The folder row and the marquee view get hand-built or simulated
 * events directly. One test instead leaves the real runner in place and lets xdotool carry a
 * selection to a second process, so it needs an X server. The last test checks text wrapping by
 * measuring with the editor's own font.
 */
#include "kit/controls/KitDrag.h"
#include "kit/rows/HistoryRowMeta.h"
#include "kit/rows/HistoryRubberBandView.h"
#include "kit/rows/HistoryThumbButton.h"
#include "kit/rows/SidebarFolderRow.h"
#include "../../support/DropReceiver.h"

#include "foundation/Localization.h"
#include "kit/theme/EditorTheme.h"
#include <QDrag>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QTest>

#include "XdotoolDrag.h"

#include <gtest/gtest.h>

using namespace pictavo;

namespace {

const QUrl rowUrl = QUrl::fromLocalFile(QStringLiteral("/tmp/lib/a.png"));

// Holds one row inside a shown window and records its picks and drags. The row is a child of
// `window`, which destroys it, so the raw pointer is not deleted here.
struct RowFixture : ::testing::Test {
    QWidget window;
    HistoryThumbButton *row = nullptr;
    int picks = 0;
    std::vector<Qt::KeyboardModifiers> modClicks;
    std::vector<QList<QUrl>> drags;
    std::vector<bool> dragHadImage;
    // The runner that was installed before the test. It has to go back in TearDown because the
    // recording runner captures this fixture and must not be called once the fixture is gone.
    KitDrag::Runner previous;

    void SetUp() override {
        row = new HistoryThumbButton(
            rowUrl, QImage(160, 104, QImage::Format_ARGB32), QStringLiteral("a.png"),
            QStringLiteral("1280×800"), false, true, false, [this](const QUrl &) { ++picks; },
            &window);
        row->setGeometry(0, 0, 244, 66);
        // Stands where the drag would otherwise be executed: it copies the URLs out while the
        // QDrag is alive and reports a copy without entering a drag loop. The mouse move that
        // starts a drag therefore returns immediately, and the test can go on to send the release.
        previous = KitDrag::setRunner([this](QDrag *d) {
            drags.push_back(d->mimeData()->urls());
            dragHadImage.push_back(!d->pixmap().isNull());
            return Qt::CopyAction;
        });
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override { KitDrag::setRunner(previous); }
};

} // namespace

TEST_F(RowFixture, FivePointsClickFivePointOneDrags) {
    // The move is 3 across and 4 down, a distance of exactly 5 from the press. That still counts
    // as a click, so the release picks and no drag starts.
    QTest::mousePress(row, Qt::LeftButton, {}, QPoint(100, 30));
    QTest::mouseMove(row, QPoint(103, 34));
    QTest::mouseRelease(row, Qt::LeftButton, {}, QPoint(103, 34));
    EXPECT_EQ(picks, 1);
    EXPECT_TRUE(drags.empty());

    // Built by hand because QTest's mouse helpers take whole-pixel points, and this step needs a
    // fraction: 105.01 - 100 = 5.01, just past the limit of 5. The move carries the left button in
    // its held buttons and none as its cause, as a real move does.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(100, 30),
                      row->mapToGlobal(QPointF(100, 30)), Qt::LeftButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(row, &press);
    const QPointF far(105.01, 30);
    QMouseEvent move(QEvent::MouseMove, far, row->mapToGlobal(far), Qt::NoButton, Qt::LeftButton,
                     {});
    QCoreApplication::sendEvent(row, &move);
    // Ends the press that became a drag. The pick count must stay at the 1 left by the first
    // click.
    QTest::mouseRelease(row, Qt::LeftButton, {}, QPoint(106, 30));
    ASSERT_EQ(drags.size(), 1u);
    EXPECT_EQ(drags[0], QList<QUrl>{rowUrl});
    EXPECT_EQ(picks, 1) << "the release after a drag calls nothing";
}

TEST_F(RowFixture, ProvidedUrlsAllTravel) {
    const QList<QUrl> three{rowUrl, QUrl::fromLocalFile(QStringLiteral("/tmp/lib/b.png")),
                            QUrl::fromLocalFile(QStringLiteral("/tmp/lib/c.png"))};
    // Replaces the dragged row's single URL with a whole selection. The provider's list is what
    // the drag carries, in the same order.
    row->dragURLsProvider = [&](const QUrl &) { return three; };
    QTest::mousePress(row, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseMove(row, QPoint(40, 20));
    // This move is also past the limit, 40 points from the press, yet the press has already spent
    // its one drag.
    QTest::mouseMove(row, QPoint(60, 20));
    QTest::mouseRelease(row, Qt::LeftButton, {}, QPoint(60, 20));
    ASSERT_EQ(drags.size(), 1u) << "one drag per press";
    EXPECT_EQ(drags[0], three);
}

TEST_F(RowFixture, ModifierClicksAndDisabledRow) {
    // No modifier callback is set yet, so the click falls back to an ordinary pick and `picks`
    // becomes 1.
    QTest::mouseClick(row, Qt::LeftButton, Qt::ShiftModifier | Qt::AltModifier, QPoint(50, 30));
    EXPECT_EQ(picks, 1) << "without onModClick a Shift click picks";
    // From here on modified clicks go to this callback instead of picking. Shift with Alt arrives
    // as plain Shift, since Alt is removed before the call, while Control arrives unchanged.
    row->onModClick = [&](const QUrl &, Qt::KeyboardModifiers m) { modClicks.push_back(m); };
    QTest::mouseClick(row, Qt::LeftButton, Qt::ShiftModifier | Qt::AltModifier, QPoint(50, 30));
    QTest::mouseClick(row, Qt::LeftButton, Qt::ControlModifier, QPoint(50, 30));
    EXPECT_EQ(modClicks,
              (std::vector<Qt::KeyboardModifiers>{Qt::ShiftModifier, Qt::ControlModifier}));
    row->setFocus();
    // Control with Return leaves the pick count alone, whereas a bare Space picks just as a click
    // does.
    QTest::keyClick(row, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(picks, 1);
    QTest::keyClick(row, Qt::Key_Space);
    EXPECT_EQ(picks, 2);

    // Mouse, keyboard and the accessibility press are tried in turn, because each reaches the row
    // by its own path and a disabled row has to refuse them all.
    row->setEnabled(false);
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(50, 30));
    QTest::keyClick(row, Qt::Key_Return);
    EXPECT_FALSE(row->accessibilityPerformPress());
    EXPECT_EQ(picks, 2) << "a disabled row calls nothing, whatever the input";
    EXPECT_EQ(row->accessibilityHelp(), LE(QStringLiteral("未保存の編集があります")));
}

// The two selection flags are independent: clearing one leaves the highlight (alpha 20) as long as
// the other is set, and the background turns fully transparent once both are off.
TEST_F(RowFixture, SelectionBackgroundNeedsBothFlagsCleared) {
    row->setSelected(true);
    row->setMultiSelected(true);
    row->setSelected(false);
    EXPECT_EQ(row->rowBackground().alpha(), 20);
    row->setMultiSelected(false);
    EXPECT_EQ(row->rowBackground().alpha(), 0);
}

// A folder row accepts a kind of drop when its owner has set the callback for that kind. One row
// here takes files, the other takes cloud ids, and each must refuse the other's data.
TEST(SidebarFolderRowTest, DropsGoOnlyWhereTheOwnerTakesThem) {
    std::vector<QList<QUrl>> files;
    std::vector<QStringList> clouds;
    SidebarFolderRow filesOnly(QStringLiteral("Shots"), SidebarFolderRow::Kind::folder, 3, nullptr);
    filesOnly.onDropFiles = [&](const QList<QUrl> &u) { files.push_back(u); };
    SidebarFolderRow cloudOnly(QStringLiteral("Team"), SidebarFolderRow::Kind::folder, {}, nullptr);
    cloudOnly.onDropCloudIDs = [&](const QStringList &ids) { clouds.push_back(ids); };

    QMimeData fileMime;
    // A mixed list: the row accepts it for the sake of the local file and leaves the web address
    // out of what it reports.
    fileMime.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/x.png")),
                      QUrl(QStringLiteral("https://example.com/y.png"))});
    QMimeData cloudMime;
    cloudMime.setData(SidebarFolderRow::cloudDragType, "abc123");

    struct Case {
        SidebarFolderRow *row;
        QMimeData *mime;
        bool accepted;
    } cases[] = {
        {&filesOnly, &fileMime, true},
        {&filesOnly, &cloudMime, false},
        {&cloudOnly, &fileMime, false},
        {&cloudOnly, &cloudMime, true},
    };
    // The drop is sent even after a refused enter, which an ordinary drag would not deliver, so
    // the row's drop handling has to check the data itself. The hover flag follows acceptance on
    // enter and is down again after the drop either way.
    for (const Case &c : cases) {
        QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction | Qt::CopyAction, c.mime, Qt::LeftButton,
                              {});
        QCoreApplication::sendEvent(c.row, &enter);
        EXPECT_EQ(enter.isAccepted(), c.accepted);
        EXPECT_EQ(c.row->dragOver(), c.accepted);
        QDropEvent drop(QPointF(5, 5), Qt::MoveAction | Qt::CopyAction, c.mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(c.row, &drop);
        EXPECT_EQ(drop.isAccepted(), c.accepted);
        EXPECT_FALSE(c.row->dragOver());
    }
    // One entry from four drops shows that the refused ones called nothing.
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0], QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/x.png"))})
        << "only local files are taken";
    EXPECT_EQ(clouds, std::vector<QStringList>{QStringList{QStringLiteral("abc123")}});
}

// Escape closes the marquee with an empty rectangle but does not forget it: the release that
// follows reports the last rectangle once more as final. An owner must therefore cope with two
// final reports from a single press.
TEST(HistoryRubberBandViewTest, EscapeMidDragThenReleaseReportsTheLastMarquee) {
    HistoryRubberBandView view;
    view.resize(244, 400);
    std::vector<std::pair<QRectF, bool>> reports;
    view.onRubberBand = [&](const QRectF &r, bool done) { reports.emplace_back(r, done); };
    view.show();
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(50, 50));
    // Dragging left and down from (50, 50) to (20, 90) gives a normalised rectangle: left 20, top
    // 50, width 30, height 40. The press itself reported nothing, so this is the first entry.
    QTest::mouseMove(&view, QPoint(20, 90));
    QTest::keyClick(&view, Qt::Key_Escape);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(20, 90));
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0], std::make_pair(QRectF(20, 50, 30, 40), false));
    EXPECT_EQ(reports[1], std::make_pair(QRectF(), true));
    EXPECT_EQ(reports[2], std::make_pair(QRectF(20, 50, 30, 40), true));

    reports.clear();
    // A click without movement sends one final report with an empty rectangle, which lets an owner
    // tell it from a marquee.
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(reports, (std::vector<std::pair<QRectF, bool>>{{QRectF(), true}}));
    int deletes = 0;
    view.onDeleteKey = [&] { ++deletes; };
    QTest::keyClick(&view, Qt::Key_Backspace);
    QTest::keyClick(&view, Qt::Key_Delete);
    EXPECT_EQ(deletes, 2);
}

// On a real X server, driven by xdotool: the platform's drag carries all three files of a row
// selection into another program's window.
TEST(SidebarRowsXTest, ThreeSelectedRowsDragTheirFilesToAnotherProgram) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs the xcb platform";
    QProcess receiver;
    // Holds the screen point to drop on, or nothing when the receiver did not start properly; its
    // error output then explains the failure.
    const std::optional<QPoint> target =
        test::startDropReceiver(receiver, QStringLiteral(KIT_DROP_RECEIVER));
    ASSERT_TRUE(target) << receiver.readAllStandardError().toStdString();

    QWidget window;
    window.setGeometry(100, 150, 260, 80);
    // The middle name contains a space, so the comparison at the end also covers how the URLs are
    // encoded and decoded on their way across.
    const QList<QUrl> three{QUrl::fromLocalFile(QStringLiteral("/tmp/lib/a.png")),
                            QUrl::fromLocalFile(QStringLiteral("/tmp/lib/b b.png")),
                            QUrl::fromLocalFile(QStringLiteral("/tmp/lib/c.png"))};
    auto *row = new HistoryThumbButton(
        three[0], QImage(160, 104, QImage::Format_ARGB32), QStringLiteral("a.png"),
        QStringLiteral("1280×800"), false, false, false, [](const QUrl &) {}, &window);
    row->setGeometry(8, 8, 244, 66);
    row->dragURLsProvider = [&](const QUrl &) { return three; };
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(200);
    // Read after the window is exposed and has had 200 ms to settle, because xdotool presses at
    // absolute screen coordinates and a window that moved later would be missed.
    const QPoint from = row->mapToGlobal(QPoint(120, 30));
    const QStringList args = test::xdotoolDragArgs(from, *target, 12, "0.4");
    // Started without waiting for it to finish: this process has to keep handling events while
    // xdotool moves the pointer, or the row would not see the drag.
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), args);
    ASSERT_TRUE(xdotool.waitForStarted());
    // The drag runs its own event loop inside the row's mouse handling; the receiver exits once
    // it has printed what it took.
    ASSERT_TRUE(QTest::qWaitFor([&] { return receiver.state() == QProcess::NotRunning; }, 12000));
    xdotool.waitForFinished(3000);
    QStringList want;
    for (const QUrl &u : three)
        want << u.toString();
    EXPECT_EQ(test::droppedURLs(receiver), want);
}

// A row's metadata ("date time · size") in the sidebar's monospaced font: whole on one line when
// it fits, else one line per part, so that a narrow sidebar never cuts the time.
TEST(HistoryThumbButtonMeta, TheTimeStaysWholeWhereTheLineIsTooNarrow) {
    // The expected split happens at the middle dot, which disappears when the parts go on lines of
    // their own.
    const QString meta = QStringLiteral("12/29 19:32 \u00B7 1920\u00D71080");
    const QFontMetricsF mm(EditorTheme::mono());
    // Room for everything, room for the parts only, and the tightest case: the measured width of
    // the date and time plus one point, whatever font is in use.
    const struct {
        double room;
        QStringList shown;
    } cases[] = {
        {400, {meta}},
        {130, {QStringLiteral("12/29 19:32"), QStringLiteral("1920\u00D71080")}},
        {mm.horizontalAdvance(QStringLiteral("12/29 19:32")) + 1,
         {QStringLiteral("12/29 19:32"), QStringLiteral("1920\u00D71080")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.room);
        // The split is decided by the caller's measure, so the same font and room must serve here
        // and in the eliding below.
        const QStringList lines = HistoryRowMeta::lines(
            meta, [&](const QString &line) { return mm.horizontalAdvance(line) <= c.room; });
        QStringList shown;
        // Elides as a painter would. A line that did not fit would come back with an ellipsis and
        // differ from the expected text.
        for (const QString &line : lines)
            shown << mm.elidedText(line, Qt::ElideRight, c.room);
        EXPECT_EQ(shown, c.shown);
    }
}
