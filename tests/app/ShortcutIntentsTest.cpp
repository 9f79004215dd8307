/*
 * Drives the shortcut actions against a scripted dispatcher, so that what they send, return and
 * throw can be checked without an editor or a screen capture. Each test fills a
 * ShortcutEnvironment with closures, builds ShortcutIntents from it and compares the recorded JSON
 * requests with a table. Failures surface as PictavoIntentError, whose text is compared with the
 * localized message or with the dispatcher's own error.
 */
#include "app/ShortcutIntents.h"
#include "foundation/Localization.h"

#include <gtest/gtest.h>
#include <variant>

namespace pictavo {
namespace {

using json = nlohmann::json;

// A dispatcher that answers from a script and records every request it gets.
struct ScriptedDispatcher {
    // Synchronous requests are kept parsed and asynchronous ones as raw lines, in separate lists,
    // so a test can tell which route a command took.
    std::vector<json> requests;
    std::vector<std::string> asyncLines;
    std::function<json(const json &)> answer = [](const json &) { return json{{"ok", true}}; };

    // The closures hold this object's address, so the dispatcher must outlive the environment and
    // the intents that use it, and must stay where it is.
    ShortcutEnvironment environment() {
        ShortcutEnvironment env;
        env.handle = [this](std::string_view line) {
            // Parsing throws on a malformed line, so a request that is not valid JSON fails the
            // test. It is stored before the answer is computed, so it is on record whatever the
            // answer does.
            requests.push_back(json::parse(line));
            return answer(requests.back());
        };
        // The completion callback is dropped and never called, so an action that waited for the
        // asynchronous reply would not finish here.
        env.handleAsync = [this](std::string_view line, std::function<void(json)>) {
            asyncLines.emplace_back(line);
        };
        return env;
    }
};

TEST(ShortcutIntentsTest, OpenLatestCaptureChoosesTheCommandByKind) {
    struct Case {
        const char *file; // nullptr: the library is empty
        bool video;
        const char *syncCmd;  // nullptr: none
        const char *asyncCmd; // nullptr: none
    } cases[] = {
        {nullptr, false, nullptr, nullptr},
        {"/lib/a.png", false, "openImage", nullptr},
        {"/lib/b.mov", true, nullptr, "openVideo"},
        {"/lib/c.gif", true, nullptr, "openVideo"},
    };
    for (const Case &c : cases) {
        ScriptedDispatcher d;
        int activations = 0;
        ShortcutEnvironment env = d.environment();
        env.newestCapture = [&]() -> std::optional<std::filesystem::path> {
            if (!c.file)
                return std::nullopt;
            return std::filesystem::path(c.file);
        };
        // The stub answers from the table whatever the path is, which is how the .gif row counts
        // as a video.
        env.isEditableAsVideo = [&](const std::filesystem::path &) { return c.video; };
        env.activate = [&] { ++activations; };
        ShortcutIntents intents(env);
        if (!c.file) {
            try {
                intents.openLatestCapture();
                // Reached only if the call returned normally; without it a missing exception would
                // go unnoticed.
                ADD_FAILURE() << "an empty library fails";
            } catch (const PictavoIntentError &e) {
                EXPECT_EQ(std::string(e.what()), LE(ShortcutIntents::noCapturesText).toStdString());
            }
            // An empty library must fail before anything happens: no request is sent and the
            // program is not brought forward.
            EXPECT_TRUE(d.requests.empty());
            EXPECT_EQ(activations, 0);
            continue;
        }
        EXPECT_EQ(intents.openLatestCapture(), c.file);
        EXPECT_EQ(activations, 1);
        if (c.syncCmd) {
            ASSERT_EQ(d.requests.size(), 1u);
            EXPECT_EQ(d.requests[0], (json{{"cmd", c.syncCmd}, {"path", c.file}}));
        }
        if (c.asyncCmd) {
            ASSERT_EQ(d.asyncLines.size(), 1u);
            // Parsed before comparing, so key order and spacing in the line do not matter.
            EXPECT_EQ(json::parse(d.asyncLines[0]), (json{{"cmd", c.asyncCmd}, {"path", c.file}}));
            EXPECT_TRUE(d.requests.empty());
        }
    }
}

TEST(ShortcutIntentsTest, AddTextCentresOmittedCoordinates) {
    struct Case {
        const char *name;
        json currentFile;
        json addTextReply;
        // An omitted coordinate becomes half the picture's size: 1280 by 720 gives 640 and 360.
        // Each axis is filled in on its own, so a given x of 10.5 still goes with y 360. A size
        // that is not a number ("wide") or is absent counts as 0 and gives 0.
        std::optional<double> x, y;
        std::optional<json> sent; // the addText request; none when it must not be sent
        // The index of the new text on success, or the failure message. A successful reply without
        // an index gives -1.
        std::variant<std::int64_t, std::string> outcome;
    } cases[] = {
        {"no editor",
         {{"ok", true}, {"open", false}},
         {},
         {},
         {},
         std::nullopt,
         LE(ShortcutIntents::noEditorText).toStdString()},
        {"centre",
         {{"ok", true}, {"open", true}, {"pixelW", 1280}, {"pixelH", 720}},
         {{"ok", true}, {"index", 3}},
         {},
         {},
         json{{"cmd", "addText"}, {"x", 640.0}, {"y", 360.0}, {"text", "T"}},
         std::int64_t(3)},
        {"x given",
         {{"ok", true}, {"open", true}, {"pixelW", 1280}, {"pixelH", 720}},
         {{"ok", true}},
         10.5,
         {},
         json{{"cmd", "addText"}, {"x", 10.5}, {"y", 360.0}, {"text", "T"}},
         std::int64_t(-1)},
        {"size missing",
         {{"ok", true}, {"open", true}, {"pixelW", "wide"}},
         {{"ok", true}, {"index", 0}},
         {},
         {},
         json{{"cmd", "addText"}, {"x", 0.0}, {"y", 0.0}, {"text", "T"}},
         std::int64_t(0)},
        {"reply error",
         {{"ok", true}, {"open", true}},
         {{"ok", false}, {"error", "bad color"}},
         1.0,
         2.0,
         json{{"cmd", "addText"}, {"x", 1.0}, {"y", 2.0}, {"text", "T"}},
         std::string("bad color")},
        {"reply without error",
         {{"ok", true}, {"open", true}},
         {{"ok", false}},
         1.0,
         2.0,
         json{{"cmd", "addText"}, {"x", 1.0}, {"y", 2.0}, {"text", "T"}},
         LE(ShortcutIntents::addTextFailedText).toStdString()},
    };
    for (const Case &c : cases) {
        ScriptedDispatcher d;
        // Two commands are expected, so whatever is not currentFile gets the addText reply.
        d.answer = [&](const json &r) {
            return r["cmd"] == "currentFile" ? c.currentFile : c.addTextReply;
        };
        ShortcutIntents intents(d.environment());
        std::variant<std::int64_t, std::string> got;
        try {
            got = intents.addText("T", c.x, c.y);
        } catch (const PictavoIntentError &e) {
            got = std::string(e.what());
        }
        // Variants are equal only if they hold the same alternative, so a returned index cannot
        // pass for a message, nor the reverse.
        EXPECT_EQ(got, c.outcome) << c.name;
        ASSERT_GE(d.requests.size(), 1u) << c.name;
        // The editor is asked about first even when both coordinates are given, since the text
        // needs an open editor in any case.
        EXPECT_EQ(d.requests[0], (json{{"cmd", "currentFile"}})) << c.name;
        if (c.sent) {
            ASSERT_EQ(d.requests.size(), 2u) << c.name;
            EXPECT_EQ(d.requests[1], *c.sent) << c.name;
        } else {
            EXPECT_EQ(d.requests.size(), 1u) << c.name;
        }
    }
}

TEST(ShortcutIntentsTest, RunControlCommandParsesArgumentsAndSortsTheReply) {
    const std::string notObject = LE(ShortcutIntents::argsNotObjectText).toStdString();
    // Blank arguments count as none. The cmd parameter wins over a "cmd" key inside the arguments:
    // "other" is replaced by addText while x is kept. An array is valid JSON but not an object, so
    // it is refused like unreadable text. The message quotes the refused text untrimmed, and the
    // command name is passed on untrimmed too.
    struct Case {
        const char *cmd;
        const char *args;
        std::optional<json> sent;
        std::string outcome; // the reply text, or the failure message
    } cases[] = {
        {"ping", " \n\t ", json{{"cmd", "ping"}}, R"({"ok":true,"z":"a\/b","a":1})"},
        {"addText", R"({"cmd":"other","x":2})", json{{"cmd", "addText"}, {"x", 2}}, ""},
        {"ping", "[1,2]", std::nullopt, notObject + "[1,2]"},
        {"ping", " nope ", std::nullopt, notObject + " nope "},
        {" spaced ", "{}", json{{"cmd", " spaced "}}, ""},
    };
    for (const Case &c : cases) {
        ScriptedDispatcher d;
        d.answer = [](const json &) { return json{{"z", "a/b"}, {"ok", true}, {"a", 1}}; };
        ShortcutIntents intents(d.environment());
        std::string got;
        try {
            got = intents.runControlCommand(c.cmd, c.args);
            // The scripted reply lists z, ok, a; the text must come back as a, ok, z with the
            // slash written as \/. The literal is therefore compared as a string, as parsing it
            // would hide both.
            EXPECT_EQ(got, R"({"a":1,"ok":true,"z":"a\/b"})") << c.cmd << " keys sorted";
        } catch (const PictavoIntentError &e) {
            EXPECT_EQ(std::string(e.what()), c.outcome) << c.args;
        }
        if (c.sent) {
            ASSERT_EQ(d.requests.size(), 1u) << c.args;
            EXPECT_EQ(d.requests[0], *c.sent) << c.args;
        } else {
            // Refused arguments must not reach the dispatcher. This also catches a refused case
            // that returned a reply instead of throwing.
            EXPECT_TRUE(d.requests.empty()) << c.args;
        }
    }
}

TEST(ShortcutIntentsTest, CapturesNeedTheCaptureLayer) {
    ScriptedDispatcher d;
    ShortcutEnvironment env = d.environment();
    // The capture closures are still unset here, and calling either action must give the intents'
    // own error rather than the one an empty std::function throws.
    ShortcutIntents without(env);
    EXPECT_THROW(without.captureArea(), PictavoIntentError);
    EXPECT_THROW(without.captureWindow(), PictavoIntentError);
    int area = 0, window = 0;
    env.captureArea = [&] { ++area; };
    env.captureWindow = [&] { ++window; };
    ShortcutIntents with(env);
    with.captureArea();
    with.captureWindow();
    EXPECT_EQ(area, 1);
    EXPECT_EQ(window, 1);
}

// The errors reach the Shortcuts user (D-Bus error text, command line) in the interface
// language, not in the Japanese of the source.
TEST(ShortcutIntentsTest, ErrorsSpeakTheInterfaceLanguage) {
    // The language is shared by the whole process, so it is put back at the end; other tests
    // compare with texts in the current language.
    const AppLanguage before = L10n::shared().language();
    struct Case {
        AppLanguage language;
        const char *expected;
    };
    const Case cases[] = {
        {AppLanguage::en, "Screen capture is not available yet in this build of Pictavo"},
        {AppLanguage::de,
         "In dieser Version von Pictavo ist die Bildschirmaufnahme noch nicht verfügbar"},
        {AppLanguage::ja, "この版の Pictavo では画面キャプチャをまだ使えません"},
    };
    ScriptedDispatcher d;
    // One object serves all three languages, so the text has to be looked up when the error is
    // raised, not when the object is built.
    ShortcutIntents intents(d.environment());
    for (const Case &c : cases) {
        L10n::shared().setLanguage(c.language);
        std::string got;
        try {
            intents.captureArea();
        } catch (const PictavoIntentError &e) {
            got = e.what();
        }
        // If nothing was thrown, got is still empty and the comparison fails.
        EXPECT_EQ(got, c.expected);
    }
    L10n::shared().setLanguage(before);
}

} // namespace
} // namespace pictavo
