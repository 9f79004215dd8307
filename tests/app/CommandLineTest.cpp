#include "app/shell/CommandLine.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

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
