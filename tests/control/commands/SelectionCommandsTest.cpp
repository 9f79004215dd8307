/*
 * Sends history, delete, layer, card and summary commands to a document of three small rectangles
 * and checks the replies against the document itself. The undo stack serves as a second witness: a
 * command that changes nothing must leave its size alone. The parser for summary field names is
 * also called directly, to pin down how it splits and trims.
 */
#include "control/commands/SelectionCommands.h"
#include "DispatcherFixture.h"
#include "canvas/automation/GeometryOps.h"
#include "canvas/layout/CardLayout.h"

#include <gtest/gtest.h>

namespace pictavo {
namespace {

using json = nlohmann::json;

// Three small rectangles behind a real dispatcher.
class SelectionCommandsTest : public test::DispatcherFixture {
protected:
    SelectionCommandsTest() : DispatcherFixture(3) {}
};

TEST_F(SelectionCommandsTest, HistoryAnswersWithoutAnEditorAndOthersRefuse) {
    host.editors.clear();
    // Without an editor undo and redo still answer ok, with -1 in place of a count. The select
    // command answers "bad args" where count names the missing editor.
    EXPECT_EQ(send({{"cmd", "undo"}}), (json{{"ok", true}, {"annotations", -1}}));
    EXPECT_EQ(send({{"cmd", "redo"}}), (json{{"ok", true}, {"annotations", -1}}));
    EXPECT_EQ(send({{"cmd", "count"}}), (json{{"ok", false}, {"error", "no editor"}}));
    EXPECT_EQ(send({{"cmd", "select"}, {"index", 0}}),
              (json{{"ok", false}, {"error", "bad args"}}));
}

TEST_F(SelectionCommandsTest, DeleteAndUndoRoundTrip) {
    // Index 9 does not exist and is skipped, so two are deleted and one is left. One undo brings
    // both back, which shows that the delete is a single step.
    const json deleted = send({{"cmd", "delete"}, {"indices", {0, 2, 9}}});
    EXPECT_EQ(deleted, (json{{"ok", true}, {"deleted", 2}, {"annotations", 1}}));
    EXPECT_EQ(send({{"cmd", "undo"}}), (json{{"ok", true}, {"annotations", 3}}));
    EXPECT_EQ(send({{"cmd", "redo"}}), (json{{"ok", true}, {"annotations", 1}}));
}

TEST_F(SelectionCommandsTest, MoveLayerMovesCardAndAnnotationsAndSkipsNoOps) {
    // Z positions count the card together with the annotations, from back to front. With the card
    // at 2 the order is a0, a1, card, a2.
    EXPECT_EQ(send({{"cmd", "moveLayer"}, {"toZ", 2}})["cardZ"], 2);
    EXPECT_EQ(doc().framing.cardLayerIndex, 2);
    const std::size_t steps = doc().undoStack.size();
    // The annotation at index 2 sits at position 3 (above the card): moving it there is nothing.
    const json same = send({{"cmd", "moveLayer"}, {"annIndex", 2}, {"toZ", 3}});
    EXPECT_EQ(same, (json{{"ok", true}, {"cardZ", 2}, {"requestedZ", 3}}));
    EXPECT_EQ(doc().undoStack.size(), steps);
    // The backmost annotation to the front: it becomes index 2, the card drops to 1.
    const QPointF first = doc().annotations()[0].start;
    // A toZ of 99 is past the end and means the front: a0, a1, card, a2 becomes a1, card, a2, a0.
    // Counting annotations alone, a0 is now at index 2, and the card has slid from 2 to 1.
    const json moved = send({{"cmd", "moveLayer"}, {"annIndex", 0}, {"toZ", 99}});
    EXPECT_EQ(moved["newIndex"], 2);
    EXPECT_EQ(moved["cardZ"], 1);
    EXPECT_GT(moved["newId"].get<std::int64_t>(), 0);
    EXPECT_EQ(doc().annotations()[2].start, first);
    EXPECT_EQ(doc().selection(), (std::set<std::int64_t>{2}));
    EXPECT_EQ(doc().undoStack.size(), steps + 1);
    // A bad index changes nothing.
    EXPECT_FALSE(send({{"cmd", "moveLayer"}, {"annIndex", 7}}).contains("newIndex"));
    EXPECT_EQ(doc().undoStack.size(), steps + 1);
}

TEST_F(SelectionCommandsTest, BareMoveCardCentresAndReportsTheLayout) {
    // These start values are off centre, so the reset made by a moveCard without arguments becomes
    // visible.
    doc().framing.bgAlignX = 0;
    doc().framing.bgAlignY = 1;
    doc().framing.bgOffsetX = 7;
    const json before = GeometryOps::debugAnnWorldStart(editor->view, 0);
    const json reply = send({{"cmd", "moveCard"}});
    EXPECT_EQ(doc().framing.bgAlignX, 0.5);
    EXPECT_EQ(doc().framing.bgAlignY, 0.5);
    EXPECT_EQ(doc().framing.bgOffsetX, 0);
    const BGLayout layout = doc().layout();
    EXPECT_EQ(reply["card"],
              (json{layout.card.x(), layout.card.y(), layout.card.width(), layout.card.height()}));
    EXPECT_EQ(reply["canvas"], (json{layout.canvas.width(), layout.canvas.height()}));
    EXPECT_EQ(reply["imgOrigin"], GeometryOps::debugImageOriginXY(editor->view));
    // Nothing was selected: the annotations stay where they were on the canvas.
    EXPECT_EQ(reply["ann0World"], before);
    // An arrow press (right, by default) nudges the selection one point.
    send({{"cmd", "select"}, {"index", 0}});
    const QPointF start = at(0).start;
    const json nudged = send({{"cmd", "arrow"}});
    EXPECT_EQ(at(0).start, start + QPointF(1, 0));
    EXPECT_GT(nudged["ann0World"][0].get<double>(), reply["ann0World"][0].get<double>());
}

TEST_F(SelectionCommandsTest, SummaryFieldSets) {
    struct Case {
        json fields;
        bool compact;
        std::set<std::string> keys;
    };
    const std::set<std::string> compactKeys{"index", "id", "tool", "text",    "x",
                                            "y",     "w",  "h",    "animTIn", "animTOut"};
    // Names may come as comma-separated text, as a JSON array inside a string or as a real array.
    // Unknown and blank names are dropped, and index and id are present in each case. Null means
    // that the request has no fields key; 42 is sent but names no fields, so compact picks the
    // set.
    const Case cases[] = {
        {"tool, text", false, {"index", "id", "tool", "text"}},
        {"[\"x\"]", false, {"index", "id", "x"}},
        {json::array({"y", "nope"}), false, {"index", "id", "y"}},
        {"tool, \xC2\xA0 ,text", false, {"index", "id", "tool", "text"}},
        {nullptr, true, compactKeys},
        {42, true, compactKeys},
    };
    for (const Case &c : cases) {
        json request{{"cmd", "annoSummary"}, {"index", 1}};
        if (!c.fields.is_null())
            request["fields"] = c.fields;
        if (c.compact)
            request["compact"] = true;
        const json reply = send(request);
        ASSERT_EQ(reply["items"].size(), 1u) << c.fields;
        std::set<std::string> keys;
        for (const auto &[key, value] : reply["items"][0].items())
            keys.insert(key);
        EXPECT_EQ(keys, c.keys) << c.fields;
        EXPECT_EQ(reply["items"][0]["index"], 1);
    }
    const json whole = send({{"cmd", "annoSummary"}});
    ASSERT_EQ(whole["items"].size(), 3u);
    EXPECT_EQ(whole["items"][2]["tool"], "rect");
    EXPECT_EQ(whole["items"][2]["color"], "#0000FF@1.00");
    EXPECT_EQ(whole["items"][2]["x"], 20);
}

TEST_F(SelectionCommandsTest, SummaryFieldTextTrimsSpaceSeparatorsButNotLineBreaks) {
    using SelectionCommands::summaryFieldNames;
    // Empty pieces are dropped before trimming, not after. The nothing between ",," disappears,
    // but a piece of two no-break spaces survives the split and is then trimmed to "". The caller
    // has to cope with that empty name.
    EXPECT_EQ(summaryFieldNames("\ttool\xC2\xA0,, text "),
              (std::vector<std::string>{"tool", "text"}));
    EXPECT_EQ(summaryFieldNames("a,\xC2\xA0\xC2\xA0,b"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(summaryFieldNames("x\n"), (std::vector<std::string>{"x\n"}));
    EXPECT_EQ(summaryFieldNames("[\"a b\"]"), (std::vector<std::string>{"a b"}));
}

TEST_F(SelectionCommandsTest, SummaryCutsLongTextsAtTwelveGraphemes) {
    std::vector<Annotation> list = doc().annotations();
    // The "e" and its combining accent are two code units but one grapheme, so the text has 1 + 11
    // + 2 = 14 graphemes in 15 units. The cut keeps the accented letter and the eleven "a", then
    // adds an ellipsis; textLength reports the full 14. The second text has exactly twelve and
    // stays whole.
    list[0].text = QString::fromUtf8("e\xCC\x81") + QString(11, QLatin1Char('a')) + "bc";
    list[1].text = "twelve chars";
    doc().setAnnotations(std::move(list));
    const json items = send({{"cmd", "annoSummary"}})["items"];
    EXPECT_EQ(items[0]["text"], "e\xCC\x81" + std::string(11, 'a') + "\xE2\x80\xA6");
    EXPECT_EQ(items[0]["textLength"], 14);
    EXPECT_EQ(items[0]["textTruncated"], true);
    EXPECT_EQ(items[1]["text"], "twelve chars");
    EXPECT_FALSE(items[1].contains("textTruncated"));
}

} // namespace
} // namespace pictavo
