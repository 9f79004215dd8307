/*
 * Checks how a text is given styled runs, split along them and merged back, using requests to the
 * dispatcher and then reading the annotations and the undo depth. The canvas holds a text, a
 * callout and another text, at indices 0, 1 and 2. Splitting and merging change the length of that
 * list, so what an index refers to depends on the steps before it. Refused requests are compared
 * with a state saved beforehand, to show that they leave neither a change nor an undo step.
 */
#include "DispatcherFixture.h"

#include "canvas/layout/FrameHelpers.h"

#include <gtest/gtest.h>

namespace pictavo {
namespace {

using json = nlohmann::json;

// Start and end are the same point, so the annotation is placed by a position alone, with no
// dragged extent.
Annotation runTextAt(const QString &text, QPointF at, double size) {
    Annotation a(Tool::text, at, at, Color::rgba(0, 0, 0));
    a.text = text;
    a.fontSize = size;
    return a;
}

// A five-letter text, a callout and a second text behind a real dispatcher.
class TextRunCommandsTest : public test::DispatcherFixture {
protected:
    // The order matters to the requests below: index 0 is the text that gets runs, index 1 serves
    // the refusals for a wrong type, and index 2 is a text that has no runs.
    TextRunCommandsTest() : DispatcherFixture(0) {
        doc().setAnnotations(
            {runTextAt("Hello", QPointF(20, 30), 24),
             Annotation(Tool::callout, QPointF(0, 0), QPointF(40, 40), Color::rgba(0, 0, 0)),
             runTextAt("World", QPointF(120, 30), 24)});
    }
    std::size_t undoSteps() { return doc().undoStack.size(); }
};

TEST_F(TextRunCommandsTest, SetTextRunsReadsEveryRunBeforeTheCanvasChecksCoverage) {
    const json ok = send({{"cmd", "setTextRuns"},
                          {"index", 0},
                          {"runs",
                           {{{"len", 2}, {"size", 40}, {"color", {1, 0, 0}}},
                            {{"len", 3.9}, {"weight", 700}, {"italic", true}}}}});
    EXPECT_EQ(ok["ok"], true) << ok.dump();
    EXPECT_EQ(ok["index"], 0);
    EXPECT_EQ(ok["runs"], 2);
    EXPECT_TRUE(ok.contains("id"));
    ASSERT_EQ(at(0).textRuns.size(), 2u);
    EXPECT_EQ(at(0).textRuns[0].fontSize, std::optional<double>(40));
    EXPECT_EQ(at(0).textRuns[0].color, (std::optional<std::vector<double>>({1, 0, 0})));
    // The length 3.9 is cut to 3, so the runs add up to 2 + 3 = 5 and cover "Hello" exactly.
    // Rounded to 4 they would add up to 6 and no longer match the text.
    EXPECT_EQ(at(0).textRuns[1].length, 3);
    EXPECT_EQ(at(0).textRuns[1].weight, std::optional<double>(FrameHelpers::nsWeight(700)));
    EXPECT_EQ(at(0).textRuns[1].italic, std::optional<bool>(true));

    // A weight under 100 is already native; the runs may come as the text of a JSON array.
    EXPECT_EQ(send({{"cmd", "setTextRuns"},
                    {"index", 0},
                    {"runs", R"([{"len": 5, "weight": 0.4}])"}})["ok"],
              true);
    EXPECT_EQ(at(0).textRuns[0].weight, std::optional<double>(0.4));

    // Both values are saved after the accepted requests, so they describe the state that every
    // refusal below has to preserve.
    const std::size_t steps = undoSteps();
    const std::vector<TextStyleRun> before = at(0).textRuns;
    struct Case {
        json runs;
        const char *error;
    };
    // Each entry is built to reach one particular check. The runs with a bad colour have length 5,
    // which fits the text, so only the colour can be at fault; the last entry is well formed but
    // adds up to 2 + 2 = 4 against 5 units.
    const Case refusals[] = {
        {nullptr, "runs must be an array of run objects [{len, size?, color?, weight?, "
                  "italic?}]; pass [] to clear"},
        {"not json", "runs must be an array of run objects [{len, size?, color?, weight?, "
                     "italic?}]; pass [] to clear"},
        // Nested far too deep to read: refused as text, never built into a tree and copied.
        {std::string(200000, '[') + std::string(200000, ']'),
         "runs must be an array of run objects [{len, size?, color?, weight?, italic?}]; pass "
         "[] to clear"},
        {json::array({{{"len", 5}}, 3}),
         "runs entries must be objects: [{len, size?, color?, weight?, italic?}]"},
        {json::array({{{"size", 20}}}), "each run needs len (UTF-16 units)"},
        {json::array({{{"len", 5}, {"color", {1, 0}}}}),
         "run color must be [r,g,b] or [r,g,b,a] (0..1)"},
        {json::array({{{"len", 5}, {"color", {1, 0, "x"}}}}),
         "run color must be [r,g,b] or [r,g,b,a] (0..1)"},
        {json::array({{{"len", 2}}, {{"len", 2}}}),
         "runs must cover the whole text exactly: sum(len)=4 but the text is 5 UTF-16 units"},
    };
    for (const Case &c : refusals) {
        json request{{"cmd", "setTextRuns"}, {"index", 0}};
        // A null case stands for a request with no "runs" key at all; it gets the same answer as
        // text that is not JSON.
        if (!c.runs.is_null())
            request["runs"] = c.runs;
        EXPECT_EQ(send(request), (json{{"ok", false}, {"error", c.error}})) << c.runs.dump();
    }
    // Compared once after the whole loop, so a single refusal that had applied part of its runs
    // would show up here.
    EXPECT_EQ(at(0).textRuns, before);
    EXPECT_EQ(undoSteps(), steps);

    EXPECT_EQ(send({{"cmd", "setTextRuns"}, {"index", 1}, {"runs", json::array()}})["error"],
              "not a text annotation");
    // With neither an index nor an id there is no target, and the reply is "bad index" even though
    // the runs are valid.
    EXPECT_EQ(send({{"cmd", "setTextRuns"}, {"runs", json::array()}})["error"], "bad index");
    EXPECT_EQ(send({{"cmd", "setTextRuns"}, {"index", 0}, {"runs", json::array()}})["runs"], 0);
    EXPECT_TRUE(at(0).textRuns.empty());
}

// Split by command, then merge the pieces back: one undo step each, the ids kept.
TEST_F(TextRunCommandsTest, SplitThenMergeByCommand) {
    // Runs of 2 and 3 units set the place of the cut: "He" and "llo", the second at size 40. The
    // reply also supplies the id by which the split is addressed.
    const json hello = send({{"cmd", "setTextRuns"},
                             {"index", 0},
                             {"runs", {{{"len", 2}}, {{"len", 3}, {"size", 40}}}}});
    const std::int64_t id = hello["id"];
    const std::size_t steps = undoSteps();

    const json split = send({{"cmd", "splitTextRuns"}, {"id", id}});
    EXPECT_EQ(split, (json{{"ok", true}, {"indices", {0, 1}}, {"count", 2}}));
    EXPECT_EQ(at(0).text, "He");
    EXPECT_EQ(at(1).text, "llo");
    EXPECT_EQ(at(1).fontSize, 40);
    EXPECT_EQ(undoSteps(), steps + 1);

    // The indices are passed in reverse, yet the result reads "Hello"; joining in the order of the
    // request would give "lloHe".
    const json merged = send({{"cmd", "mergeTexts"}, {"indices", {1, 0}}});
    EXPECT_EQ(merged["ok"], true) << merged.dump();
    EXPECT_EQ(merged["index"], 0);
    EXPECT_EQ(at(0).text, "Hello");
    EXPECT_EQ(undoSteps(), steps + 2);
    // The merged text is styled as its largest fragment and keeps that fragment's id.
    EXPECT_EQ(at(0).fontSize, 40);
    EXPECT_TRUE(merged.contains("id"));

    // The split had moved the callout to index 2; after the merge it is back at 1, and the text
    // without runs is at 2 again.
    EXPECT_EQ(send({{"cmd", "splitTextRuns"}, {"index", 1}})["error"], "not a text annotation");
    EXPECT_EQ(send({{"cmd", "splitTextRuns"}, {"index", 2}})["error"],
              "the text has no partial styles (runs) to split");
    EXPECT_EQ(send({{"cmd", "splitTextRuns"}})["error"], "bad index");
    const json needsTwo{{"ok", false},
                        {"error", "pass indices: [i, j, ...] \xE2\x80\x94 two or more text "
                                  "annotations"}};
    // One entry is too few whatever it points to: index 3 does not exist here, but the reply asks
    // for two or more.
    EXPECT_EQ(send({{"cmd", "mergeTexts"}, {"indices", {3}}}), needsTwo);
    EXPECT_EQ(send({{"cmd", "mergeTexts"}}), needsTwo);
    // Two entries pass the length check but name the same annotation, so a different refusal
    // answers. In the request after it the indices differ, and the callout is what gets refused.
    EXPECT_EQ(send({{"cmd", "mergeTexts"}, {"indices", {0, 0}}})["error"],
              "select two or more text annotations");
    EXPECT_EQ(send({{"cmd", "mergeTexts"}, {"indices", {0, 1}}})["error"], "not a text annotation");
    EXPECT_EQ(undoSteps(), steps + 2);
}

} // namespace
} // namespace pictavo
