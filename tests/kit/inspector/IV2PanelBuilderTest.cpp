// The inspector panel builder over a framing-like sample: pins kept in the user defaults (read
// with jq), chip selection and its fallback, keyframe badges, the preset disclosure, the dump the
// control server reports, and keyboard focus following a chip click.
#include "kit/inspector/IV2PanelBuilder.h"

#include "SamplePanel.h"
#include "kit/accordion/AccordionHeaderView.h"
#include "kit/inspector/IV2Card.h"
#include "kit/inspector/IV2Chip.h"
#include "kit/inspector/IV2ChipGrid.h"
#include "kit/inspector/IV2EditorCard.h"
#include "kit/inspector/IV2SquareButton.h"
#include "kit/inspector/IV2StackLayout.h"
#include "kit/slider/LabeledSlider.h"
#include "platform/Defaults.h"

#include "foundation/Localization.h"
#include <QApplication>
#include <QLabel>
#include <QTest>

#include "../color/ColorTestSupport.h"
#include <gtest/gtest.h>

#include <cstdio>

using namespace pictavo;
using json = nlohmann::json;

namespace {

// Grid order is kept, so a comparison fails on a changed order as well as on a missing chip. A
// builder without a grid gives an empty list.
std::vector<QString> chipIDs(const IV2PanelBuilder &b) {
    std::vector<QString> ids;
    if (b.chipGrid())
        for (IV2Chip *c : b.chipGrid()->chips())
            ids.push_back(c->groupID());
    return ids;
}

// Lists the cards really built, top to bottom. A stored pin whose group is missing from the layout
// has no card, so this list can be shorter than the stored one.
std::vector<QString> pinnedIDs(const IV2PanelBuilder &b) {
    std::vector<QString> ids;
    for (IV2EditorCard *c : b.pinnedCards())
        ids.push_back(c->groupID());
    return ids;
}

// Looks in the current grid on every call, so a caller gets the chip in use after a rebuild. Null
// means the group has no chip now, for instance because it is pinned or its rows are hidden. The
// grid itself is not checked, so call this after a rebuild.
IV2Chip *chip(const IV2PanelBuilder &b, const QString &id) {
    for (IV2Chip *c : b.chipGrid()->chips())
        if (c->groupID() == id)
            return c;
    return nullptr;
}

using IDs = std::vector<QString>;

// Each case starts without stored pins or expansion, also when the cases share one process.
class IV2PanelBuilderTest : public ::testing::Test {
protected:
    // The defaults outlast a builder, so a pin left by one case would take a chip out of the grid
    // in the next and change which group opens first.
    void SetUp() override {
        Defaults::standard().remove(IV2PinStore::pinsKey);
        Defaults::standard().remove(IV2PinStore::expansionKey);
    }
};

} // namespace

TEST_F(IV2PanelBuilderTest, PinsMoveUnpinAndPersist) {
    // An empty reply alone does not prove that jq is missing, so the version call decides. With jq
    // installed the test goes on and the comparisons below judge the reply.
    if (test::defaultsJq(".").empty() && std::system("jq --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "jq is not installed";
    test::SamplePanel panel;
    IV2PanelBuilder &b = panel.builder();
    b.rebuild(panel.layout(), "global");
    for (const char *id : {"shadow", "rotate", "crop"})
        b.togglePin(id);
    // Pins stand in the order they were made. This has to be an assertion that stops the test,
    // because the cards are indexed up to 2 below.
    ASSERT_EQ(pinnedIDs(b), (IDs{"shadow", "rotate", "crop"}));
    EXPECT_EQ(test::defaultsJq(".[\"inspector.pins\"].global"), R"(["shadow","rotate","crop"])");
    const auto &cards = b.pinnedCards();
    EXPECT_FALSE(cards[0]->upButton()->isEnabled());
    EXPECT_TRUE(cards[0]->downButton()->isEnabled());
    EXPECT_TRUE(cards[1]->upButton()->isEnabled());
    EXPECT_TRUE(cards[2]->upButton()->isEnabled());
    EXPECT_FALSE(cards[2]->downButton()->isEnabled());
    // Pinned groups leave the grid: of the eight chip groups five are left, still in layout order.
    EXPECT_EQ(chipIDs(b), (IDs{"frame", "radius", "outline", "halftone", "opacity"}));

    // Moving up swaps a card with the one above it: shadow, rotate, crop becomes rotate, shadow,
    // crop. The stored list has to follow at once, with no separate save.
    QTest::mouseClick(cards[1]->upButton(), Qt::LeftButton);
    EXPECT_EQ(pinnedIDs(b), (IDs{"rotate", "shadow", "crop"}));
    EXPECT_EQ(test::defaultsJq(".[\"inspector.pins\"].global"), R"(["rotate","shadow","crop"])");
    QTest::mouseClick(b.pinnedCards()[0]->upButton(), Qt::LeftButton);
    EXPECT_EQ(pinnedIDs(b), (IDs{"rotate", "shadow", "crop"})) << "a disabled arrow does nothing";

    // After the move index 1 is shadow, so this unpins shadow and leaves rotate and crop.
    QTest::mouseClick(b.pinnedCards()[1]->pinButton(), Qt::LeftButton);
    EXPECT_EQ(pinnedIDs(b), (IDs{"rotate", "crop"}));
    EXPECT_EQ(test::defaultsJq(".[\"inspector.pins\"].global"), R"(["rotate","crop"])");
    // The chip of the unpinned shadow goes back among the others and not to the end, so opacity is
    // still last.
    EXPECT_EQ(chipIDs(b).back(), "opacity");

    // A new builder (another window, a later launch) reads the pins back.
    test::SamplePanel other;
    // The second panel has its own builder, so the stored defaults are the one way it can learn of
    // the pins made through the first.
    other.builder().rebuild(other.layout(), "global");
    EXPECT_EQ(pinnedIDs(other.builder()), (IDs{"rotate", "crop"}));
    other.builder().rebuild(other.layout(), "object:shape");
    EXPECT_TRUE(pinnedIDs(other.builder()).empty()) << "pins are per context";
    // Two windows pin in turn: neither undoes the other.
    other.builder().rebuild(other.layout(), "global");
    other.builder().togglePin("frame");
    // The first builder last changed its pins before the other one added frame. The toggle must
    // therefore start from the stored list: rotate, crop, frame gains halftone. Writing back a
    // list remembered from its own last change would drop frame.
    b.togglePin("halftone");
    EXPECT_EQ(test::defaultsJq(".[\"inspector.pins\"].global"),
              R"(["rotate","crop","frame","halftone"])");
}

TEST_F(IV2PanelBuilderTest, DumpMatchesGolden) {
    test::SamplePanel panel;
    IV2PanelBuilder &b = panel.builder();
    b.rebuild(panel.layout(), "global");
    b.togglePin("shadow");
    // The id is stored although the layout has no such group. The dump reports it among the pins,
    // while no card is built for it.
    b.togglePin("ghost"); // pinned, but no such group here
    b.selectChip("radius");
    // Objects compare equal whatever the order of their keys, but arrays compare in order, so the
    // order of groups, pins and chips is part of what is checked. Seven chips are listed because
    // shadow is pinned.
    const json golden = json::parse(R"({
        "context": "global",
        "presetsExpanded": false,
        "presetDisclosure": true,
        "mainIDs": ["canvas", "place"],
        "main": ["キャンバス", "配置"],
        "pinned": ["shadow", "ghost"],
        "chips": [
            {"id": "crop", "title": "クロップ", "selected": false, "dot": false},
            {"id": "frame", "title": "フレーム", "selected": false, "dot": false},
            {"id": "radius", "title": "角丸", "selected": true, "dot": true},
            {"id": "outline", "title": "アウトライン", "selected": false, "dot": false},
            {"id": "rotate", "title": "回転", "selected": false, "dot": false},
            {"id": "halftone", "title": "網点", "selected": false, "dot": false},
            {"id": "opacity", "title": "不透明度", "selected": false, "dot": false}
        ],
        "editor": "radius"
    })");
    EXPECT_EQ(b.debugDump(), golden) << b.debugDump().dump(2);
    // The missing group's pin is not shown and does not hold an arrow down.
    ASSERT_EQ(pinnedIDs(b), (IDs{"shadow"}));
    // The stored list is shadow, ghost. If ghost counted as a neighbour, the down arrow would be
    // on and a click would change nothing that can be seen.
    EXPECT_FALSE(b.pinnedCards()[0]->upButton()->isEnabled());
    EXPECT_FALSE(b.pinnedCards()[0]->downButton()->isEnabled());
}

// The chosen chip is remembered apart from the group that is open. While the chosen group is
// pinned or hidden the first candidate opens instead, and the choice is kept for when the group
// comes back.
TEST_F(IV2PanelBuilderTest, ChipSelectionFallsBackWithoutForgetting) {
    test::SamplePanel panel;
    IV2PanelBuilder &b = panel.builder();
    b.rebuild(panel.layout(), "global");
    EXPECT_EQ(b.editorCard()->groupID(), "crop") << "the first candidate opens";
    EXPECT_TRUE(b.selectChip("frame"));
    EXPECT_EQ(b.editorCard()->groupID(), "frame");
    b.togglePin("frame");
    EXPECT_EQ(b.editorCard()->groupID(), "crop") << "pinned: falls back";
    EXPECT_EQ(pinnedIDs(b), (IDs{"frame"}));
    b.togglePin("frame");
    EXPECT_EQ(b.editorCard()->groupID(), "frame") << "unpinned: the remembered chip reopens";
    // Hidden rows hide the group: the fallback again, and back when shown.
    panel.firstRow("frame")->hide();
    // The rebuild reads again which rows are hidden. Passing the builder's own layout and context
    // keeps the visibility of the row as the one difference.
    b.rebuild(b.currentLayout(), b.currentContext());
    EXPECT_EQ(b.editorCard()->groupID(), "crop");
    EXPECT_EQ(chip(b, "frame"), nullptr);
    panel.firstRow("frame")->show();
    b.rebuild(b.currentLayout(), b.currentContext());
    EXPECT_EQ(b.editorCard()->groupID(), "frame");
    // Per context, in memory.
    b.rebuild(panel.layout(), "object:shape");
    // The choice of frame was made under global. This context has no choice yet, so it opens the
    // first candidate.
    EXPECT_EQ(b.editorCard()->groupID(), "crop");
}

TEST_F(IV2PanelBuilderTest, SelectChipByIdOrTitle) {
    struct Case {
        QString text;
        bool found;
        QString editor;
    };
    // A text has to match a chip's id or its title exactly: "Crop" differs from the id in case and
    // is refused. "canvas" is refused too, as it is the id of a main group, which has no chip.
    const Case cases[] = {{"crop", true, "crop"},
                          {"クロップ", true, "crop"},
                          {"回転", true, "rotate"},
                          {"Crop", false, "halftone"},
                          {"canvas", false, "halftone"}};
    for (const Case &c : cases) {
        test::SamplePanel panel;
        IV2PanelBuilder &b = panel.builder();
        b.rebuild(panel.layout(), "global");
        // Starting from halftone tells a refusal from a fallback: a failed call that reset the
        // selection would open crop, the first candidate, instead of leaving halftone.
        b.selectChip("halftone");
        int selectedCalls = 0;
        // Set after the selection above, so that one is not counted. A text that is found gives
        // one call and a refused one gives none.
        b.onChipSelected = [&] { ++selectedCalls; };
        EXPECT_EQ(b.selectChip(c.text), c.found) << c.text.toStdString();
        EXPECT_EQ(b.editorCard()->groupID(), c.editor) << c.text.toStdString();
        EXPECT_EQ(selectedCalls, c.found ? 1 : 0) << c.text.toStdString();
    }
}

TEST_F(IV2PanelBuilderTest, KeyframeBadgeReadsHiddenSliders) {
    test::SamplePanel panel;
    IV2PanelBuilder &b = panel.builder();
    auto &crop = panel.layout().chipGroups[0];
    ASSERT_EQ(crop.id, "crop");
    crop.rows[1]->hide(); // the keyed slider is hidden; its sibling keeps the group shown
    b.rebuild(panel.layout(), "global");
    EXPECT_FALSE(chip(b, "crop")->showKF) << "no provider, no kf callback";
    std::set<QString> keys{"crop1"};
    // The lambda reads the set by reference, so clearing it further down reaches the builder
    // without setting a new provider.
    b.keyedParamsProvider = [&] { return keys; };
    // Badges follow the provider without a rebuild. The hidden slider must be asked too: skipping
    // hidden rows would lose the badge for crop1.
    b.refreshBadges();
    for (IV2Chip *c : b.chipGrid()->chips()) {
        EXPECT_EQ(c->showKF, c->groupID() == "crop") << c->groupID().toStdString();
        // The panel is never shown in this case, so isVisible() would be false for every diamond.
        // isVisibleTo() asks whether it would show if its chip did.
        EXPECT_EQ(c->kfDiamond()->isVisibleTo(c), c->showKF);
    }
    keys.clear();
    b.rebuild(b.currentLayout(), b.currentContext());
    EXPECT_FALSE(chip(b, "crop")->showKF) << "an empty set gives no badge";
    // A group's own kf callback wins over the sliders.
    panel.layout().chipGroups[1].kf = [] { return true; };
    // The provider's set is empty by now, so a badge on frame can come from nothing but the
    // group's callback.
    b.rebuild(panel.layout(), "global");
    EXPECT_TRUE(chip(b, "frame")->showKF);
}

TEST_F(IV2PanelBuilderTest, RowsAreMovedNotCopied) {
    test::SamplePanel panel;
    IV2PanelBuilder &b = panel.builder();
    b.rebuild(panel.layout(), "global");
    // Rows belong to the layout and are moved from card to card. The same pointer is followed
    // through the editor card, out of it, and into a pinned card, so a copied or deleted row would
    // fail here.
    QWidget *row = panel.firstRow("crop");
    EXPECT_TRUE(b.editorCard()->isAncestorOf(row));
    b.selectChip("frame");
    EXPECT_FALSE(b.editorCard()->isAncestorOf(row));
    EXPECT_FALSE(row->isVisibleTo(panel.container())) << "taken out, still alive";
    b.togglePin("crop");
    EXPECT_TRUE(b.pinnedCards()[0]->isAncestorOf(row)) << "the same view, now pinned";
    EXPECT_EQ(IV2PanelBuilder::sliders(row).size(), 1u);
    // Main cards hold the main groups' rows and hide with them.
    QWidget *canvasRow = panel.layout().mainGroups[0].rows[0];
    EXPECT_TRUE(b.mainCards()[0].second->isAncestorOf(canvasRow));
    for (QWidget *r : panel.layout().mainGroups[0].rows)
        r->hide();
    // A main card is hidden when all its rows are hidden, and one row shown again is enough to
    // bring it back. The refresh is what applies this, so both changes are followed by one.
    b.refreshBadges();
    EXPECT_FALSE(b.mainCards()[0].second->isVisibleTo(panel.container()));
    panel.layout().mainGroups[0].rows[1]->show();
    b.refreshBadges();
    EXPECT_TRUE(b.mainCards()[0].second->isVisibleTo(panel.container()));
}

TEST_F(IV2PanelBuilderTest, PresetDisclosure) {
    test::SamplePanel panel;
    IV2PanelBuilder &b = panel.builder();
    // Counts to two by the check below: one call for the rebuild and one for the click, as
    // toggling the section reports through the same callback.
    int after = 0;
    b.onAfterRebuild = [&] { ++after; };
    b.rebuild(panel.layout(), "object:7");
    auto *header = dynamic_cast<AccordionHeaderView *>(b.presetHeader());
    ASSERT_NE(header, nullptr);
    EXPECT_FALSE(header->isOpen());
    // While closed, the header stands in for the rows and shows how many presets there are, here
    // 3. Once open its summary is empty.
    EXPECT_EQ(header->summary(), LE(QStringLiteral("%d件"), 3))
        << "the count when no summary is given";
    EXPECT_FALSE(b.presetBody()->isVisibleTo(panel.container()));
    QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(100, 10));
    EXPECT_TRUE(header->isOpen()) << "the first toggle expands";
    EXPECT_EQ(header->summary(), "");
    EXPECT_TRUE(b.presetBody()->isVisibleTo(panel.container()));
    EXPECT_EQ(after, 2);
    // A new store over the same defaults sees the state, so the click saved it, and saved it under
    // this context.
    EXPECT_TRUE(IV2PinStore(Defaults::standard()).expanded("object:7"));
    EXPECT_TRUE(b.debugDump()["presetsExpanded"].get<bool>());
    panel.layout().presetSummary = QStringLiteral("夕焼け");
    panel.layout().presetRows[0]->hide();
    b.rebuild(panel.layout(), "object:7");
    EXPECT_FALSE(b.presetHeader()->isVisibleTo(panel.container())) << "all preset rows hidden";
    EXPECT_FALSE(b.presetBody()->isVisibleTo(panel.container()));
    panel.layout().presetRows[0]->show();
    b.rebuild(panel.layout(), "object:7");
    // The section is still open from the click, so this toggle closes it, and a closed header
    // shows the layout's own summary instead of the count.
    b.togglePresets();
    EXPECT_EQ(dynamic_cast<AccordionHeaderView *>(b.presetHeader())->summary(), "夕焼け");
}

// Without groups the grid is still made and arranged, but hidden, and no editor card exists. A
// caller has to check editorCard() for null before using it.
TEST_F(IV2PanelBuilderTest, EmptyLayoutLeavesAHiddenGrid) {
    test::SamplePanel panel;
    IV2PanelBuilder &b = panel.builder();
    b.rebuild(IV2Layout{}, "global");
    const auto arranged = b.stack()->arrangedWidgets();
    ASSERT_EQ(arranged.size(), 1);
    EXPECT_EQ(arranged[0], b.chipGrid());
    EXPECT_TRUE(b.chipGrid()->isHidden());
    EXPECT_EQ(b.editorCard(), nullptr);
}

TEST_F(IV2PanelBuilderTest, FocusFollowsTheClickedChip) {
    test::SamplePanel panel;
    IV2PanelBuilder &b = panel.builder();
    b.rebuild(panel.layout(), "global");
    panel.container()->show();
    // Qt gives keyboard focus to a widget in the active window. Without this the chip would not
    // get it and the wait below would run out.
    QApplication::setActiveWindow(panel.container());
    chip(b, "crop")->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return chip(b, "crop")->hasFocus(); }));
    // The click rebuilds the editor while crop's chip has the focus. The focus must end on
    // outline's chip, or the keyboard would go on acting on the chip that was left.
    QTest::mouseClick(chip(b, "outline"), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(b.editorCard()->groupID(), "outline");
    auto *focused = dynamic_cast<IV2Chip *>(QApplication::focusWidget());
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->groupID(), "outline");
    EXPECT_TRUE(focused->isSelectedChip);
    // Without a focused chip, the focus is left alone.
    panel.container()->setFocusPolicy(Qt::StrongFocus);
    panel.container()->setFocus();
    // The new grid's chips show once the event loop has run (a hidden control takes no keys).
    ASSERT_TRUE(QTest::qWaitFor([&] { return chip(b, "frame")->isVisible(); }));
    QWidget *before = QApplication::focusWidget();
    ASSERT_EQ(dynamic_cast<IV2Chip *>(before), nullptr);
    // The key is sent straight to the chip, which does not have the focus. Its group opens all the
    // same, and the builder must not pull the focus to the chip.
    QTest::keyClick(chip(b, "frame"), Qt::Key_Space);
    EXPECT_EQ(b.editorCard()->groupID(), "frame");
    EXPECT_EQ(QApplication::focusWidget(), before);
}

// A rebuild restyles the chips it already has: opening another group makes no new chips, a
// pinned group's chip leaves the grid and goes, unpinned it comes back; after every step exactly
// the open group's chip is marked and every chip in the grid shows.
TEST_F(IV2PanelBuilderTest, ChipsAreKeptAcrossRebuilds) {
    test::SamplePanel panel;
    IV2PanelBuilder &b = panel.builder();
    b.rebuild(panel.layout(), "global");
    panel.container()->show();
    // A QPointer turns null when its chip is deleted. A plain pointer would dangle, and a new chip
    // at the same address could pass for the old one.
    std::map<QString, QPointer<IV2Chip>> before;
    for (IV2Chip *c : b.chipGrid()->chips())
        before[c->groupID()] = c;
    // Nothing is pinned yet, so this is the number of all chip groups shown. After each step the
    // chips in the grid and the absent groups must add up to it.
    const std::size_t groups = before.size();
    const IV2ChipGrid *grid = b.chipGrid();
    const struct {
        const char *name;
        std::function<void()> step;
        QString open;
        std::vector<QString> absent;
    } steps[] = {
        {"open radius", [&] { b.selectChip("radius"); }, "radius", {}},
        {"open crop", [&] { b.selectChip("crop"); }, "crop", {}},
        {"pin shadow", [&] { b.togglePin("shadow"); }, "crop", {"shadow"}},
        {"pin crop, the open one", [&] { b.togglePin("crop"); }, "frame", {"shadow", "crop"}},
        {"unpin both", [&] { b.togglePin("crop"), b.togglePin("shadow"); }, "crop", {}},
        {"a rebuild of the same layout", [&] { b.rebuild(panel.layout(), "global"); }, "crop", {}},
    };
    // Each step starts from the state the last one left. With shadow and then crop pinned, frame
    // is the first candidate; once both are unpinned, crop reopens because it was the last chip
    // chosen.
    for (const auto &s : steps) {
        s.step();
        // Widgets released with deleteLater() wait for this event, which processEvents() does not
        // deliver here. Without the line a pinned group's chip could still be alive when the null
        // check reads it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(); // rows laid out anew show their chips on the next turn
        EXPECT_EQ(b.chipGrid(), grid) << s.name;
        int marked = 0;
        std::map<QString, QPointer<IV2Chip>> now;
        for (IV2Chip *c : b.chipGrid()->chips()) {
            const std::string id = c->groupID().toStdString();
            // A group unpinned in this step has no entry from the step before, so its chip may be
            // a new one.
            if (before.count(c->groupID())) {
                EXPECT_EQ(c, before[c->groupID()].data()) << s.name << ": a new chip for " << id;
            }
            EXPECT_TRUE(c->isVisibleTo(panel.container())) << s.name << " " << id;
            EXPECT_EQ(c->isSelectedChip, c->groupID() == s.open) << s.name << " " << id;
            marked += c->isSelectedChip;
            now[c->groupID()] = c;
        }
        EXPECT_EQ(marked, 1) << s.name;
        EXPECT_EQ(b.editorCard()->groupID(), s.open) << s.name;
        for (const QString &id : s.absent) {
            EXPECT_EQ(chip(b, id), nullptr) << s.name;
            // The map holds the chips of the last step. The chip of shadow is thus checked in the
            // step that pins it and passed over in the next, where shadow is still absent.
            if (before.count(id)) {
                EXPECT_TRUE(before[id].isNull()) << s.name << ": the pinned group's chip stays";
            }
        }
        EXPECT_EQ(now.size() + s.absent.size(), groups) << s.name;
        before = now;
    }
    // Clicking a kept chip opens its group, as a new one did.
    QTest::mouseClick(before["outline"], Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(b.editorCard()->groupID(), "outline");
}

// A chip click changes the open card and the chips' marks only: the preset section, the main
// cards, the pin section and the pinned cards stay where they are, the same views, never hidden
// and shown again; the panel's views stay as many as before.
TEST_F(IV2PanelBuilderTest, AChipClickLeavesTheOtherCardsInPlace) {
    test::SamplePanel panel(12);
    IV2PanelBuilder &b = panel.builder();
    b.rebuild(panel.layout(), "global");
    b.togglePin("shadow");
    b.togglePin("rotate");
    b.selectChip("crop");
    panel.container()->resize(268, 2000);
    panel.container()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.container()));
    // Opening radius first makes the loop's first step, crop, a real change. The two calls after
    // it finish pending deletions and layout before anything is recorded.
    b.selectChip("radius");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();

    // Counts events and returns false, so the widget still handles them. A card hidden and shown
    // again within one step ends at the same geometry, and these counts are what gives it away.
    struct Watch : QObject {
        int shows = 0, hides = 0;
        bool eventFilter(QObject *, QEvent *e) override {
            shows += e->type() == QEvent::Show;
            hides += e->type() == QEvent::Hide;
            return false;
        }
    };
    std::vector<std::pair<std::string, QWidget *>> stay = {{"preset header", b.presetHeader()},
                                                           {"chip grid", b.chipGrid()}};
    for (const auto &[group, card] : b.mainCards())
        stay.emplace_back("main " + group.id.toStdString(), card);
    for (IV2EditorCard *card : b.pinnedCards())
        stay.emplace_back("pinned " + card->groupID().toStdString(), card);
    const QList<QWidget *> arranged = b.stack()->arrangedWidgets();
    // The pin section's header is found by its title among the direct children of the arranged
    // widgets. If the title changes, the assertion below stops the test before a null pointer is
    // watched.
    QWidget *pinHeader = nullptr;
    for (QWidget *w : arranged)
        for (QLabel *label : w->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
            if (label->text() == LE(QStringLiteral("ピン留め — 本命に常設")))
                pinHeader = w;
    ASSERT_NE(pinHeader, nullptr);
    stay.emplace_back("pin header", pinHeader);
    // Held by pointer because a QObject cannot be copied or moved, and because the filters must
    // keep their addresses while the vector grows.
    std::vector<std::unique_ptr<Watch>> watches;
    std::map<QWidget *, QRect> places;
    for (const auto &[name, w] : stay) {
        ASSERT_NE(w, nullptr) << name;
        watches.push_back(std::make_unique<Watch>());
        w->installEventFilter(watches.back().get());
        places[w] = w->geometry();
    }
    // Counts every widget below the container, so an old card or row of chips left behind by a
    // click shows up as a larger number.
    const auto views = panel.container()->findChildren<QWidget *>().size();

    // Each entry differs from the group open before it, so each pass really swaps the card. Coming
    // back to crop shows that repeated changes do not pile up views.
    for (const char *open : {"crop", "radius", "crop"}) {
        SCOPED_TRACE(open);
        b.selectChip(open);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        EXPECT_EQ(b.editorCard()->groupID(), open);
        for (std::size_t i = 0; i < stay.size(); ++i) {
            EXPECT_EQ(watches[i]->shows, 0) << stay[i].first;
            EXPECT_EQ(watches[i]->hides, 0) << stay[i].first;
            EXPECT_EQ(stay[i].second->geometry(), places[stay[i].second]) << stay[i].first;
        }
        // The open card alone changed place in the panel.
        QList<QWidget *> expected = arranged;
        // The open card stands second from the end. Its old pointer is replaced without being
        // read, so the check holds whether the builder keeps that card or makes a new one.
        expected[expected.size() - 2] = b.editorCard();
        EXPECT_EQ(b.stack()->arrangedWidgets(), expected);
        EXPECT_EQ(panel.container()->findChildren<QWidget *>().size(), views);
    }
}
