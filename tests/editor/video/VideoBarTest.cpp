/*
 * Exercises the video bar's layout, zoom, scrolling and control rows on real widgets in a bare
 * container, without an editor. The fixture holds the playback state that the bar reads back
 * through its hooks, so a test changes a member and the living bar sees it. Tests usually build a
 * bar, set the length of the axis, refresh the zoom maximum and only then zoom or scroll, because
 * the maximum depends on the axis. Expected positions are pixel values worked out from the
 * container's size.
 */
#include "editor/video/VideoBar.h"

#include "ControlRowCheck.h"
#include "kit/hosting/FillView.h"
#include "video/playback/TrackTimeline.h"
#include "video/timeline/TLHoverButton.h"
#include "video/timeline/VideoMinimapView.h"
#include "video/timeline/VideoSplitHandle.h"
#include "video/timeline/VideoTimelineView.h"

#include "foundation/Localization.h"

#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

// A centre container as the editor has one: the canvas's scroll view over an image bar.
class VideoBarTest : public ::testing::Test {
protected:
    // Both child widgets belong to the container through their Qt parent, so the fixture does not
    // delete them.
    void SetUp() override {
        container.resize(700, 600);
        scroll = new QScrollArea(&container);
        imageBar = new QWidget(&container);
        container.show(); // geometry reaches hidden scroll views only when shown
    }

    // The hooks capture the fixture and read its members at call time; the bar must therefore not
    // outlive the test body. Null comes back when the bar could not be built, and the timeline and
    // minimap are filled only otherwise.
    std::unique_ptr<VideoBar> build(double preferred = 300) {
        VideoBar::Hooks h;
        h.currentTime = [this] { return time; };
        h.isPlaying = [this] { return playing; };
        h.applyFit = [this] { ++fits; };
        auto bar = VideoBar::build(&container, imageBar, scroll, preferred, snap,
                                   QSizeF(1920.6, 1080), std::move(h));
        if (bar) {
            bar->timeline->setTrack(&timeline);
            bar->minimap->setDuration(40);
        }
        return bar;
    }

    // A track whose timeline axis is `axis` seconds (the axis pads short tracks by 1.5 s).
    void setAxis(double axis) {
        // Inverts the padding, which is the larger of 1.5 s and 8 % of the duration; the two meet
        // at 18.75 s. An axis of 20 gives 18.5 s by subtraction, while an axis of 60 would leave
        // 58.5 s, past the limit, so it is divided instead: about 55.56 s.
        const double d = axis - 1.5 <= 18.75 ? axis - 1.5 : axis / 1.08;
        timeline.duration = d;
        timeline.trimOut = d;
    }

    // Looks at direct children only, so widgets nested inside the bar are not counted. The two
    // widgets made in SetUp are left out, which leaves what the build added.
    int childrenNamed(const char *className) const {
        int n = 0;
        for (QObject *o : container.children())
            if (auto *w = qobject_cast<QWidget *>(o);
                w && w->inherits(className) && w != scroll && w != imageBar)
                ++n;
        return n;
    }

    QWidget container;
    QScrollArea *scroll = nullptr;
    QWidget *imageBar = nullptr;
    TrackTimeline timeline;
    double time = 0;
    bool playing = false;
    bool snap = true;
    int fits = 0;
};

TEST_F(VideoBarTest, NothingIsBuiltWithoutTheImageBarAndASecondBuildReplacesTheFirst) {
    EXPECT_EQ(VideoBar::build(&container, nullptr, scroll, 300, true, {}, {}), nullptr);
    auto first = build();
    ASSERT_TRUE(first);
    // The first bar goes before the second is built; a leftover widget from it would raise the
    // count below.
    first.reset();
    auto second = build();
    EXPECT_EQ(childrenNamed("QWidget"), 2) << "one bar and one zoom strip";
    EXPECT_EQ(second->bar->geometry(), QRect(0, 300, 700, 300));
    EXPECT_EQ(second->zoomStrip->geometry(), QRect(0, 265, 700, 35));
    // 600 high, less 300 for the bar and 35 for the zoom strip, leaves 265 for the canvas.
    EXPECT_EQ(scroll->geometry(), QRect(0, 0, 700, 265)) << "the canvas ends on the zoom strip";
    // The width passed in is 1920.6, so the label cuts the fraction off rather than rounding to
    // 1921.
    EXPECT_EQ(second->dimensionsLabel->text(), QStringLiteral("1920 × 1080"));
}

TEST_F(VideoBarTest, TheSplitHandleKeepsTheBarBetween140AndTheContainerLess135) {
    // The first case moves freely, 300 + 50 = 350. In the second the same 350 is held to 400 - 135
    // = 265, and in the third a huge upward shrink stops at 140.
    struct Case {
        int containerH;
        double delta;
        double height;
    } cases[] = {{600, 50, 350}, {400, 50, 265}, {600, -1000, 140}};
    for (const Case &c : cases) {
        container.resize(700, c.containerH);
        auto bar = build(300);
        double preferred = 300;
        // resizeBy returns the new wish, which has to be stored and handed in again at the next
        // drag. The callback is called directly, so no mouse events are needed.
        bar->splitHandle->onDrag = [&](double dy) { preferred = bar->resizeBy(dy, preferred); };
        bar->splitHandle->onDrag(c.delta);
        EXPECT_EQ(bar->height(), c.height) << c.containerH << " " << c.delta;
        EXPECT_EQ(bar->bar->height(), int(c.height));
        EXPECT_GT(fits, 0) << "the canvas is refitted";
    }
}

TEST_F(VideoBarTest, ASmallWindowShrinksTheBarWithoutChangingTheWish) {
    auto bar = build(300);
    // 400 - 135 = 265 is the most this container allows. Only the shown height is limited; the
    // wish is kept apart from it, otherwise the taller window below would stay at 265.
    container.resize(700, 400);
    EXPECT_EQ(bar->bar->height(), 265);
    container.resize(700, 800);
    EXPECT_EQ(bar->bar->height(), 300) << "the wish of 300 comes back";
}

TEST_F(VideoBarTest, TheSnapButtonIsLitExactlyWhileSnapping) {
    auto bar = build();
    for (bool on : {true, false, true}) {
        bar->applySnapButtonStyle(on);
        EXPECT_EQ(bar->snapButton->persistentBg().has_value(), on);
        EXPECT_EQ(bar->snapButton->accessibleDescription(), on ? "1" : "0");
        EXPECT_EQ(bar->snapButton->isChecked(), on);
    }
    EXPECT_TRUE(bar->speedSlider && bar->speedSlider->isHidden());
    EXPECT_TRUE(bar->speedLabel && bar->speedLabel->isHidden());
    EXPECT_TRUE(bar->zoomValueLabel && bar->zoomValueLabel->isHidden());
    EXPECT_FALSE(bar->timelineZoomSlider->isHidden());
}

TEST_F(VideoBarTest, TheZoomTopIsAFifthOfTheAxisAndAShrinkingAxisBringsTheZoomDown) {
    auto bar = build();
    setAxis(60);
    bar->updateTimelineZoomMax();
    // A fifth of 60 s is 12. The slider counts in hundredths of a zoom step, so its maximum is
    // near 1200 and the tolerance is about one such unit.
    EXPECT_NEAR(bar->timelineZoomSlider->maximum() / 100.0, 12, 0.011);
    bar->setTimelineZoom(10);
    EXPECT_NEAR(bar->zoom(), 10, 1e-9);
    const int view = bar->timelineScroll->viewport()->width();
    EXPECT_EQ(bar->timeline->width(), view * 10);
    // The top falls to 20 / 5 = 4 while the zoom stands at 10, so the zoom, the timeline's width
    // and the label must all come down with it.
    setAxis(20);
    bar->updateTimelineZoomMax();
    EXPECT_NEAR(bar->zoom(), 4, 1e-9);
    EXPECT_EQ(bar->timeline->width(), view * 4) << "applied at once";
    EXPECT_EQ(bar->zoomValueLabel->text(), QStringLiteral("4×"));
    // A fifth of 3 s would be 0.6, but the top does not go below 1, where the timeline exactly
    // fills its view.
    setAxis(3);
    bar->updateTimelineZoomMax();
    EXPECT_EQ(bar->timelineZoomSlider->maximum(), 100);
    EXPECT_EQ(bar->timeline->width(), view);
}

// A zoom less than 0.05 from a whole number drops its decimal: 2.04 and 2.96 become 2× and 3×,
// while 2.06 is far enough away to read 2.1×.
TEST(VideoBarZoom, LabelsRoundWithinFiveHundredths) {
    const std::pair<double, const char *> cases[] = {{2, "2×"},    {2.04, "2×"}, {2.06, "2.1×"},
                                                     {2.96, "3×"}, {1, "1×"},    {2.5, "2.5×"}};
    for (const auto &[z, text] : cases)
        EXPECT_EQ(VideoBar::zoomLabel(z), QString::fromUtf8(text)) << z;
}

TEST_F(VideoBarTest, TheMinimapBoxesTheVisiblePartOfTheAxis) {
    container.resize(700, 600); // a timeline view 500 wide
    auto bar = build();
    setAxis(40);
    bar->updateTimelineZoomMax();
    bar->setTimelineZoom(4);
    ASSERT_EQ(bar->timelineScroll->viewport()->width(), 500);
    ASSERT_EQ(bar->timeline->width(), 2000);
    // The view shows pixels 500 to 1000 of 2000, so the box starts at a quarter and is a quarter
    // wide.
    bar->scrollTimelineTo(500);
    const auto vp = bar->minimap->viewport();
    EXPECT_NEAR(vp.start, 0.25, 1e-6);
    EXPECT_NEAR(vp.width, 0.25, 1e-6);
    bar->setTimelineZoom(1);
    EXPECT_EQ(bar->minimap->viewport().width, 1) << "no box while everything shows";
}

TEST_F(VideoBarTest, PlaybackJumpsPast85PercentAndCentringSparesTheRightEdge) {
    container.resize(1200, 600); // a timeline view 1000 wide
    auto bar = build();
    setAxis(20);
    bar->updateTimelineZoomMax();
    bar->setTimelineZoom(4);
    ASSERT_EQ(bar->timeline->width(), 4000);
    bar->scrollTimelineTo(0);
    playing = true;
    // The limit is 85 % of the 1000 pixel view, x 850. The times are written as pixel / 4000 × 20
    // s so that the playhead lands one pixel short of it, then one past it. The jump puts x 851 at
    // the middle: 851 - 500 = 351.
    bar->autoScrollTimelineToPlayhead(849.0 / 4000 * 20);
    EXPECT_EQ(bar->visibleX(), 0);
    bar->autoScrollTimelineToPlayhead(851.0 / 4000 * 20);
    EXPECT_EQ(bar->visibleX(), 351) << "the playhead in the middle";
    bar->scrollTimelineTo(0);
    bar->centerTimelinePlayhead(5, false); // x 1000: the right edge is inside
    EXPECT_EQ(bar->visibleX(), 0);
    // The same playhead at x 1000, but with the flag set it is centred although it is already
    // visible: 1000 - 500 = 500.
    bar->centerTimelinePlayhead(5, true);
    EXPECT_EQ(bar->visibleX(), 500);
    playing = false;
    bar->scrollTimelineTo(0);
    // 19 s lies at x 3800, far outside the view, so only the stopped playback can keep the scroll
    // at 0.
    bar->autoScrollTimelineToPlayhead(19);
    EXPECT_EQ(bar->visibleX(), 0) << "only while playing";
}

TEST_F(VideoBarTest, TheOverviewToggleSwitchesTheMinimapBetween24And0) {
    auto bar = build();
    EXPECT_EQ(bar->overviewHeight(), 24);
    bar->toggleOverview();
    EXPECT_EQ(bar->overviewHeight(), 0);
    EXPECT_TRUE(bar->minimap->isHidden());
    bar->toggleOverview();
    EXPECT_EQ(bar->overviewHeight(), 24);
    EXPECT_FALSE(bar->minimap->isHidden());
}

TEST_F(VideoBarTest, TheHeaderColumnFollowsTheTimelinesVerticalScroll) {
    auto bar = build();
    bar->setHeaderHeight(2000);
    // The header and the timeline get the same content height, so a scroll value on one side
    // exists on the other. The link is then tried in both directions.
    bar->timeline->setFixedHeight(2000); // rows taller than the view
    bar->fitTimeline();
    bar->timelineScroll->verticalScrollBar()->setValue(120);
    EXPECT_EQ(bar->headerScroll->verticalScrollBar()->value(), 120);
    bar->headerScroll->verticalScrollBar()->setValue(40);
    EXPECT_EQ(bar->timelineScroll->verticalScrollBar()->value(), 40);
}

TEST_F(VideoBarTest, ANarrowBarKeepsEveryControlOfItsRowsInside) {
    // From a wide editor down to less than the room beside the sidebars of the smallest window
    // (about 520). How many steps a width takes depends on the language's titles.
    int previousStep = 0;
    for (int width : {1600, 1100, 760, 640, 560, 480}) {
        container.resize(width, 600);
        // Each width gets a newly built bar, so the step found does not depend on how the previous
        // width was reached.
        auto bar = build();
        QCoreApplication::processEvents();
        for (EditorVideoControlRow *row : {bar->editingRow.data(), bar->transportRow.data()}) {
            EXPECT_EQ(controlsOutside(row), "") << width;
            EXPECT_LE(row->document()->width(), row->width()) << width << ": no scrolling";
        }
        EXPECT_GE(bar->editingRowStep(), previousStep) << width << ": a narrower bar gives more";
        previousStep = bar->editingRowStep();
        // isVisibleTo asks whether the control would show if the bar did, so the answer does not
        // depend on the window itself being on screen.
        for (QWidget *control : std::initializer_list<QWidget *>{
                 bar->cutButton, bar->keyframeButton, bar->snapButton, bar->overviewButton,
                 bar->timelineZoomSlider, bar->mixerButton})
            EXPECT_TRUE(control->isVisibleTo(bar->bar)) << width << ": every tool stays";
    }
    EXPECT_GT(previousStep, 0);
    container.resize(1600, 600);
    EXPECT_EQ(build()->editingRowStep(), 0) << "a wide bar shows everything as built";
}

TEST_F(VideoBarTest, AWideningBarGetsItsTitlesBack) {
    container.resize(420, 600);
    auto bar = build();
    ASSERT_GT(bar->editingRowStep(), 0);
    ASSERT_TRUE(bar->mixerButton->text().isEmpty());
    // The same bar is widened here, not rebuilt, so the steps already taken have to be undone.
    container.resize(1400, 600);
    EXPECT_EQ(bar->editingRowStep(), 0);
    EXPECT_EQ(bar->mixerButton->text(), LE(QString::fromUtf8("ミキサー")));
    EXPECT_EQ(bar->timelineZoomSlider->width(), int(VideoBar::zoomSliderW));
    EXPECT_EQ(controlsOutside(bar->editingRow), "");
}

TEST_F(VideoBarTest, ALongerTrackCountRefitsTheNarrowRow) {
    // Find a width at which the title shows without its spare width, just fitting.
    for (int width = 900; width > 300; width -= 2) {
        container.resize(width, 600);
        auto bar = build();
        bar->setTrackCount(3);
        // Accepts a width only if the row has given up something and has at most 2 pixels to
        // spare. With more room than that, the longer count could fit without any change and the
        // test would prove nothing.
        if (bar->editingRowStep() < 1 || bar->editingRow->fittingWidth() < width - 2)
            continue;
        // Nine digits in place of one need clearly more than the spare 2 pixels.
        bar->setTrackCount(123456789);
        QCoreApplication::processEvents(); // the row lays its controls out again
        EXPECT_EQ(controlsOutside(bar->editingRow), "") << width;
        EXPECT_LE(bar->editingRow->fittingWidth(), bar->editingRow->width())
            << width << ": the row took another step";
        return;
    }
    ADD_FAILURE() << "no width where the row just fits";
}

// The bar on screen; with PICTAVO_GRAB_DIR set it is saved there to be looked at.
TEST_F(VideoBarTest, TheBarIsDrawnAndCanBeGrabbed) {
    container.resize(1100, 600);
    auto bar = build();
    setAxis(20);
    container.show();
    QTest::qWait(50);
    const QImage image = container.grab().toImage();
    EXPECT_FALSE(image.isNull());
    if (const QByteArray dir = qgetenv("PICTAVO_GRAB_DIR"); !dir.isEmpty())
        image.save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("videobar.png")));
}

} // namespace
} // namespace pictavo
