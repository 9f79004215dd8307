/*
 * Exercises the video editor's track summary card, mixer fader and scrolling control row as live
 * widgets. The card and the fader are checked through the callbacks they raise, the row through
 * the geometry it has after layout.
 */
#include "kit/controls/EditorButton.h"
#include "kit/video/EditorVideoControls.h"

#include "../SourceLanguage.h"
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace pictavo;

namespace {
QWidget *box(int w) {
    auto *b = new QWidget;
    b->setFixedSize(w, 28);
    return b;
}
} // namespace

TEST(VideoControlsTest, SummaryTiming) {
    const test::SourceLanguage japanese;
    EXPECT_EQ(EditorTrackSummary::timingText(0, 0), QStringLiteral("開始 0.00s  ·  長さ 0.00s"));
    EXPECT_EQ(EditorTrackSummary::timingText(1.5, 3.254),
              QStringLiteral("開始 1.50s  ·  長さ 3.25s"));
    EditorTrackSummary card(268);
    EXPECT_TRUE(card.isHidden());
    card.update(QStringLiteral("Clip"), 2, 1);
    EXPECT_FALSE(card.isHidden());
    auto *button = card.findChild<EditorButton *>();
    ASSERT_NE(button, nullptr);
    // A click has to be harmless while onSettings is unset, since calling an empty std::function
    // throws.
    button->click(); // without onSettings: nothing happens
    int opened = 0;
    card.onSettings = [&] { ++opened; };
    button->click();
    EXPECT_EQ(opened, 1);
}

TEST(VideoControlsTest, FaderBeginsBeforeTheValueMoves) {
    EditorMixerSlider fader(Qt::Vertical);
    fader.setRange(0, 200);
    fader.setValue(100);
    // Holds the fader's value as seen inside onBegin. Up moves 100 to 101, so a begin raised after
    // the move would record 101 and 100 instead of 100 and 101.
    std::vector<int> valuesAtBegin;
    fader.onBegin = [&] { valuesAtBegin.push_back(fader.value()); };
    fader.show();
    fader.setFocus();
    QTest::keyClick(&fader, Qt::Key_Up);
    QTest::keyClick(&fader, Qt::Key_Tab);
    QTest::keyClick(&fader, Qt::Key_Space);
    QTest::keyClick(&fader, Qt::Key_Down);
    EXPECT_EQ(valuesAtBegin, (std::vector<int>{100, 101})) << "arrows only, before each move";
    QTest::mousePress(&fader, Qt::LeftButton, {}, QPoint(fader.width() / 2, 5));
    QTest::mouseRelease(&fader, Qt::LeftButton, {}, QPoint(fader.width() / 2, 5));
    EXPECT_EQ(valuesAtBegin.size(), 3u);
}

TEST(VideoControlsTest, RowsScrollWithMarginsOrCentreTheMiddle) {
    EditorVideoControlRow wide({box(200), box(200), box(200)}, 45);
    wide.resize(300, 45);
    // The geometry can be read once the row is shown and its pending layout events have run.
    wide.show();
    QCoreApplication::processEvents();
    // Three boxes, two gaps of 8 and 24 of margins make 640, more than the 300 available, so the
    // row must scroll.
    EXPECT_EQ(wide.document()->width(), 3 * 200 + 2 * 8 + 24);
    EXPECT_GT(wide.scrollArea()->horizontalScrollBar()->maximum(), 0);

    QWidget *middle = box(60);
    EditorVideoControlRow groups({}, {middle}, {box(150)});
    groups.resize(700, 45);
    groups.show();
    QCoreApplication::processEvents();
    // x = 30 is the middle of the 60 wide box. Centring it merely in the space left of the 150
    // wide group would put it near 275, not 350.
    const int centre = middle->mapTo(&groups, QPoint(30, 0)).x();
    EXPECT_NEAR(centre, 350, 1) << "an empty left group still keeps the middle centred";
}
