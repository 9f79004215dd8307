/*
 * Checks the shell's start-up and failure decisions through their plain inputs and outputs,
 * without opening a window. The first test feeds a table of flags to a pure function, and the
 * hand-off tests follow command-line arguments into addresses and those addresses into hooks that
 * record their calls. The last two pin the text of an exception record, then let a child process
 * die of an uncaught exception and read the log it left.
 */
#include "app/shell/ApplicationInterface.h"
#include "app/shell/ExceptionLog.h"
#include "app/shell/ShellActions.h"

#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>

namespace pictavo {
namespace {

TEST(OpenEditorDecisionTest, FrontEditorElseNewestCaptureElseBlankCanvas) {
    struct Case {
        bool open, newest, video, loads;
        OpenEditorChoice expected;
    };
    // The rows fix the precedence: an open editor wins even over a newest capture that loads, and
    // a video is presented although its loads flag is false, so that flag matters for images
    // alone.
    const Case cases[] = {
        {true, true, false, true, OpenEditorChoice::showFrontEditor},
        {true, false, false, false, OpenEditorChoice::showFrontEditor},
        {false, false, false, false, OpenEditorChoice::newBlankCanvas},
        {false, true, true, false, OpenEditorChoice::presentVideo},
        {false, true, false, true, OpenEditorChoice::presentImage},
        // A newest capture that no longer reads gives a blank canvas, not nothing.
        {false, true, false, false, OpenEditorChoice::newBlankCanvas},
    };
    for (const Case &c : cases)
        EXPECT_EQ(decideOpenEditor(c.open, c.newest, c.video, c.loads), c.expected)
            << c.open << c.newest << c.video << c.loads;
}

TEST(InstanceHandoffTest, ArgumentsBecomeAbsoluteFileAddressesInOrder) {
    // Six arguments become five addresses: the empty one is dropped, and "../x/b c.png" against
    // /home/u/pics resolves to /home/u/x/b c.png.
    const auto addresses =
        InstanceHandoff::addressesOf({"a.png", "", "../x/b c.png", "/abs/c.png",
                                      "https://example.com/d.png", "pictavo://AUTH?code=1"},
                                     "/home/u/pics");
    std::vector<std::string> got;
    // File addresses are turned back into paths, so the comparison does not depend on how the
    // space is encoded. Other addresses are compared as raw text, because QUrl lower-cases a host
    // and would hide a change to AUTH.
    for (const QString &a : addresses) {
        const QUrl u(a);
        got.push_back(u.isLocalFile() ? u.toLocalFile().toStdString() : a.toStdString());
    }
    // An address passes as it was typed: the sign-in callback's host is compared as sent.
    EXPECT_EQ(got,
              (std::vector<std::string>{"/home/u/pics/a.png", "/home/u/x/b c.png", "/abs/c.png",
                                        "https://example.com/d.png", "pictavo://AUTH?code=1"}));
}

// Files open in order; an address nobody takes is dropped; an empty list is a bare start.
TEST(InstanceHandoffTest, OpenSendsFilesToTheOpenerAndDropsRefusedAddresses) {
    // All three hooks write to one list, so the comparison also checks their order relative to
    // each other.
    std::vector<std::string> events;
    ApplicationInterface app(ApplicationInterface::Hooks{
        .activate = [&] { events.push_back("activate"); },
        .openFile = [&](const QString &f) { events.push_back("file " + f.toStdString()); },
        .openURL =
            [&](const QString &address) {
                events.push_back("url " + address.toStdString());
                // False refuses the address; /b.png must still open after it.
                return false;
            },
    });
    app.open({QUrl::fromLocalFile("/a.png").toString(), "pictavo://cb",
              QUrl::fromLocalFile("/b.png").toString()});
    app.open({});
    EXPECT_EQ(events, (std::vector<std::string>{"file /a.png", "url pictavo://cb", "file /b.png",
                                                "activate"}));
}

TEST(ExceptionLogTest, RecordNamesTypeTextAndStack) {
    EXPECT_EQ(ExceptionLog::text("std::runtime_error", "disk full", {"#0 a", "#1 b"}),
              "[Pictavo] Uncaught exception: std::runtime_error \u2014 disk full\n#0 a\n#1 b\n");
    // With no frames the stack part is empty but its closing newline stays, hence two newlines;
    // the space after the dash stays too.
    EXPECT_EQ(ExceptionLog::text("int", "", {}), "[Pictavo] Uncaught exception: int \u2014 \n\n");
}

// An exception nobody catches leaves its record in the log file before the process ends.
TEST(ExceptionLogDeathTest, AnUncaughtExceptionIsLoggedBeforeTheProcessEnds) {
    QTemporaryDir state;
    ASSERT_TRUE(state.isValid());
    ::setenv("XDG_STATE_HOME", state.path().toLocal8Bit().constData(), 1);
    // The path is asked for after XDG_STATE_HOME is set, so the log lands in the temporary folder.
    const auto file = ExceptionLog::file();
    EXPECT_EQ(file.string(), state.path().toStdString() + "/Pictavo/Logs/Pictavo-exception.log");
    // The statement runs in a child process, so the terminate handler is not left installed in the
    // test program. The pattern is matched against the child's stderr, so the record must appear
    // there as well as in the file.
    EXPECT_DEATH(
        {
            ExceptionLog::installTerminateHandler();
            std::function<void()> hook = [] { throw std::invalid_argument("bad hook value"); };
            // Nothing above the hook catches: the exception reaches std::terminate.
            [&hook]() noexcept { hook(); }();
        },
        "Uncaught exception: std::invalid_argument");
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    const std::string logged = text.str();
    ::unsetenv("XDG_STATE_HOME");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test; a
    // missing log reads as empty text and fails it.
    EXPECT_EQ(logged.rfind(
                  "[Pictavo] Uncaught exception: std::invalid_argument \u2014 bad hook value\n", 0),
              0u)
        << logged;
    // The heading with no frame or one frame gives two newlines, so more than two means at least
    // two stack lines.
    EXPECT_GT(std::count(logged.begin(), logged.end(), '\n'), 2);
}

} // namespace
} // namespace pictavo
