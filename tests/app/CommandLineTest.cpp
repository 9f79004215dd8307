#include "app/shell/CommandLine.h"
#include "app/shell/CommandLineTable.h"

#include <QRegularExpression>
#include <cctype>
#include <gtest/gtest.h>
#include <map>

using namespace pictavo;
using Kind = CommandLine::Request::Kind;

TEST(CommandLine, OptionsFilesAndTheActionAreToldApart) {
    struct Case {
        QStringList words;
        Kind kind;
        QStringList files;
        QStringList actionWords;
        QString option;
        bool timing = false;
    };
    const Case cases[] = {
        {{}, Kind::run, {}, {}, {}},
        {{"shot.png", "b c.jpg"}, Kind::run, {"shot.png", "b c.jpg"}, {}, {}},
        {{"--help"}, Kind::help, {}, {}, {}},
        {{"-h"}, Kind::help, {}, {}, {}},
        {{"shot.png", "--version"}, Kind::version, {}, {}, {}},
        // An unknown option before the help does not hide the help.
        {{"-platform", "offscreen", "--help"}, Kind::help, {}, {}, {}},
        {{"--action", "CaptureArea"}, Kind::action, {}, {"CaptureArea"}, {}},
        // Everything after the action is the action's, its own options included.
        {{"--action", "AddText", "--text", "--help"},
         Kind::action,
         {},
         {"AddText", "--text", "--help"},
         {}},
        {{"--bogus", "shot.png", "-x"}, Kind::unknownOption, {}, {}, "--bogus"},
        {{"-v"}, Kind::unknownOption, {}, {}, "-v"},
        // After "--" a word is a file whatever it looks like; "-" alone is a file name.
        {{"--", "--help", "-x.png"}, Kind::run, {"--help", "-x.png"}, {}, {}},
        {{"-"}, Kind::run, {"-"}, {}, {}},
        // "--timing" is an option of the run, wherever it stands among the files.
        {{"a.png", "--timing", "b.png"}, Kind::run, {"a.png", "b.png"}, {}, {}, true},
        {{"--timing"}, Kind::run, {}, {}, {}, true},
        {{"--", "--timing"}, Kind::run, {"--timing"}, {}, {}},
        // The desktop hands files and the program's own links over as addresses: they go to
        // the instance as they are (the sign-in's callback reaches the cloud account there).
        {{"file:///tmp/a%20b.png", "pictavo://auth?code=x&state=y"},
         Kind::run,
         {"file:///tmp/a%20b.png", "pictavo://auth?code=x&state=y"},
         {},
         {}},
    };
    for (const Case &c : cases) {
        const CommandLine::Request r = CommandLine::parse(c.words);
        SCOPED_TRACE(c.words.join(' ').toStdString());
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.files, c.files);
        EXPECT_EQ(r.actionWords, c.actionWords);
        EXPECT_EQ(r.option, c.option);
        EXPECT_EQ(r.timing, c.timing);
    }
}

TEST(CommandLine, TextsNameTheProgramItsVersionAndTheOption) {
    EXPECT_TRUE(CommandLine::usage().startsWith("Usage: pictavo [FILE...]\n"));
    EXPECT_TRUE(CommandLine::usage().contains("--action NAME"));
    EXPECT_TRUE(CommandLine::versionLine().contains(QRegularExpression("^Pictavo \\d+\\.\\d+")));
    EXPECT_EQ(CommandLine::unknownOptionMessage("--bogus").section('\n', 0, 0),
              "pictavo: unknown option '--bogus'");
}

// `--action` offers each hot-key action once, under a name that leads back to it; the five
// Shortcuts actions keep theirs (two of them are hot-key actions as well).
TEST(CommandLine, EveryHotKeyActionHasOneActionName) {
    std::map<std::string, int> listed;
    for (const CommandLineTable::Action &a : CommandLineTable::actions())
        ++listed[a.name];
    for (const auto &[name, count] : listed)
        EXPECT_EQ(count, 1) << name;
    for (ShortcutAction action : ShortcutActions::allCases) {
        const std::string name = CommandLineTable::actionName(action);
        SCOPED_TRACE(name);
        EXPECT_TRUE(listed.count(name));
        EXPECT_EQ(CommandLineTable::shortcutNamed(name), action);
        EXPECT_TRUE(std::isupper(static_cast<unsigned char>(name[0])));
    }
    for (const char *name : {"CaptureArea", "CaptureWindow", "OpenLatestCapture", "AddText",
                             "RunControlCommand", "CaptureFullscreen", "ShowHUDMenu"})
        EXPECT_TRUE(listed.count(name)) << name;
    EXPECT_EQ(listed.size(), ShortcutActions::allCases.size() + 3);
    EXPECT_FALSE(CommandLineTable::shortcutNamed("captureArea"));
    EXPECT_FALSE(CommandLineTable::shortcutNamed("AddText"));
}
