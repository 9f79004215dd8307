/*
 * Sends real pointer and key events through xdotool to timeline widgets on an X server, then
 * checks what their callbacks recorded and saves pictures. The interaction tests share one path:
 * hook a callback that appends to a local list, show the window, turn widget points into screen
 * points, run xdotool, settle, assert. That order matters, because screen points hold once the
 * window is placed, and events arrive while the event loop runs. The last test is mainly a gallery
 * of styled rows, meters and buttons.
 */
#include "TimelineTestSupport.h"
#include "XdotoolDrag.h"
#include "kit/icons/KitIcons.h"
#include "video/timeline/MixerChannelView.h"
#include "video/timeline/TLHoverButton.h"
#include "video/timeline/TLSliderCell.h"
#include "video/timeline/TLTheme.h"
#include "video/timeline/TrackHeaderColumn.h"
#include "video/timeline/VUMeterView.h"
#include "video/timeline/VideoMinimapView.h"
#include "video/timeline/VideoSplitHandle.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QSlider>
#include <numeric>

namespace pictavo::test {
namespace {

using Rows = std::vector<TrackHeaderRow>;

// On the real X server: typed renames, minimap and split-handle drags by xdotool, and a grab of
// every view for a look.
class TimelineChromeX : public ::testing::Test {
protected:
    void SetUp() override {
        if (!onRealXServer())
            GTEST_SKIP() << "needs the xcb platform and xdotool";
    }
    // Callers map widget points to the screen right after this, so the window must be in place by
    // then. ASSERT_TRUE needs the function to return void.
    static void showAt(QWidget *w, QPoint at) {
        w->move(at);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        w->activateWindow();
        // Runs the event loop while the move and the activation take effect; typed keys go to the
        // window that has the focus.
        QTest::qWait(300);
    }
    // Returns arguments without running them, so a caller can append a click and have both happen
    // in one xdotool run.
    static QStringList moveTo(QPoint global) {
        return {"mousemove", QString::number(global.x()), QString::number(global.y())};
    }
    static void settle() {
        QTest::qWait(300);
        QApplication::processEvents();
    }
    // The picture is for looking at: the check is that it could be written, not that it matches a
    // stored image.
    void save(QWidget *w, const QString &name) {
        EXPECT_TRUE(w->grab().save(timelineGalleryDir() + "/" + name));
    }
};

TEST_F(TimelineChromeX, RenameByDoubleClickAndTypingOnTheRealServer) {
    TrackHeaderColumn column;
    column.resize(220, 220);
    auto movie = headerRow(false, -1, "Movie");
    auto ann = headerRow(false, 3, "Arrow");
    auto text = headerRow(false, 5, "Caption");
    column.setRows(Rows{movie, ann, text});
    QStringList renames;
    int selects = 0;
    column.onSelectRow = [&](bool, int) { ++selects; };
    column.onRename = [&](bool a, int i, const QString &t) {
        // The flag prints as 0 or 1, so renaming the row built with false and 3 to X is recorded
        // as "0 3 [X]". The 3 is the row's own index, not its position in the list.
        renames << QString("%1 %2 [%3]").arg(a).arg(i).arg(t);
    };
    showAt(&column, QPoint(60, 60));
    // Reads the current layout on each call, so after setRows the same position points at
    // whichever row now stands there.
    auto rowPoint = [&](int i) {
        const double y = column.layout().rowY()[i] + column.rows()[i].rowH / 2;
        return column.mapToGlobal(QPoint(80, int(y)));
    };
    auto openOn = [&](int i) {
        ASSERT_TRUE(xdotool(moveTo(rowPoint(i)) + QStringList{"sleep", "0.2", "click", "--repeat",
                                                              "2", "--delay", "80", "1"}));
        settle();
        ASSERT_NE(column.renameField(), nullptr);
    };

    openOn(1);
    EXPECT_EQ(selects, 2); // each press of the double-click selects once
    ASSERT_TRUE(xdotool({"key", "ctrl+a", "type", "--delay", "30", "Pointer one"}));
    settle();
    save(&column, "timeline-header-rename.png");
    ASSERT_TRUE(xdotool({"key", "Return"}));
    settle();
    EXPECT_EQ(renames, QStringList{"0 3 [Pointer one]"});
    EXPECT_EQ(column.renameField(), nullptr);

    // Emptied: the empty name is reported as typed.
    openOn(1);
    ASSERT_TRUE(xdotool({"key", "ctrl+a", "BackSpace", "Return"}));
    settle();
    EXPECT_EQ(renames.value(1), "0 3 []");

    // The rows are reordered while the field is open: the row it was opened on is renamed.
    openOn(1);
    column.setRows(Rows{movie, text, ann});
    // No ctrl+a this time: getting exactly X back means that the letter replaced the old name and
    // that the reorder did not disturb the open field.
    ASSERT_TRUE(xdotool({"type", "--delay", "30", "X"}));
    ASSERT_TRUE(xdotool({"key", "Return"}));
    settle();
    EXPECT_EQ(renames.value(2), "0 3 [X]");

    // With the row gone: no callback, and the field goes.
    openOn(2);
    // Position 2 has been the Arrow row since the reorder, and this list leaves it out.
    column.setRows(Rows{movie, text});
    ASSERT_TRUE(xdotool({"key", "Return"}));
    settle();
    EXPECT_EQ(renames.size(), 3);
    EXPECT_EQ(column.renameField(), nullptr);
    EXPECT_TRUE(column.findChildren<QLineEdit *>().isEmpty());
}

TEST_F(TimelineChromeX, MinimapDragsSeekClampedOnTheRealServer) {
    VideoMinimapView map;
    map.resize(300, 40);
    map.setDuration(45);
    map.setViewport({0.25, 0.3});
    std::vector<double> seeks;
    map.onSeek = [&](double t) {
        seeks.push_back(t);
        map.setPlayhead(t);
    };
    showAt(&map, QPoint(400, 80));
    const QPoint mid = map.mapToGlobal(QPoint(150, 20));
    ASSERT_TRUE(xdotool(xdotoolDragArgs(mid, mid - QPoint(250, 0), 6, "0.2")));
    settle();
    ASSERT_GE(seeks.size(), 2u);
    // 45 s over 300 points is 0.15 s a point, so the press at x 150 seeks to 22.5. The drag ends
    // at x -100, which clamps to 0.
    EXPECT_DOUBLE_EQ(seeks.front(), 22.5);
    EXPECT_DOUBLE_EQ(seeks.back(), 0);
    EXPECT_EQ(map.playheadMarker()->x(), -1);
    // Emptied so that the last value can't be left over from the first drag. The second drag ends
    // at x 400, beyond the right edge.
    seeks.clear();
    ASSERT_TRUE(xdotool(xdotoolDragArgs(mid, mid + QPoint(250, 0), 6, "0.2")));
    settle();
    ASSERT_FALSE(seeks.empty());
    EXPECT_DOUBLE_EQ(seeks.back(), 45);
    map.setPlayhead(30);
    save(&map, "timeline-minimap.png");
}

TEST_F(TimelineChromeX, SplitHandleDragsSumToThePointersTravelOnTheRealServer) {
    QWidget window;
    window.resize(300, 300);
    auto *handle = new VideoSplitHandle(&window);
    handle->setGeometry(0, 150, 300, 6);
    std::vector<double> steps;
    // The callback records and leaves the handle where it is, so start stays a valid grab point
    // for the second drag.
    handle->onDrag = [&](double dy) { steps.push_back(dy); };
    showAt(&window, QPoint(100, 100));
    const QPoint start = handle->mapToGlobal(QPoint(150, 3));
    ASSERT_TRUE(xdotool(xdotoolDragArgs(start, start - QPoint(0, 80), 8, "0.2")));
    settle();
    ASSERT_FALSE(steps.empty());
    // Upward travel counts as positive. The sum is compared, not the number of steps, since
    // pointer motion may arrive in more or fewer events.
    EXPECT_DOUBLE_EQ(std::accumulate(steps.begin(), steps.end(), 0.0), 80);
    EXPECT_TRUE(std::all_of(steps.begin(), steps.end(), [](double dy) { return dy >= 0; }));
    steps.clear();
    ASSERT_TRUE(xdotool(xdotoolDragArgs(start, start + QPoint(0, 50), 5, "0.2")));
    settle();
    EXPECT_DOUBLE_EQ(std::accumulate(steps.begin(), steps.end(), 0.0), -50);
    // No remembered position may outlast the release, or the next drag could be measured from it.
    EXPECT_FALSE(handle->lastWindowY());
}

// Every view of the timeline chrome on the real server, grabbed for a look beside its design.
TEST_F(TimelineChromeX, ViewsGrabbedOnTheRealServer) {
    QScrollArea area;
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setFrameShape(QFrame::NoFrame);
    area.resize(220, 330);
    auto *column = new TrackHeaderColumn;
    auto base = headerRow(false, -1, "Screen recording 2026-12-16 at 10.42.07", 44);
    base.detail = "1:25.40";
    base.muted = true;
    auto ann = headerRow(false, 2, "Arrow", 30);
    ann.selected = true;
    ann.locked = true;
    auto sound = headerRow(true, -1002, "Arrow sound", 24, true);
    auto sound2 = headerRow(true, -1002, "Arrow sound (right channel)", 24, true);
    sound2.muted = true;
    auto text = headerRow(false, 4, "A caption with a rather long name", 44);
    text.kind = 2;
    text.hidden = true;
    text.detail = "0:12.00";
    auto other = headerRow(false, 5, "Blur", 30);
    other.kind = 3;
    auto music = headerRow(true, 0, "Background music", 30);
    music.solo = true;
    column->setRows(Rows{base, ann, sound, sound2, text, other, music});
    // The scroll area keeps its widget's own size by default, so the column gets its full height
    // here, before it is handed over. setWidget then makes the area its owner.
    column->resize(220, column->sizeHint().height());
    area.setWidget(column);
    showAt(&area, QPoint(40, 40));
    save(&area, "timeline-header-column.png");

    QWidget mixer;
    mixer.setAutoFillBackground(true);
    QPalette pal = mixer.palette();
    pal.setColor(QPalette::Window, QColor(29, 29, 31));
    mixer.setPalette(pal);
    auto *row = new QHBoxLayout(&mixer);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *master = new MixerChannelView(-1, "マスター", 1.0, false, false, true, true);
    auto *movie = new MixerChannelView(-2, "Screen recording", 0.8, false, false, false, false);
    auto *muted = new MixerChannelView(0, "Background music", 1.6, true, false, false, false);
    for (auto *strip : {master, movie, muted})
        row->addWidget(strip);
    mixer.resize(220, 190);
    // Each peak is set above its level so that the two can be told apart; the muted strip's meters
    // are left untouched.
    master->meterL()->setLevel(0.92);
    master->meterL()->setPeakHold(0.97);
    master->meterR()->setLevel(0.7);
    master->meterR()->setPeakHold(0.8);
    movie->meterL()->setLevel(0.45);
    movie->meterL()->setPeakHold(0.6);
    movie->meterR()->setLevel(0.4);
    movie->meterR()->setPeakHold(0.5);
    showAt(&mixer, QPoint(300, 40));
    save(&mixer, "timeline-mixer.png");

    // A tool bar: plain, permanently highlighted and disabled hover buttons and a thin slider.
    QWidget bar;
    bar.setAutoFillBackground(true);
    pal.setColor(QPalette::Window, TLTheme::toolbarBg());
    bar.setPalette(pal);
    auto *tools = new QHBoxLayout(&bar);
    tools->setContentsMargins(8, 4, 8, 4);
    std::vector<TLHoverButton *> buttons;
    // The order matters: below, buttons[1] gets the permanent background, buttons[3] is disabled
    // and buttons[0] is hovered at (14, 12), the centre of its 28 by 24 size.
    for (const char *symbol : {"film", "waveform", "eye", "lock"}) {
        auto *b = new TLHoverButton;
        b->setIcon(KitIcons::icon(symbol, 14, TLTheme::textSecondary()));
        b->setIconSize(QSize(14, 14));
        b->setFixedSize(28, 24);
        tools->addWidget(b);
        buttons.push_back(b);
    }
    buttons[1]->setPersistentBg(TLTheme::withAlpha(TLTheme::brand(), 0.3));
    buttons[3]->setEnabled(false);
    auto *slider = new QSlider(Qt::Horizontal);
    TLSliderLook::install(slider, new TLSliderCell);
    slider->setRange(0, 100);
    slider->setValue(35);
    slider->setFixedWidth(120);
    tools->addWidget(slider);
    bar.resize(300, 32);
    // Placed clear of the two windows that are still open (the first is 330 high from y 40), so
    // that the pointer reaches the button and not another window.
    showAt(&bar, QPoint(40, 420));
    // Hovering the first button lights it.
    ASSERT_TRUE(xdotool(moveTo(buttons[0]->mapToGlobal(QPoint(14, 12)))));
    settle();
    EXPECT_TRUE(buttons[0]->hovering());
    save(&bar, "timeline-toolbar.png");
}

} // namespace
} // namespace pictavo::test
