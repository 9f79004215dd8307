/*
 * Checks the session commands in two ways: by calling the timeline and manifest builders directly,
 * and by sending JSON lines through a real Dispatcher over a fake host. The direct tests compare
 * whole replies with scripted ones. The dispatcher tests build a host, a CommandLog and a
 * SessionCommandDates first, since the Dispatcher is constructed from all three. Replies are then
 * compared with the state left in the host, the dates or the log, so the order of the sends
 * matters within a test.
 */
#include "control/commands/SessionCommands.h"
#include "FakeCommandHost.h"
#include "control/catalogue/CommandManifest.h"
#include "control/catalogue/CommandSets.h"
#include "control/commands/CommandLog.h"
#include "control/commands/CommandRegistry.h"
#include "control/commands/Dispatcher.h"
#include "control/commands/SessionCommandDates.h"
#include "document/library/HistoryStore.h"
#include "platform/NotificationCenter.h"

#include <QProcess>
#include <algorithm>
#include <gtest/gtest.h>
#include <set>

namespace pictavo {
namespace {

using json = nlohmann::json;

// A row's gap is its "t" less the end of the previous timed command, where an end is "t" plus "ms"
// and the first gap counts from 0. In the second case "a" ends at 1 + 0.5 = 1.5, so "b" at 2 has a
// gap of 0.5, and the mark at 1.2 has no gap and leaves that end alone. The span is the last "t",
// not the last end: 2 there, not 2.25.
TEST(SessionCommands, TimelineOfScriptedLogs) {
    struct Case {
        const char *name;
        json entries;
        json rows;
        json summary;
    };
    // Row gaps keep three decimals, spanSec and clientGapSec two, serverSec one, and the sums are
    // rounded only at the end. In the last case "x" has no "ms" and so sets no end: the gap of "y"
    // is the full 2.125, and 0.0625 + 2.125 = 2.1875 gives 2.19. In the overlap case 1.5 - 2 is
    // negative and becomes 0.
    const Case cases[] = {
        {"empty",
         json::array(),
         json::array(),
         {{"spanSec", 0}, {"commands", 0}, {"serverSec", 0}, {"clientGapSec", 0}}},
        {"a mark between two commands moves nothing",
         json::parse(R"([{"t":1,"cmd":"a","ms":500,"ok":true},{"t":1.2,"mark":"m"},
                         {"t":2,"cmd":"b","ms":250,"ok":true}])"),
         json::parse(R"([{"t":1,"cmd":"a","ms":500,"ok":true,"gap":1},{"t":1.2,"mark":"m"},
                         {"t":2,"cmd":"b","ms":250,"ok":true,"gap":0.5}])"),
         {{"spanSec", 2}, {"commands", 2}, {"serverSec", 0.8}, {"clientGapSec", 1.5}}},
        {"overlap gives no negative gap",
         json::parse(R"([{"t":1,"cmd":"a","ms":1000},{"t":1.5,"cmd":"b","ms":10}])"),
         json::parse(
             R"([{"t":1,"cmd":"a","ms":1000,"gap":1},{"t":1.5,"cmd":"b","ms":10,"gap":0}])"),
         {{"spanSec", 1.5}, {"commands", 2}, {"serverSec", 1}, {"clientGapSec", 1}}},
        {"halves round away from zero; entries without a time pass",
         json::parse(R"([{"cmd":"odd"},{"t":0.0625,"cmd":"x"},{"t":2.125,"cmd":"y","ms":50}])"),
         json::parse(R"([{"cmd":"odd"},{"t":0.0625,"cmd":"x","gap":0.063},
                         {"t":2.125,"cmd":"y","ms":50,"gap":2.125}])"),
         {{"spanSec", 2.13}, {"commands", 3}, {"serverSec", 0.1}, {"clientGapSec", 2.19}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const json reply = SessionCommands::sessionTimeline(c.entries.get<std::vector<json>>());
        EXPECT_EQ(reply["ok"], true);
        // JSON numbers compare by value across integer and floating types, so an expected 1
        // matches a computed 1.0.
        EXPECT_EQ(reply["rows"], c.rows);
        EXPECT_EQ(reply["summary"], c.summary);
    }
}

// The second argument decides which commands are listed. Accepting every name makes the result
// depend on the catalogue alone, not on what can run.
TEST(SessionCommands, ManifestSearchesWordsAndFallsBack) {
    const auto everything = [](std::string_view) { return true; };
    const json all = SessionCommands::manifest("", everything);
    EXPECT_EQ(all["total"], CommandManifest::entries().size());
    EXPECT_EQ(all["commands"].size(), CommandManifest::entries().size());
    EXPECT_EQ(all["schemaVersion"], 2);
    EXPECT_EQ(all["matchMode"], "substring");
    const std::string sentence = "Target: index/id (or indices) selects the annotation(s) first";
    // The targeting sentence has to be in the description of each selection setter and in no
    // other, so adding a command to that set without its text, or the reverse, fails here. The
    // name is printed to tell which entry broke the rule.
    for (const json &entry : all["commands"]) {
        const std::string name = entry["name"];
        const std::string description = entry["description"];
        EXPECT_EQ(description.find(sentence) != std::string::npos,
                  CommandSets::isSelectionSetter(name))
            << name;
        // The key is present only for asynchronous commands; it is left out elsewhere rather than
        // set to false.
        EXPECT_EQ(entry.contains("longRunning"), CommandSets::isAsync(name)) << name;
    }
    EXPECT_EQ(all["tools"].size(), 20u);
    EXPECT_EQ(all["tools"]["arrow"], 1);
    EXPECT_EQ(all["tools"]["pen"], 21);
    EXPECT_EQ(all["tools"]["object"], 15);
    EXPECT_FALSE(all["tools"].contains("select"));
    EXPECT_FALSE(all["tools"].contains("crop"));

    // A comma separates words as a space does, and the query is lowered before it is echoed and
    // matched.
    const json both = SessionCommands::manifest("Add,TEXT", everything);
    EXPECT_EQ(both["query"], "add,text");
    EXPECT_EQ(both["matchMode"], "all-words");
    // Stops here on an empty list, since the loop below would then pass without checking anything.
    ASSERT_FALSE(both["commands"].empty());
    for (const json &entry : both["commands"]) {
        // A word may be found in the name or in the description, so both are joined before the
        // search, and lowered because the match ignores case.
        std::string text =
            entry["name"].get<std::string>() + " " + entry["description"].get<std::string>();
        std::transform(text.begin(), text.end(), text.begin(), ::tolower);
        EXPECT_NE(text.find("add"), std::string::npos);
        EXPECT_NE(text.find("text"), std::string::npos);
    }

    // No command holds both words, so the search falls back to commands holding either one, and
    // "matchMode" says so.
    const json fallback = SessionCommands::manifest("ping zzqqxx", everything);
    EXPECT_EQ(fallback["matchMode"], "any-word (no command matched all words)");
    EXPECT_FALSE(fallback["commands"].empty());
    // A single word has no weaker form to fall back to: the mode stays "substring" and the list is
    // empty.
    const json none = SessionCommands::manifest("zzqqxx", everything);
    EXPECT_EQ(none["matchMode"], "substring");
    EXPECT_TRUE(none["commands"].empty());

    // Only what runs is listed, and "total" counts just that.
    const json running = SessionCommands::manifest("");
    std::size_t runs = 0;
    for (const CommandEntry &entry : CommandManifest::entries())
        runs += CommandRegistry::runs(entry.name);
    EXPECT_EQ(running["total"], runs);
    EXPECT_EQ(running["commands"].size(), runs);
}

// Runs the checking script with python3, which must be on the path, and feeds it the full manifest
// on standard input. Exit code 0 means the manifest fits the schema; otherwise the script's error
// output becomes the failure text.
TEST(SessionCommands, ManifestMatchesItsSchema) {
    QProcess python;
    python.start("python3",
                 {QString::fromUtf8(PICTAVO_CONTROL_TESTS_DIR) + "/commands/check_schema.py",
                  QString::fromUtf8(PICTAVO_CONTROL_TESTS_DIR) + "/commands/manifest.schema.json"});
    ASSERT_TRUE(python.waitForStarted());
    python.write(QByteArray::fromStdString(
        SessionCommands::manifest("", [](std::string_view) { return true; }).dump()));
    // Ends the script's input. A script that reads to the end of its input would otherwise wait
    // until the timeout below.
    python.closeWriteChannel();
    ASSERT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
}

// Each catalogue name, sent to the dispatcher, is listed by manifest exactly when it runs:
// then it is neither unknown nor unavailable; otherwise it says it is not available.
TEST(SessionCommands, ManifestListsExactlyWhatRuns) {
    test::FakeCommandHost host;
    host.open("/a.png", 2);
    CommandLog log;
    SessionCommandDates dates(CommandLog::uptimeSeconds);
    Dispatcher dispatcher(host, log, dates, [](const json &, const std::string &) {
        return json{{"ok", true}};
    });
    const json listed = dispatcher.handle(R"({"cmd":"manifest"})")["commands"];
    std::set<std::string> names;
    for (const json &entry : listed)
        names.insert(entry["name"].get<std::string>());
    // A set drops duplicates, so equal sizes mean that no name is listed twice.
    EXPECT_EQ(names.size(), listed.size());
    for (const CommandEntry &entry : CommandManifest::entries()) {
        const std::string name(entry.name);
        if (CommandSets::isAsync(name))
            continue; // answered by the asynchronous frame
        // Sent without arguments, so many commands may fail for that reason. Such a failure still
        // counts as running; only the code "not_available" does not.
        const json reply = dispatcher.handle(json{{"cmd", name}}.dump());
        const std::string error = reply.value("error", "");
        // rfind with position 0 matches only at the start, so this tests for a prefix.
        EXPECT_NE(error.rfind("unknown cmd", 0), 0u) << name;
        EXPECT_EQ(reply.value("code", "") != "not_available", names.count(name) > 0) << name;
    }
    // The other direction: the loop above walks the catalogue and would not notice a listed name
    // that is not in it.
    for (const std::string &name : names)
        EXPECT_TRUE(CommandManifest::contains(name)) << name;
}

TEST(SessionCommands, EditorStateCommands) {
    test::FakeCommandHost host;
    CommandLog log;
    double now = 50;
    // The clock reads this local variable and stays at 50, so no time passes between a command and
    // the check of its activity.
    SessionCommandDates dates([&] { return now; });
    Dispatcher dispatcher(host, log, dates, [](const json &, const std::string &) {
        return json{{"ok", true}};
    });
    const auto send = [&](const char *line) { return dispatcher.handle(line); };
    const json noEditor{{"ok", false}, {"error", "no editor"}};

    // Without an editor these two still succeed, while the four after them report the error.
    EXPECT_EQ(send(R"({"cmd":"currentFile"})"), (json{{"ok", true}, {"open", false}}));
    EXPECT_EQ(send(R"({"cmd":"done"})"), (json{{"ok", true}}));
    EXPECT_EQ(send(R"({"cmd":"toggleTerminal"})"), noEditor);
    EXPECT_EQ(send(R"({"cmd":"terminalInfo"})"), noEditor);
    EXPECT_EQ(send(R"({"cmd":"headLog"})"), noEditor);
    EXPECT_EQ(send(R"({"cmd":"historyDebug"})"), noEditor);

    test::FakeEditor &editor = host.open("/doc.png", 1);
    host.held = 2;
    host.sessions["s"] = &editor;
    // "count" is the open editors and "held" is a separate figure taken from the host, not a part
    // of the count.
    EXPECT_EQ(send(R"({"cmd":"editorCount"})"), (json{{"ok", true}, {"count", 1}, {"held", 2}}));
    EXPECT_EQ(send(R"({"cmd":"toggleTerminal"})"), (json{{"ok", true}}));
    EXPECT_EQ(send(R"({"cmd":"terminalInfo"})"), (json{{"ok", true}, {"shown", true}}));
    EXPECT_EQ(send(R"({"cmd":"currentFile"})")["path"], "/doc.png");
    EXPECT_EQ(send(R"({"cmd":"done"})"), (json{{"ok", true}}));
    // One, not two: the "done" sent before an editor was open reached none.
    EXPECT_EQ(editor.doneCount, 1);

    int posted = 0;
    // The observer writes to a local variable, so it has to be removed before the test returns.
    // The count is read right after the send, so the notification must arrive before the command
    // answers.
    const auto token = NotificationCenter::shared().addObserver(
        HistoryStore::didChange, [&](const Notification &) { ++posted; });
    EXPECT_EQ(send(R"({"cmd":"notifyHistory"})"), (json{{"ok", true}}));
    NotificationCenter::shared().removeObserver(token);
    EXPECT_EQ(posted, 1);

    // A command that carries a session id records activity for that session, which
    // termClearActivity then forgets.
    EXPECT_EQ(send(R"({"cmd":"ping","sessionId":"s"})"), (json{{"ok", true}}));
    EXPECT_TRUE(dates.busy("s"));
    EXPECT_EQ(send(R"({"cmd":"termClearActivity"})"), (json{{"ok", true}}));
    EXPECT_FALSE(dates.lastCommand("s"));

    // Marks take their label, a non-string one counting as empty; logClear restarts the log.
    EXPECT_EQ(send(R"({"cmd":"logMark","label":"start"})"), (json{{"ok", true}}));
    EXPECT_EQ(send(R"({"cmd":"logMark","label":7})"), (json{{"ok", true}}));
    // Just the two marks: neither the commands sent earlier nor this request itself appears as a
    // row.
    const json rows = send(R"({"cmd":"sessionLog"})")["rows"];
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["mark"], "start");
    EXPECT_EQ(rows[1]["mark"], "");
    EXPECT_EQ(send(R"({"cmd":"logClear"})"), (json{{"ok", true}}));
    EXPECT_TRUE(send(R"({"cmd":"sessionLog"})")["rows"].empty());
}

} // namespace
} // namespace pictavo
