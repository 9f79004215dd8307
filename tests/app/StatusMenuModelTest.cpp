/*
 * Drives the logic behind the tray icon and its menu by direct calls, with no tray, menu or window
 * on the screen. The click test feeds clicks to a state object and then fires its timer by hand,
 * so the double-click wait takes no real time. The menu tests compare the entries, key texts,
 * thumbnail sizes and clock text with tables of cases. The icon tests measure the paths and read
 * single pixels of the drawn images.
 */
#include "app/status/StatusMenuModel.h"
#include "app/status/MenuBarIcon.h"
#include "app/status/StatusClick.h"
#include "platform/KeyNames.h"

#include <gtest/gtest.h>

namespace pictavo {
namespace {

using Kind = StatusClick::Kind;
using Action = StatusClick::Action;

// The click sequences the tray reports, and what each click does; a timer firing after them
// opens the menu only while a single click is pending.
TEST(StatusClickTest, SingleWaitsDoubleShowsTheEditorRightOpensAtOnce) {
    // `last` is the answer to the final click alone; the answers to earlier clicks in a sequence
    // are not compared. `menuWhenTimerFires` is what the first firing of the timer after the
    // sequence must return.
    struct Case {
        const char *name;
        std::vector<Kind> clicks;
        Action last;
        bool menuWhenTimerFires;
    };
    const Case cases[] = {
        {"single", {Kind::trigger}, Action::armMenuTimer, true},
        {"double", {Kind::trigger, Kind::doubleClick}, Action::showLastEditor, false},
        {"right", {Kind::context}, Action::openMenuNow, false},
        {"single then right", {Kind::trigger, Kind::context}, Action::openMenuNow, false},
        {"middle", {Kind::middle}, Action::none, false},
        {"double then single",
         {Kind::trigger, Kind::doubleClick, Kind::trigger},
         Action::armMenuTimer,
         true},
    };
    for (const Case &c : cases) {
        // A pending click is remembered between calls, so each case starts with a fresh object; a
        // shared one would carry a click over into the next case.
        StatusClick click;
        Action last = Action::none;
        for (Kind k : c.clicks)
            last = click.clicked(k);
        EXPECT_EQ(last, c.last) << c.name;
        EXPECT_EQ(click.timerFired(), c.menuWhenTimerFires) << c.name;
        // The first firing uses up the pending click. For "single" the two calls give true and
        // then false; for the cases with nothing pending both give false.
        EXPECT_FALSE(click.timerFired()) << c.name << ": the menu opens once";
    }
}

TEST(StatusMenuModelTest, TwentyItemsInTheirGroupsWithSevenCaptureItems) {
    int items = 0, captures = 0, separators = 0;
    for (const auto &e : StatusMenuModel::entries()) {
        e.separator ? ++separators : ++items;
        // The flag adds 0 or 1, and separators are counted here too, so one marked as a capture
        // item would push the sum past 7.
        captures += e.captureItem;
    }
    EXPECT_EQ(items, 20);
    EXPECT_EQ(captures, 7);
    EXPECT_EQ(separators, 7);
    EXPECT_STREQ(StatusMenuModel::entries().front().titleKey, "menu.openEditor");
    EXPECT_STREQ(StatusMenuModel::entries().back().titleKey, "menu.quit");
}

TEST(StatusMenuModelTest, ShortcutTextIsTheChordThatFires) {
    // Key code 0 is a real key, A, so it cannot stand for "no shortcut"; an empty optional does
    // that, and its text is empty.
    constexpr std::uint16_t keyA = 0, keyF5 = 96, keySpace = 49;
    struct Case {
        std::optional<KeyCombo> combo;
        const char *text;
    };
    const Case cases[] = {
        // The stored command is grabbed as Ctrl, the stored control as Super.
        {KeyCombo{keyA, KeyCombo::commandFlag | KeyCombo::shiftFlag}, "Ctrl+Shift+A"},
        {KeyCombo{keyA, KeyCombo::controlFlag | KeyCombo::shiftFlag}, "Super+Shift+A"},
        {KeyCombo{keyA, KeyCombo::controlFlag | KeyCombo::commandFlag}, "Super+Ctrl+A"},
        {KeyCombo{keyA, KeyCombo::optionFlag}, "Alt+A"},
        // Named keys show their names: Print alone is the usual capture key on Linux.
        {KeyCombo{keyF5, KeyCombo::controlFlag | KeyCombo::optionFlag}, "Super+Alt+F5"},
        {KeyCombo{keySpace, KeyCombo::controlFlag}, "Super+Space"},
        {KeyCombo{KeyNames::printKey, 0}, "Print"},
        {std::nullopt, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StatusMenuModel::shortcutText(c.combo).toStdString(), c.text);
}

TEST(StatusMenuModelTest, QuitAndSettingsAnswerTheirOwnKeys) {
    using C = StatusMenuModel::Command;
    // The modifiers must match exactly: key 12 with command quits, but adding shift to the same
    // chord gives no command.
    const struct {
        KeyCombo pressed;
        std::optional<C> command;
    } cases[] = {
        {{12, KeyCombo::commandFlag}, C::quit},                            // Ctrl+Q
        {{43, KeyCombo::commandFlag}, C::settings},                        // Ctrl+,
        {{12, 0}, std::nullopt},                                           // Q alone
        {{12, KeyCombo::controlFlag}, std::nullopt},                       // Super+Q
        {{12, KeyCombo::commandFlag | KeyCombo::shiftFlag}, std::nullopt}, // Ctrl+Shift+Q
    };
    for (const auto &c : cases)
        EXPECT_EQ(StatusMenuModel::commandForKeys(c.pressed), c.command)
            << c.pressed.display().toStdString();
    for (const auto &e : StatusMenuModel::entries())
        if (!e.separator && e.command == C::quit) {
            // Stops the test before the next line dereferences keys that are not set.
            ASSERT_TRUE(e.fixedKeys);
            EXPECT_EQ(e.fixedKeys->display(), QStringLiteral("Ctrl+Q"));
        }
}

TEST(StatusMenuModelTest, ThumbnailsAre32HighAndBetween20And56Wide) {
    struct Case {
        QSize pixels, points;
    };
    // The width follows from the fixed height of 32 and is then clamped. 1600 x 1000 gives 51.2,
    // so 51; 4000 x 1000 would give 128 and is cut to 56; 500 x 2000 would give 8 and is raised to
    // 20.
    const Case cases[] = {
        {{4000, 1000}, {56, 32}}, {{500, 2000}, {20, 32}}, {{64, 64}, {32, 32}},
        {{1600, 1000}, {51, 32}}, {{30, 1}, {56, 32}},     {{1, 1}, {32, 32}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StatusMenuModel::thumbnailSize(c.pixels), c.points) << c.pixels.width();
}

TEST(StatusMenuModelTest, RecordingClockIsMinutesAndTwoDigitSeconds) {
    // The leading space is part of the text. Minutes do not roll over into hours: 4503 seconds are
    // 75 * 60 + 3, shown as 75:03. A negative time counts as zero.
    const std::pair<long long, const char *> cases[] = {
        {0, " 0:00"}, {7, " 0:07"}, {65, " 1:05"}, {4503, " 75:03"}, {-3, " 0:00"}};
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(StatusMenuModel::recordingClock(seconds).toStdString(), text);
}

TEST(MenuBarIconTest, CornerArcsMeetTheStraightEdges) {
    QPainterPath p;
    p.moveTo(10, 0);
    // The path arrives from (10, 0), turns at the corner (20, 0) and heads for (20, 10). At a
    // right angle the arc touches each leg one radius from the corner, so with radius 4 it runs
    // from (16, 0) to (20, 4).
    MenuBarIcon::addTangentArc(p, {20, 0}, {20, 10}, 4);
    // The arc ends on the second leg, `radius` below the corner, and bulges no further out.
    EXPECT_NEAR(p.currentPosition().x(), 20, 1e-9);
    EXPECT_NEAR(p.currentPosition().y(), 4, 1e-9);
    EXPECT_LE(p.boundingRect().right(), 20 + 1e-9);
    const QRectF body = MenuBarIcon::bodyPath().boundingRect();
    EXPECT_NEAR(body.left(), 2, 1e-6);
    EXPECT_NEAR(body.right(), 18, 1e-6);
    EXPECT_NEAR(body.top(), 3, 1e-6);
    EXPECT_NEAR(body.bottom(), 16.5, 1e-6);
}

TEST(MenuBarIconTest, BadgeHoleIsTransparentAndTheHeartbeatRests) {
    const QImage plain = MenuBarIcon::image(2, Qt::black, false);
    const QImage badged = MenuBarIcon::image(2, Qt::black, true);
    const QImage dotted = MenuBarIcon::image(2, Qt::black, true, true);
    // The hole's centre, (13u, 3.1u) with u = 18/16, at 2 pixels a point.
    const QPoint hole(int(13 * 1.125 * 2), int(3.1 * 1.125 * 2));
    // The products 29.25 and 6.975 are cut to pixel (29, 6). The badge alone leaves it fully
    // transparent, while the dot fills the same place with red.
    EXPECT_EQ(qAlpha(badged.pixel(hole)), 0);
    EXPECT_GT(qAlpha(dotted.pixel(hole)), 200);
    EXPECT_EQ(qRed(dotted.pixel(hole)), 255);
    // The viewfinder's top edge, outside the hole, is drawn in all of them.
    EXPECT_GT(qAlpha(plain.pixel(int(9 * 0.9 * 2), int(3 * 0.9 * 2))), 100);
    EXPECT_GT(qAlpha(badged.pixel(int(9 * 0.9 * 2), int(3 * 0.9 * 2))), 100);
    EXPECT_DOUBLE_EQ(MenuBarIcon::heartbeatScale(0), 1.0);
    EXPECT_NEAR(MenuBarIcon::heartbeatScale(0.12 * 1.6), 0.74, 1e-9);
    // One whole beat of 1.6 is added to the phase 0.42, so this also proves that the scale repeats
    // from beat to beat.
    EXPECT_NEAR(MenuBarIcon::heartbeatScale(0.42 * 1.6 + 1.6), 0.82, 1e-9);
    // 1.5 lies at about 0.94 of the beat, in the rest before the next one, where the scale is back
    // at exactly 1.
    EXPECT_DOUBLE_EQ(MenuBarIcon::heartbeatScale(1.5), 1.0);
}

} // namespace
} // namespace pictavo
