/*
 * Checks the timeline's key table from three sides. Fixed key presses go through commandFor and
 * must give the listed command or none, then each table entry is fed back through the same lookup.
 * Last, the context menus of a VideoTimelineView are read action by action: the key shown must
 * equal menuKeys for that command, and looking that key up must lead back to the command.
 */
#include "video/timeline/TimelineShortcuts.h"
#include "video/playback/TrackTimeline.h"
#include "video/timeline/VideoTimelineView.h"

#include <QMenu>
#include <gtest/gtest.h>
#include <memory>
#include <set>

namespace pictavo::test {
namespace {

using TimelineShortcuts::Command;

// Key presses as Qt reports them, and what each runs.
TEST(TimelineShortcuts, TypedKeysFindTheirCommand) {
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        // nullopt means the press finds no command. Delete is listed with and without
        // KeypadModifier, because the flag only tells where the key sits and must not change the
        // result.
        std::optional<Command> expected;
    } const cases[] = {
        {Qt::Key_B, Qt::ControlModifier, Command::cut},
        {Qt::Key_B, Qt::ShiftModifier | Qt::AltModifier, Command::removeRange},
        // Ctrl+Alt+B shows or hides the inspector; Alt alone is no chord of the table.
        {Qt::Key_B, Qt::ControlModifier | Qt::AltModifier, std::nullopt},
        {Qt::Key_B, Qt::AltModifier, std::nullopt},
        {Qt::Key_Delete, Qt::NoModifier, Command::remove},
        {Qt::Key_Delete, Qt::KeypadModifier, Command::remove},
        {Qt::Key_Backspace, Qt::NoModifier, Command::remove},
        {Qt::Key_Delete, Qt::ShiftModifier, Command::rippleDelete},
        {Qt::Key_Delete, Qt::ShiftModifier | Qt::KeypadModifier, Command::rippleDelete},
        {Qt::Key_I, Qt::ControlModifier, Command::trackSettings},
        {Qt::Key_D, Qt::ControlModifier, Command::duplicate},
        {Qt::Key_C, Qt::ControlModifier, Command::copy},
        {Qt::Key_L, Qt::AltModifier, Command::audioLink},
        {Qt::Key_Z, Qt::ControlModifier, Command::undo},
        {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, Command::redo},
        {Qt::Key_Z, Qt::NoModifier, std::nullopt},
        {Qt::Key_Space, Qt::NoModifier, std::nullopt}, // the transport's, routed apart
        {Qt::Key_A, Qt::NoModifier, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TimelineShortcuts::commandFor(c.key, c.mods), c.expected)
            << QKeySequence(QKeyCombination(c.mods, Qt::Key(c.key))).toString().toStdString();
}

TEST(TimelineShortcuts, NoTwoCommandsShareAKeyAndEachKeyRunsItsOwn) {
    std::set<int> seen;
    for (const TimelineShortcuts::Entry &e : TimelineShortcuts::table()) {
        // An assertion, not an expectation, because keys[0] is read right after it.
        ASSERT_EQ(e.keys.count(), 1) << "one chord per entry";
        // toCombined packs key and modifiers into one int, so Ctrl+Z and Ctrl+Shift+Z count as
        // different; insert reports false in second for a chord already seen.
        EXPECT_TRUE(seen.insert(e.keys[0].toCombined()).second) << e.keys.toString().toStdString();
        EXPECT_EQ(TimelineShortcuts::commandFor(e.keys[0].key(), e.keys[0].keyboardModifiers()),
                  e.command);
    }
}

// Every key a row menu shows is the key the window runs for that item's command.
TEST(TimelineShortcuts, TheRowMenusShowTheTablesKeys) {
    TrackTimeline track;
    // The view is given the track's address, so the track is declared first and is destroyed after
    // the view.
    track.duration = track.trimOut = 10;
    track.removedRanges = {{4, 5}};
    VideoTimelineView view;
    view.setTrack(&track);
    view.resize(1100, 300);
    VideoTimelineView::Row base, ann;
    // The indexes tie rows to the click targets below: -1 marks the base row, and the 0 of the
    // annotation and of the audio clip is the 0 in their targets.
    base.annIndex = -1;
    ann.annIndex = 0;
    ann.tIn = 1;
    ann.tOut = 4;
    view.setRows({base, ann});
    VideoTimelineView::AudioRow clip;
    clip.index = 0;
    clip.start = 2;
    clip.duration = 3;
    view.setAudioRows({clip});
    view.canLinkAudio = [](TimelineClickTarget) { return std::pair{true, false}; };
    using Kind = TimelineClickTarget::Kind;
    int shown = 0;
    std::set<int> menusWithRemoveRange;
    for (const TimelineClickTarget target :
         {TimelineClickTarget{Kind::base}, TimelineClickTarget{Kind::ann, 0},
          TimelineClickTarget{Kind::audio, 0}}) {
        // The test owns each menu, which is deleted at the end of its pass.
        std::unique_ptr<QMenu> menu(view.buildContextMenu(target));
        ASSERT_TRUE(menu);
        for (QAction *a : menu->actions()) {
            // An action without data would read as 0 in toInt and be taken for the command with
            // that number, so separators and submenus are passed over.
            if (a->isSeparator() || a->menu())
                continue;
            const auto command = TimelineMenuCommand(a->data().toInt());
            EXPECT_EQ(a->shortcut(), TimelineShortcuts::menuKeys(command))
                << a->text().toStdString();
            // A command without a key has already been compared with menuKeys; it stops here since
            // shortcut()[0] needs a chord.
            if (a->shortcut().isEmpty())
                continue;
            ++shown;
            EXPECT_EQ(TimelineShortcuts::commandFor(a->shortcut()[0].key(),
                                                    a->shortcut()[0].keyboardModifiers()),
                      TimelineShortcuts::commandOfMenu(command))
                << a->text().toStdString();
            if (command == TimelineMenuCommand::removeRange)
                menusWithRemoveRange.insert(int(target.kind));
        }
    }
    // Keeps the test from passing on menus that show hardly any keys. The count runs over all
    // three menus, so an item found in two of them counts twice.
    EXPECT_GE(shown, 12);
    EXPECT_EQ(menusWithRemoveRange, (std::set<int>{int(Kind::base), int(Kind::ann)}))
        << "the base row and the clip rows offer the range removal";
}

} // namespace
} // namespace pictavo::test
