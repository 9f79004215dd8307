/*
 * Builds context menus from points on a fixed timeline and checks what they hold and what their
 * actions report. A menu takes two steps: prepareContextMenu turns a point into an optional
 * target, and buildContextMenu turns that target into a QMenu, which the tests own and whose
 * actions they trigger directly. A point that offers no menu, such as one on a key or on the
 * ruler, gives no target. Callbacks record their arguments, so a test can check the values as well
 * as the call.
 */
#include "foundation/Localization.h"
#include "video/model/VideoTransitionType.h"
#include "video/playback/TrackTimeline.h"
#include "video/timeline/VideoTimelineView.h"

#include <QMenu>
#include <gtest/gtest.h>
#include <memory>

namespace pictavo::test {
namespace {

using View = VideoTimelineView;
using Target = View::ClickTarget;

// A 10 s movie with two cuts (1–2 s and 6–7 s), 100 points a second; annotation 3 on 1–4 s
// with a key at 2 s; a standalone audio clip 0.
struct MenuFixture {
    // Declared before the view, which is given its address, so that it is destroyed after the
    // view.
    TrackTimeline track;
    View view;
    MenuFixture() {
        track.duration = track.trimOut = 10;
        track.removedRanges = {{1, 2}, {6, 7}};
        view.setTrack(&track);
        view.resize(1150, 300);
        View::Row base, ann;
        base.annIndex = -1;
        ann.annIndex = 3;
        ann.tIn = 1;
        ann.tOut = 4;
        ann.keys = {2};
        view.setRows({base, ann});
        View::AudioRow clip;
        clip.index = 0;
        clip.start = 2;
        clip.duration = 3;
        view.setAudioRows({clip});
    }
    double mid(int i) const { return view.rowRect(i).y + view.rowRect(i).h / 2; }
};

// Compares the whole text, so callers must pass the title through the same localization as the
// menu. Gives null when no action matches.
QAction *actionTitled(QMenu *menu, const QString &title) {
    for (QAction *a : menu->actions())
        if (a->text() == title)
            return a;
    return nullptr;
}

TEST(VideoTimelineMenu, CutSubmenuChecksTheBadgeAndSetsTheChosenTransition) {
    MenuFixture f;
    f.view.boundaryTransitions[1] = VideoTransitionTypeInfo::badge(VideoTransitionType::fade);
    // At 100 points a second, x 640 is 6.4 s, inside the second cut (6–7 s). That cut has index 1
    // in boundaryTransitions and in onSetTransition, while the title counts from one and shows 2.
    const auto target = f.view.prepareContextMenu({640, f.mid(0)});
    ASSERT_EQ(target, Target{Target::Kind::base});
    std::unique_ptr<QMenu> menu(f.view.buildContextMenu(*target));
    QAction *head = actionTitled(menu.get(), LE(QStringLiteral("境界 %d のトランジション"), 2));
    ASSERT_TRUE(head && head->menu());
    const auto items = head->menu()->actions();
    ASSERT_EQ(items.size(), 13);
    // Covers the unchecked items too: an entry other than the fade's that carried a check would
    // fail here.
    for (QAction *a : items)
        EXPECT_EQ(a->isChecked(),
                  a->text() == LE(VideoTransitionTypeInfo::label(VideoTransitionType::fade)));
    std::vector<std::tuple<int, int, double>> set;
    f.view.onSetTransition = [&](int cut, int type, double len) {
        set.emplace_back(cut, type, len);
    };
    actionTitled(head->menu(), LE(QStringLiteral("ディゾルブ")))->trigger();
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set[0], std::make_tuple(1, int(VideoTransitionType::dissolve), 0.6));
}

TEST(VideoTimelineMenu, KeysRulerAudioAndCommands) {
    MenuFixture f;
    std::vector<int> contexts;
    // Packs both numbers into one: annotation 3 with key index 0 is recorded as 30.
    f.view.onKeyframeContext = [&](int a, int k, QRectF) { contexts.push_back(a * 10 + k); };
    // x 203 is 3 points right of the key at 2 s (x 200), near enough to hit it. The key has its
    // own callback, so no target comes back.
    EXPECT_FALSE(f.view.prepareContextMenu({203, f.mid(1)}));
    EXPECT_EQ(contexts, std::vector<int>{30});
    EXPECT_FALSE(f.view.prepareContextMenu({500, 10})); // the ruler

    const double audioY = f.view.audioRowRect(0).y + 5;
    f.view.canLinkAudio = [](Target) { return std::pair{false, false}; };
    // x 300 is 3 s, inside the clip that runs from 2 to 5 s.
    const auto audio = f.view.prepareContextMenu({300, audioY});
    ASSERT_EQ(audio, (Target{Target::Kind::audio, 0}));
    std::unique_ptr<QMenu> audioMenu(f.view.buildContextMenu(*audio));
    EXPECT_TRUE(audioMenu->actions().last()->isSeparator());

    std::vector<std::tuple<View::MenuCommand, Target, double>> fired;
    f.view.onMenuCommand = [&](View::MenuCommand c, Target t, double time) {
        fired.emplace_back(c, t, time);
    };
    // x 350 is 3.5 s, on the bar but away from its key. The target carries annotation index 3, not
    // row index 1, and the command later receives the 3.5 s of this point.
    const auto ann = f.view.prepareContextMenu({350, f.mid(1)});
    std::unique_ptr<QMenu> menu(f.view.buildContextMenu(*ann));
    actionTitled(menu.get(), LE(QStringLiteral("複製")))->trigger();
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0],
              std::make_tuple(View::MenuCommand::duplicate, Target{Target::Kind::ann, 3}, 3.5));
    EXPECT_FALSE(f.view.buildContextMenu(Target{}));
}

} // namespace
} // namespace pictavo::test
