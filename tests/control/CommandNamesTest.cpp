/*
 * Checks how a command name sent by a client is resolved, and what the client is told when no
 * command has it. Names go through canonical(), which turns snake_case into a catalogue name where
 * one exists; the rest end in unknownCommandMessage(), which suggests names from the same
 * catalogue. The tests also pin the edit distance and the catalogue's own rules. Whole messages
 * are compared, so a changed word or a new command with a similar name can fail them. The last
 * test needs python3, as it runs a second implementation and compares its answers line by line.
 */
#include "control/catalogue/CommandNames.h"
#include "TestEnvironment.h"
#include "control/catalogue/CommandManifest.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

namespace pictavo {
namespace {

// A name is changed only when the result is in the catalogue, and otherwise comes back as it was,
// stray underscores included. Joining "video_export_gif" gives "videoExportGif", which differs
// from the listed name in case, so it stays. "Add_Text" stays too: its capital first letter is not
// lowered.
TEST(CommandNamesTest, SnakeCaseMapsOnlyOntoCatalogueNames) {
    struct Case {
        const char *name;
        const char *canonical;
    } cases[] = {
        {"add_text", "addText"},
        {"set_counter_num_style", "setCounterNumStyle"},
        {"_add__text_", "addText"},
        {"video_export_gif", "video_export_gif"}, // the catalogue spells it videoExportGIF
        {"Add_Text", "Add_Text"},
        {"addText", "addText"},
        {"scene_cuts", "sceneCuts"},
        {"no_such_thing", "no_such_thing"},
        {"_", "_"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CommandNames::canonical(c.name), c.canonical) << c.name;
}

// The rows cover each form of the message. A name that differs only in case or underscores gets
// the camelCase hint, and a near miss such as "addTxt" gets the closest name, with others after
// "or" if there are any. A fragment such as "dir" gets the general text and the names containing
// it, in any case. That list is alphabetical and ends after six, which is why "video" does not
// show videoExportGIF.
TEST(CommandNamesTest, UnknownCommandMessages) {
    // Starts with the quote that closes the name, since each row puts its own opening text and
    // name in front.
    const std::string base = "'. Command names are the camelCase control commands listed by "
                             "`manifest` (e.g. addText), not MCP tool names (pictavo_add_text → "
                             "addText)";
    struct Case {
        const char *name;
        std::string message;
    } cases[] = {
        {"ADDTEXT",
         "unknown cmd 'ADDTEXT' — did you mean 'addText'? (command names are camelCase)"},
        {"Add_Text",
         "unknown cmd 'Add_Text' — did you mean 'addText'? (command names are camelCase)"},
        {"video_export_gif", "unknown cmd 'video_export_gif' — did you mean 'videoExportGIF'? "
                             "(command names are camelCase)"},
        {"addTxt", "unknown cmd 'addTxt' — did you mean 'addText'?"},
        {"selectAl", "unknown cmd 'selectAl' — did you mean 'selectAll'? (or: select, selectAnn)"},
        {"zz", "unknown cmd 'zz" + base},
        {"dir", "unknown cmd 'dir" + base +
                    ". Similar: dirCreate, dirDelete, dirList, dirRename, dirSelect"},
        {"video", "unknown cmd 'video" + base +
                      ". Similar: addVideoObject, blankVideo, clearVideoClips, "
                      "exportImageAsVideo, imageVideoStatus, openVideo"},
        {"qqqqqqqqqqqq", "unknown cmd 'qqqqqqqqqqqq" + base},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CommandNames::unknownCommandMessage(c.name), c.message) << c.name;
}

// The distance counts insertions, deletions and substitutions. "kitten" to "sitting" takes 3: k to
// s, e to i, and an added g. Swapping two neighbours costs 2, as two substitutions.
TEST(CommandNamesTest, EditDistanceCountsUserPerceivedCharacters) {
    struct Case {
        const char *a;
        const char *b;
        int distance;
    } cases[] = {
        {"", "abc", 3},
        {"abc", "", 3},
        {"kitten", "sitting", 3},
        {"ab", "ba", 2},                // no transposition
        {"cafe\u0301", "caf\u00e9", 0}, // decomposed and composed é are one equal character
        {"e\u0301x", "x", 1},           // a base with its combining mark counts once
        {"\U0001F468\u200D\U0001F469", "a", 1}, // one family emoji cluster
    };
    for (const Case &c : cases)
        EXPECT_EQ(CommandNames::editDistance(c.a, c.b), c.distance) << c.a << " / " << c.b;
}

TEST(CommandNamesTest, CatalogueHoldsUniqueDocumentedNames) {
    const auto &entries = CommandManifest::entries();
    // The exact size makes every added or removed command show up here; the number has to change
    // along with the catalogue.
    ASSERT_EQ(entries.size(), 249u);
    // A dispatched command that clients must find in the catalogue to call it.
    EXPECT_TRUE(CommandManifest::contains("sidebarMode"));
    std::set<std::string> lower;
    std::vector<std::string_view> empty;
    for (const CommandEntry &e : entries) {
        // Two names equal but for case would leave a query such as "ADDTEXT" with two equally good
        // answers.
        std::string l(e.name);
        std::transform(l.begin(), l.end(), l.begin(), ::tolower);
        EXPECT_TRUE(lower.insert(l).second) << "names differ only in case: " << e.name;
        EXPECT_TRUE(CommandManifest::contains(e.name));
        // Must come before the next check, which reads the first character.
        ASSERT_FALSE(e.name.empty());
        EXPECT_TRUE(std::islower(static_cast<unsigned char>(e.name[0]))) << e.name;
        // Letters and digits only: without underscores in the catalogue, a snake_case spelling can
        // never be a listed name itself. The cast is needed because isalnum is undefined for
        // negative char values.
        for (char ch : e.name)
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(ch))) << e.name;
        if (e.description.empty())
            empty.push_back(e.name);
    }
    // The full list of commands without a description, in catalogue order. A new command without
    // one fails here, and so does describing one of these three without removing it from the list.
    EXPECT_EQ(empty, (std::vector<std::string_view>{"ping", "selText", "textBoxMode"}));
    EXPECT_EQ(entries.front().name, "ping");
    EXPECT_EQ(entries.back().name, "upscaleObject");
    EXPECT_FALSE(CommandManifest::contains("AddText"));
}

} // namespace
} // namespace pictavo

namespace pictavo {
namespace {

// The messages for a spread of misspellings agree with a second implementation written apart
// from this one (tests/control/suggest_reference.py).
TEST(CommandNamesTest, AgreesWithAnIndependentImplementation) {
    const std::vector<std::string> queries{
        "addTex",    "ad_text",         "setOpcity",  "setopacity",    "SET_OPACITY", "undoo",
        "redoo",     "exprt",           "videoExprt", "videoexportgf", "manifes",     "pin",
        "selectTol", "setColr",         "fontz",      "annoSumary",    "shadow",      "counter",
        "audio",     "dirLst",          "fileMov",    "htmltonativ",   "zoomm",       "setBgg",
        "xx",        "abcdefghijklmnop"};
    const std::filesystem::path dir = test::tempHome() / "suggest-check";
    std::filesystem::create_directories(dir);
    {
        // The inner block closes both files, which writes out their buffers, before the script
        // opens them. The names come from this program's catalogue, so both implementations choose
        // from the same list.
        std::ofstream names(dir / "names.txt");
        for (const CommandEntry &e : CommandManifest::entries())
            names << e.name << "\n";
        std::ofstream q(dir / "queries.txt");
        for (const auto &s : queries)
            q << s << "\n";
    }
    const std::string command = std::string("python3 ") + PICTAVO_CONTROL_TESTS_DIR +
                                "/suggest_reference.py " + (dir / "names.txt").string() + " " +
                                (dir / "queries.txt").string();
    FILE *pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buf[4096];
    // Reads until the script closes its end, so a long output cannot fill the pipe and leave
    // pclose() waiting for a script that is itself blocked on writing.
    while (std::size_t n = fread(buf, 1, sizeof buf, pipe))
        out.append(buf, n);
    // A script that fails is reported with whatever it printed, before its output is taken for
    // answers.
    ASSERT_EQ(pclose(pipe), 0) << out;
    std::istringstream lines(out);
    std::string expected;
    for (const auto &q : queries) {
        // Line n answers query n. Output that ends early stops the test at the first query left
        // without an answer.
        ASSERT_TRUE(std::getline(lines, expected)) << q;
        EXPECT_EQ(CommandNames::unknownCommandMessage(q), expected) << q;
    }
}

} // namespace
} // namespace pictavo
