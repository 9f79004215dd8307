/*
 * Drives the editor registry and the terminal session registry directly with fake editors and
 * sessions. The first test moves editors between the open, held and parked places, and the lookup
 * tests then search those places by terminal session or by path. The last two cover sessions
 * grouped under one content key and how such a key is chosen. Each test builds its own registries,
 * so no state passes from one to the next.
 */
#include "editor/window/EditorRegistry.h"
#include "FakeEditor.h"

#include <gtest/gtest.h>

using namespace pictavo;
using test::FakeEditor;

TEST(EditorRegistryPlaces, AnEditorIsInOnePlaceAtATime) {
    EditorRegistry r;
    FakeEditor a, b, c;
    r.addOpen(&a);
    r.addOpen(&b);
    // Holding a takes it out of the open list, which leaves b alone there.
    r.addHeld(&a);
    EXPECT_EQ(r.editors(), std::vector<RegisteredEditor *>{&b});
    EXPECT_EQ(r.heldEditors(), std::vector<RegisteredEditor *>{&a});
    r.addHeld(&a); // already held: not listed twice
    EXPECT_EQ(r.heldEditors().size(), 1u);

    // Only one editor can be parked, and park returns the one it displaces: null here, as the slot
    // was empty.
    EXPECT_EQ(r.park(&b), nullptr);
    EXPECT_TRUE(r.editors().empty());
    // A second park hands back the older one, whose window must close for real.
    r.addOpen(&c);
    EXPECT_EQ(r.park(&c), &b);
    EXPECT_EQ(r.parkedEditor(), &c);
    // Parking c has pushed b out of the registry altogether, so the returned pointer is the
    // caller's one way to reach it.
    EXPECT_FALSE(r.contains(&b));

    EXPECT_EQ(r.unpark(), &c);
    EXPECT_EQ(r.parkedEditor(), nullptr);
    // unpark puts the editor at the end of the open list; with the slot now empty, the next call
    // gives null.
    EXPECT_EQ(r.editors().back(), &c);
    EXPECT_EQ(r.unpark(), nullptr);

    // Revealing a held editor makes it the current one.
    r.addOpen(&a);
    EXPECT_TRUE(r.heldEditors().empty());
    // The open list is now c, a. Without a command target the last opened editor is current; a
    // target overrides that order.
    EXPECT_EQ(r.debugCurrent(), &a);
    r.commandTarget = &c;
    EXPECT_EQ(r.debugCurrent(), &c);
    // Removal must clear the command target too, or debugCurrent would go on returning an editor
    // that is no longer registered.
    r.removeEverywhere(&c);
    EXPECT_EQ(r.commandTarget, nullptr);
    EXPECT_EQ(r.debugCurrent(), &a);
}

TEST(EditorRegistryLookup, EditorForTerminalSession) {
    // One editor for each place, while gone is never added although a session below names it as
    // its home.
    FakeEditor open("/lib/a.png"), held("/lib/b.png"), parked("/lib/c.png"), gone("/lib/d.png");
    EditorRegistry r;
    r.addOpen(&open);
    r.addHeld(&held);
    r.park(&parked);

    struct Case {
        const char *name;
        std::vector<std::shared_ptr<test::FakeSession>> sessions;
        std::string id;
        RegisteredEditor *expected;
    };
    // In the switched case the session's key is /lib/c.png but its home shows /lib/a.png, so the
    // home is passed over and the scan finds the parked editor.
    const Case cases[] = {
        {"unknown id", {test::session("s1", "/lib/a.png", &open)}, "nope", nullptr},
        {"home editor still shows it", {test::session("s1", "/lib/a.png", &open)}, "s1", &open},
        {"first of two panes with one id decides",
         {test::session("s1", "/lib/b.png"), test::session("s1", "/lib/a.png")},
         "s1",
         &held},
        {"home switched documents: the editor now showing it",
         {test::session("s1", "/lib/c.png", &open)},
         "s1",
         &parked},
        {"home not registered: the scan decides",
         {test::session("s1", "/lib/d.png", &gone)},
         "s1",
         nullptr},
        {"no editor shows the document",
         {test::session("s1", "/lib/zzz.png", &open)},
         "s1",
         nullptr},
    };
    for (const Case &c : cases) {
        // The cases reuse the id s1, so each needs an empty session registry.
        TerminalSessionRegistry t;
        for (const auto &s : c.sessions)
            t.add(s);
        EXPECT_EQ(r.editorForTerminalSession(c.id, t), c.expected) << c.name;
    }
}

TEST(EditorRegistryLookup, HeldEditorComparesStandardisedPaths) {
    FakeEditor held("k", std::filesystem::path("/lib/shots/a.png"));
    FakeEditor untitled("window:3");
    FakeEditor open("k2", std::filesystem::path("/lib/shots/b.png"));
    EditorRegistry r;
    // Held first and without a path, this editor must be passed over by the search, and the empty
    // url must not match it.
    r.addHeld(&untitled);
    r.addHeld(&held);
    r.addOpen(&open);
    struct Case {
        const char *url;
        RegisteredEditor *expected;
    };
    const Case cases[] = {
        {"/lib/shots/a.png", &held},       {"/lib/./shots/../shots/a.png", &held},
        {"/lib/shots/b.png", nullptr}, // open, not held
        {"/lib/shots/other.png", nullptr}, {"", nullptr},
    };
    for (const Case &c : cases)
        EXPECT_EQ(r.heldEditorFor(c.url), c.expected) << c.url;
}

TEST(TerminalSessionRegistryTest, ShutsDownEveryPaneOfAKeyAndRebinds) {
    TerminalSessionRegistry t;
    auto a = test::session("a", "window:1"), b = test::session("b", "window:1"),
         c = test::session("c", "/x.png");
    t.add(a);
    t.add(b);
    t.add(c);
    t.rebind("/x.png", "/y.png");
    EXPECT_EQ(c->key, "/y.png");
    // Both sessions keyed window:1 are shut down once and dropped; c, under another key, stays.
    t.shutdownAll("window:1");
    EXPECT_EQ(a->shutdowns, 1);
    EXPECT_EQ(b->shutdowns, 1);
    EXPECT_EQ(c->shutdowns, 0);
    ASSERT_EQ(t.sessions().size(), 1u);
    EXPECT_FALSE(t.hasSessionFor("window:1"));
}

TEST(ContentKeyTest, FirstMatchingRowWins) {
    struct Case {
        const char *name;
        ContentKeyInput in;
        std::string expected;
    };
    // The order of the rows matters: the first input has both a cloud id and a path, and the id
    // wins. In the second the flag beats the path, giving window:7.
    const Case cases[] = {
        {"cloud file", {"f1", false, std::filesystem::path("/a.png"), 7}, "cloud:f1"},
        {"unsaved blank video", {{}, true, std::filesystem::path("/a.png"), 7}, "window:7"},
        {"file, standardised",
         {{}, false, std::filesystem::path("/lib/x/../a.png"), 7},
         "/lib/a.png"},
        {"untitled", {{}, false, {}, 12}, "window:12"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(terminalContentKey(c.in), c.expected) << c.name;
}
