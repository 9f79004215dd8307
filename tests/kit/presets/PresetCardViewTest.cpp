/*
 * Checks how a preset card turns mouse input into applying, dragging, reordering and renaming. The
 * fixture puts two cards in one shown window and has their callbacks append to shared counters and
 * lists, which the tests then compare. The drag runner is swapped for one that records the payload
 * and returns, so fixture tests run no platform drag; drops are simulated by sending the events by
 * hand. The last test keeps the real runner and lets xdotool move the pointer on an X server.
 */
#include "kit/presets/PresetCardView.h"
#include "kit/controls/KitDrag.h"

#include "XdotoolDrag.h"
#include <QDrag>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QTest>

#include "EventuallyTrue.h"
#include <gtest/gtest.h>

using namespace pictavo;

namespace {

// Both cards write to the same counter and lists, so a result tells what was reported but not by
// which card.
struct CardFixture : ::testing::Test {
    QWidget window;
    PresetCardView *a = new PresetCardView(QStringLiteral("Alpha"), &window);
    PresetCardView *b = new PresetCardView(QStringLiteral("Beta"), &window);
    int applies = 0;
    std::vector<QString> renames;
    std::vector<std::pair<QString, QString>> reorders;
    std::vector<QByteArray> dragged;
    KitDrag::Runner previous;

    void SetUp() override {
        window.resize(400, 200);
        a->move(10, 10);
        b->move(200, 10);
        for (PresetCardView *c : {a, b}) {
            c->onApply = [this] { ++applies; };
            c->onCommitRename = [this](const QString &n) { renames.push_back(n); };
            c->onReorder = [this](const QString &x, const QString &y) {
                reorders.emplace_back(x, y);
            };
        }
        // The runner is shared beyond this fixture, so the one it replaces is kept and put back in
        // TearDown. The replacement answers IgnoreAction, as if no target had taken the drag.
        previous = KitDrag::setRunner([this](QDrag *d) {
            dragged.push_back(d->mimeData()->data(PresetCardView::dragType));
            return Qt::IgnoreAction;
        });
        window.show();
        // A failure here skips the test body, but TearDown still runs, and `previous` is already
        // set by then.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override { KitDrag::setRunner(previous); }

    // `by` is an offset from the press point. The move is a single step, so its straight-line
    // length alone decides between a click and a drag.
    void pressMove(PresetCardView *c, QPoint from, QPoint by) {
        QTest::mousePress(c, Qt::LeftButton, {}, from);
        QTest::mouseMove(c, from + by);
        QTest::mouseRelease(c, Qt::LeftButton, {}, from + by);
    }
    // The enter event goes first, as in a real drag, where a widget has to accept the enter before
    // it is offered the drop. Both events only point at `mime`; sendEvent is synchronous, so the
    // local object outlives their handling.
    void drop(PresetCardView *on, const QByteArray &name) {
        QMimeData mime;
        mime.setData(PresetCardView::dragType, name);
        QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(on, &enter);
        QDropEvent dropEvent(QPointF(5, 5), Qt::MoveAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(on, &dropEvent);
    }
};

} // namespace

TEST_F(CardFixture, FiveApplyButSixDrags) {
    // The offset (3, 4) has length √(9 + 16) = 5, which still counts as a click; 6 points along
    // one axis starts a drag.
    pressMove(a, QPoint(40, 40), QPoint(3, 4)); // exactly 5 points
    EXPECT_EQ(applies, 1);
    EXPECT_TRUE(dragged.empty());
    pressMove(a, QPoint(40, 40), QPoint(6, 0));
    EXPECT_EQ(dragged, std::vector<QByteArray>{"Alpha"});
    EXPECT_EQ(applies, 1) << "the release after a drag applies nothing";
}

TEST_F(CardFixture, DropsReorderButNotOntoItself) {
    // Of the three drops only the first counts: the second brings a card its own name and the
    // third an empty name. The callback gets the dragged name first, then the name of the card
    // dropped on.
    drop(b, "Alpha");
    drop(a, "Alpha");
    drop(a, "");
    ASSERT_EQ(reorders.size(), 1u);
    EXPECT_EQ(reorders[0], std::make_pair(QStringLiteral("Alpha"), QStringLiteral("Beta")));
    EXPECT_EQ(applies, 0);
}

TEST_F(CardFixture, DoubleClickAppliesOnceThenRenamesRawName) {
    // The single click has already applied, so the double click after it has to open the field
    // without raising the count to 2.
    QTest::mouseClick(a, Qt::LeftButton, {}, QPoint(40, 30));
    QTest::mouseDClick(a, Qt::LeftButton, {}, QPoint(40, 30));
    EXPECT_EQ(applies, 1);
    ASSERT_TRUE(a->isRenaming());
    EXPECT_EQ(a->renameField()->text(), QStringLiteral("Alpha"));
    EXPECT_EQ(a->renameField()->selectedText(), QStringLiteral("Alpha"));
    EXPECT_TRUE(a->scrim()->isHidden());

    // Spaces and the tab are trimmed at both ends while the inner space stays, so "New name" is
    // reported.
    a->renameField()->setText(QStringLiteral("  New name\t "));
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(390, 190)); // outside the field
    EXPECT_FALSE(a->isRenaming());
    EXPECT_EQ(renames, std::vector<QString>{QStringLiteral("New name")});
    EXPECT_EQ(applies, 1);
}

TEST_F(CardFixture, EscapeAndUnchangedReportNothing) {
    a->beginInlineRename();
    a->renameField()->setText(QStringLiteral("Other"));
    QTest::keyClick(a->renameField(), Qt::Key_Escape);
    EXPECT_FALSE(a->isRenaming());
    EXPECT_FALSE(a->scrim()->isHidden());

    a->beginInlineRename();
    QTest::mouseClick(a->renameField(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_TRUE(a->isRenaming()) << "a click inside the field keeps editing";
    // Trimming comes before the comparison: " Alpha " becomes "Alpha", equals the current name,
    // and is not reported as a rename.
    a->renameField()->setText(QStringLiteral(" Alpha "));
    QTest::keyClick(a->renameField(), Qt::Key_Return);
    a->renameField()->setText(QStringLiteral("   "));
    // Ending with `true` while the field holds nothing but spaces must not report an empty name
    // either.
    a->endRename(true);
    EXPECT_TRUE(renames.empty());
}

// On a real X server, driven by xdotool: the platform's own drag carries the preset's name from
// one card to the other.
TEST(PresetCardXTest, RealDragReordersWithoutApplying) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs the xcb platform";
    QWidget window;
    window.setGeometry(100, 100, 400, 200);
    auto *a = new PresetCardView(QStringLiteral("Alpha"), &window);
    auto *b = new PresetCardView(QStringLiteral("Beta"), &window);
    a->move(10, 10);
    b->move(200, 10);
    int applies = 0;
    std::vector<std::pair<QString, QString>> reorders;
    for (PresetCardView *c : {a, b}) {
        c->onApply = [&] { ++applies; };
        c->onReorder = [&](const QString &x, const QString &y) { reorders.emplace_back(x, y); };
    }
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(200);
    // xdotool works in screen coordinates, so the card positions are mapped to global ones.
    const QPoint from = a->mapToGlobal(QPoint(40, 30));
    const QPoint to = b->mapToGlobal(QPoint(40, 30));
    const QStringList args = test::xdotoolDragArgs(from, to, 10, "0.3");
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), args);
    ASSERT_TRUE(xdotool.waitForStarted());
    // The drag advances while this waits, because the separate xdotool process supplies the
    // pointer events. If the wait fails, the test returns and the QProcess destructor kills the
    // process.
    ASSERT_EVENTUALLY(!reorders.empty(), 8000);
    xdotool.waitForFinished(3000);
    EXPECT_EQ(reorders[0], std::make_pair(QStringLiteral("Alpha"), QStringLiteral("Beta")));
    EXPECT_EQ(applies, 0);
}
