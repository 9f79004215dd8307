/*
 * Checks the settings commands: which tab a request names, how global shortcuts are stored and
 * removed, when the image panel opens, and how the radial menu changes state. The tab rule is
 * tested by calling the parser directly; the others send JSON through the fixture's dispatcher and
 * compare the reply with what the fake host recorded. Shortcuts and menu visibility persist in the
 * host between sends, so later steps in those tests build on earlier ones.
 */
#include "control/commands/SettingsCommands.h"
#include "DispatcherFixture.h"

#include <QImage>
#include <QTemporaryDir>
#include <climits>

namespace pictavo::test {
namespace {

using json = nlohmann::json;

TEST(SettingsCommandsTab, OnlyWholeDecimalsSelectATab) {
    // A string is read as a 64-bit integer first and then held to int: the largest 64-bit value
    // gives INT_MAX, while one more cannot be read and gives no tab. The number 1e300 has no such
    // limit and gives INT_MAX.
    const struct {
        json tab;
        std::optional<int> expected;
    } cases[] = {
        {2, 2},
        {"2", 2},
        {"+2", 2},
        {2.9, 2},
        {-2.9, -2},
        {"-3", -3},
        {"007", 7},
        {" 2", std::nullopt},
        {"2 ", std::nullopt},
        {"2a", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"", std::nullopt},
        {"+-2", std::nullopt},
        {"2.0", std::nullopt},
        {true, std::nullopt},
        {nullptr, std::nullopt},
        {json::array({2}), std::nullopt},
        {"9223372036854775807", INT_MAX},
        {"9223372036854775808", std::nullopt}, // past 64 bits
        {"-9223372036854775808", INT_MIN},
        {1e300, INT_MAX},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SettingsCommands::requestedTab({{"tab", c.tab}}), c.expected) << c.tab.dump();
    // An absent tab gives the same result as an unusable one.
    EXPECT_EQ(SettingsCommands::requestedTab(json::object()), std::nullopt);
}

class SettingsCommandsTest : public DispatcherFixture {
protected:
    // These commands need no annotations, so the fixture is asked for none.
    SettingsCommandsTest() : DispatcherFixture(0) {}
};

// A shortcut is stored for a known action, removed without a key code, and read back with its
// display text and the registration count; an unknown action changes nothing.
TEST_F(SettingsCommandsTest, ShortcutsAreSetRemovedAndDumped) {
    EXPECT_EQ(send({{"cmd", "shortcutDump"}}),
              (json{{"ok", true}, {"assigned", json::object()}, {"registered", 0}}));
    const json badAction{{"ok", false}, {"error", "bad action"}};
    // Action names are case-sensitive, so "CaptureArea" is unknown. A key code is sent each time,
    // so the refusal can only come from the action.
    for (const json &action : {json("CaptureArea"), json(""), json(3), json(nullptr)})
        EXPECT_EQ(send({{"cmd", "setShortcut"}, {"action", action}, {"keyCode", 0}}), badAction)
            << action.dump();
    EXPECT_EQ(send({{"cmd", "setShortcut"}, {"keyCode", 0}}), badAction);

    // 65536 + 21 is 0x10015, whose low 16 bits are 0x15, or 21. The modifiers are wider than 16
    // bits and are kept whole as 0x120000.
    EXPECT_EQ(send({{"cmd", "setShortcut"},
                    {"action", "captureArea"},
                    {"keyCode", 65536 + 21},
                    {"modifiers", 0x100000 | 0x20000}}),
              (json{{"ok", true}}));
    // Stops here if the entry is absent, since at() would throw.
    ASSERT_EQ(host.shortcuts.assigned.count("captureArea"), 1u);
    const KeyCombo stored = host.shortcuts.assigned.at("captureArea");
    EXPECT_EQ(stored.keyCode, 21); // taken as 16 bits
    EXPECT_EQ(stored.modifiers, std::uint64_t(0x120000));
    // Negative modifiers become 0; converted to unsigned as they are, -4 would turn into a huge
    // mask.
    send({{"cmd", "setShortcut"}, {"action", "showHUDMenu"}, {"keyCode", 3}, {"modifiers", -4}});
    EXPECT_EQ(host.shortcuts.assigned.at("showHUDMenu").modifiers, 0u);
    json dump = send({{"cmd", "shortcutDump"}});
    EXPECT_EQ(dump["registered"], 2);
    EXPECT_EQ(dump["assigned"]["captureArea"], stored.display().toStdString());
    // Without a key code (or with one of the wrong kind) the shortcut goes.
    EXPECT_EQ(send({{"cmd", "setShortcut"}, {"action", "captureArea"}, {"keyCode", "21"}}),
              (json{{"ok", true}}));
    dump = send({{"cmd", "shortcutDump"}});
    EXPECT_EQ(dump["registered"], 1);
    EXPECT_FALSE(dump["assigned"].contains("captureArea"));
}

TEST_F(SettingsCommandsTest, PanelNeedsALoadablePath) {
    QTemporaryDir dir;
    const QString file = dir.filePath("shot.png");
    // The pixels are never set, since only the file's being loadable matters. The directory and
    // the file go when the test ends.
    ASSERT_TRUE(QImage(8, 8, QImage::Format_RGB32).save(file));
    const json badPath{{"ok", false}, {"error", "bad path"}};
    // An absent path, one of the wrong type and one with no file behind it all give the same
    // error.
    EXPECT_EQ(send({{"cmd", "showPanel"}}), badPath);
    EXPECT_EQ(send({{"cmd", "showPanel"}, {"path", 7}}), badPath);
    EXPECT_EQ(send({{"cmd", "showPanel"}, {"path", dir.filePath("none.png").toStdString()}}),
              badPath);
    EXPECT_EQ(send({{"cmd", "showPanel"}, {"path", file.toStdString()}}), (json{{"ok", true}}));
    // Exactly one entry, so the three refused requests opened no panel.
    EXPECT_EQ(host.panels, (std::vector<std::string>{file.toStdString()}));
}

// The menu shows, hides and toggles; a snapshot path comes back only when one was started.
TEST_F(SettingsCommandsTest, RadialMenuModes) {
    // Each step starts from the visibility the one before left. With no mode, or a mode that is
    // not a string, the menu toggles: the second step shows it and the fourth hides it. A shot
    // that is not a string is ignored, and hiding the menu starts no snapshot even when a path is
    // given.
    const struct {
        json request;
        json reply;
    } steps[] = {
        {{{"cmd", "shakeMenu"}, {"mode", "hide"}}, {{"ok", true}, {"visible", false}}},
        {{{"cmd", "shakeMenu"}, {"shot", "/tmp/m.png"}},
         {{"ok", true}, {"visible", true}, {"shot", "/tmp/m.png"}}},
        {{{"cmd", "shakeMenu"}, {"mode", "show"}, {"shot", 5}}, {{"ok", true}, {"visible", true}}},
        {{{"cmd", "shakeMenu"}, {"mode", 1}}, {{"ok", true}, {"visible", false}}},
        {{{"cmd", "shakeMenu"}, {"mode", "hide"}, {"shot", "/tmp/m.png"}},
         {{"ok", true}, {"visible", false}}},
    };
    for (const auto &step : steps)
        EXPECT_EQ(send(step.request), step.reply) << step.request.dump();
}

} // namespace
} // namespace pictavo::test
