/*
 * Feeds JSON text and files to AnnotationImport and checks what comes out: a list of annotations,
 * or a reply object with "ok" false and an exact error. The table tests go through importOf, which
 * folds both outcomes into one JSON value, so array means imported and object means refused. The
 * editor tests write a file and import it into a live document, then compare stored annotations,
 * undo depth and selection with what was there before. The last test runs extreme inputs through
 * the same check the fuzz target uses.
 */
#include "editor/window/AnnotationImport.h"
#include "../document/DocumentTestSupport.h"
#include "AnnotationImportCheck.h"
#include "EditorWindowFixture.h"
#include "TestEnvironment.h"
#include "editor/window/EditorControlHooks.h"

#include <fstream>

using namespace pictavo;
using namespace pictavo::test;
using nlohmann::json;

namespace {

// Compared whole with the reply's "tools" field and used as the tail of two error messages, so
// order, spacing and punctuation all count. The gap at 14 is deliberate in the expectations: that
// number is refused as 'crop', while 21 is accepted.
const std::string kToolTable =
    "1=arrow, 2=line, 3=leader, 4=pencil, 5=rect, 6=ellipse, 7=highlight, 8=blur, 9=counter, "
    "10=text, 11=callout, 12=spotlight, 13=magnifier, 15=object, 16=triangle, 17=star, "
    "18=polygon, 19=curve, 20=heart, 21=pen";

// Returns the failure object as it is, or an array with each annotation parsed back from its own
// toJsonText, so expectations read the stored form and not the input. Callers assert is_array or
// is_object before indexing. The path is just a label here; it reappears in the "invalid JSON"
// reply.
json importOf(const std::string &text) {
    auto outcome = AnnotationImport::decodeText(text, "/x/a.json");
    if (auto *failure = std::get_if<json>(&outcome))
        return *failure;
    json list = json::array();
    for (const Annotation &a : std::get<std::vector<Annotation>>(outcome))
        list.push_back(json::parse(a.toJsonText()));
    return list;
}

std::string writeImportFile(const std::string &name, const std::string &text) {
    const auto path = test::tempHome() / ("import-" + name);
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before its path is returned. A second call with the same name replaces the content.
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

} // namespace

// Items that import: what the stored annotation holds afterwards.
TEST(AnnotationImportAccepts, ConveniencesBecomeSchemaForm) {
    struct Case {
        const char *item;
        std::int64_t tool;
        json start;
        json end;
    };
    // Start plus size gives the end: 10+100 and 20+50 make [110, 70]. Without an end or a full
    // size the end equals the start, so "w" alone changes nothing. A third number in a point is
    // ignored, an unreadable start falls back to "x" and "y", and 2.7 is cut to tool 2.
    const Case cases[] = {
        {R"({"tool": "rect", "x": 10, "y": 20, "w": 100, "h": 50})", 5, {10, 20}, {110, 70}},
        {R"({"tool": "rect", "start": {"x": 5, "y": 6}})", 5, {5, 6}, {5, 6}},
        {R"({"tool": "TEXT", "start": [1, 2, 99], "end": {"x": 3, "y": 4}})", 10, {1, 2}, {3, 4}},
        {R"({"tool": "text", "start": "here", "x": 7, "y": 8})", 10, {7, 8}, {7, 8}},
        {R"({"tool": "oval"})", 6, {0, 0}, {0, 0}},
        {R"({"tool": "arrowLine", "x": 1, "y": 1, "w": 2})", 1, {1, 1}, {1, 1}},
        {R"({"tool": 2.7})", 2, {0, 0}, {0, 0}},
        {R"({"tool": 21})", 21, {0, 0}, {0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        // One item per array, so every failure of these tables is reported at annotations[0].
        const json out = importOf(std::string("[") + c.item + "]");
        ASSERT_TRUE(out.is_array()) << out.dump();
        // Fatal on purpose: the lines below index out[0], which must exist.
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0]["tool"], c.tool);
        EXPECT_EQ(out[0]["start"], c.start);
        EXPECT_EQ(out[0]["end"], c.end);
    }
}

TEST(AnnotationImportAccepts, ColoursDefaultToLightRedAndNamesBecomeComponents) {
    const json out = importOf(
        R"([{"tool": "rect"}, {"tool": "rect", "color": "#0000ff", "fillColor": [0, 1, 0, 1]}])");
    ASSERT_TRUE(out.is_array()) << out.dump();
    // Compared exactly, so 0.27 has to survive storing and writing as that very number, not as a
    // widened float.
    EXPECT_EQ(out[0]["color"], json({1.0, 0.27, 0.27, 1.0}));
    // A hex colour carries no alpha and gets 1.0; 0000ff becomes 0, 0, 1.
    EXPECT_EQ(out[1]["color"], json({0.0, 0.0, 1.0, 1.0}));
    EXPECT_EQ(out[1]["fillColor"], json({0.0, 1.0, 0.0, 1.0}));
}

// Items that fail: the exact reply, with "tools" only for the tool-name failures.
TEST(AnnotationImportRefuses, EachFailureHasItsReply) {
    // Begins with the closing bracket because the offending value is written just before it: "(got
    // 22" + "). Pass a name". The editing-mode text below starts with a closing quote for the same
    // reason.
    const std::string missingTool = "). Pass a name (\"text\") or a number: " + kToolTable;
    const std::string editingMode = "' is an editing mode, not an annotation. Valid: " + kToolTable;
    struct Case {
        const char *item;
        std::string error;
        bool tools;
    };
    // The numbers probe the edges of the integer conversion: 1e300 fits no integer type, and
    // 18446744073709551615 fits only an unsigned 64-bit one and would turn into -1 if taken as
    // signed. Each must be echoed as given. An absent tool reads as nil. Names are not freely
    // case-blind: "arrowLine" is accepted above, "Arrowline" is refused here. An unreadable start
    // fails when no "x" and "y" stand in for it, and "w" and "h" do not rescue a malformed end.
    const Case cases[] = {
        {R"({"tool": "Arrowline"})",
         "annotations[0].tool: unknown tool name 'Arrowline'. Valid names: arrow, line, leader, "
         "pencil, rect, ellipse, highlight, blur, counter, text, callout, spotlight, magnifier, "
         "object, triangle, star, polygon, curve, heart, pen",
         true},
        {R"({"tool": "select"})", "annotations[0].tool: 'select" + editingMode, false},
        {R"({"tool": 14})", "annotations[0].tool: 'crop" + editingMode, false},
        {R"({"tool": 22})", "annotations[0]: missing or unknown tool (got 22" + missingTool, true},
        {R"({"tool": -1})", "annotations[0]: missing or unknown tool (got -1" + missingTool, true},
        {R"({"tool": 1e300})", "annotations[0]: missing or unknown tool (got 1e+300" + missingTool,
         true},
        {R"({"tool": -1e300})",
         "annotations[0]: missing or unknown tool (got -1e+300" + missingTool, true},
        {R"({"tool": 18446744073709551615})",
         "annotations[0]: missing or unknown tool (got 18446744073709551615" + missingTool, true},
        {R"({"tool": true})", "annotations[0]: missing or unknown tool (got true" + missingTool,
         true},
        {R"({"x": 1})", "annotations[0]: missing or unknown tool (got nil" + missingTool, true},
        {R"({"tool": "text", "start": "here"})", "annotations[0].start: expected [x, y]", false},
        {R"({"tool": "rect", "end": [1], "w": 5, "h": 5})", "annotations[0].end: expected [x, y]",
         false},
        {R"({"tool": "rect", "fillColor": "notacolour"})",
         "annotations[0].fillColor: unparseable color notacolour (use [r,g,b(,a)] 0..1, "
         "\"#rrggbb\" or a CSS name)",
         false},
        {R"({"tool": "rect", "outlineColor": 3})",
         "annotations[0].outlineColor: unparseable color 3 (use [r,g,b(,a)] 0..1, \"#rrggbb\" or "
         "a CSS name)",
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        const json out = importOf(std::string("[") + c.item + "]");
        ASSERT_TRUE(out.is_object()) << out.dump();
        EXPECT_EQ(out["ok"], false);
        EXPECT_EQ(out["error"], c.error);
        EXPECT_EQ(out.contains("tools"), c.tools);
        // Reading a missing key of a const json is not allowed, so the value is looked at only
        // where it is expected.
        if (c.tools) {
            EXPECT_EQ(out["tools"], kToolTable);
        }
        // Counting the keys catches extra ones: "ok" and "error" make two, "tools" makes three.
        EXPECT_EQ(out.size(), c.tools ? 3u : 2u);
    }
}

TEST(AnnotationImportRefuses, DecoderFailuresNameTheItemAndKey) {
    const json wrongType = importOf(R"([{"tool": "rect"}, {"tool": "rect", "lineWidth": "x"}])");
    // rfind with position 0 is a starts-with test. Only the item index, counted from zero, and the
    // key are pinned; the rest of the message is left open.
    EXPECT_EQ(wrongType["error"].get<std::string>().rfind("annotations[1].lineWidth: expected ", 0),
              0u)
        << wrongType.dump();
    // An explicit null is not the same as an absent key: without "color" the item gets the
    // default, with null it is refused.
    const json null = importOf(R"([{"tool": "rect", "color": null}])");
    EXPECT_EQ(null["error"].get<std::string>().rfind("annotations[0].color: ", 0), 0u)
        << null.dump();
}

TEST(AnnotationImportRefuses, WholeFileProblems) {
    const auto tooLarge = writeImportFile("large.json", "[]");
    // Grows the two-byte file to one byte past the limit. The padding is zero bytes, which would
    // not parse, so the "too large" reply also shows that the size is checked before the content.
    std::filesystem::resize_file(tooLarge, AnnotationImport::maxFileBytes + 1);
    struct Case {
        std::string path;
        std::string error;
    };
    // An array with one non-object in it gets the same refusal as a lone object, hence "(got
    // array)". A bare 42 is reported as invalid JSON, and a directory counts as an unreadable
    // file.
    const Case cases[] = {
        {writeImportFile("object.json", R"({"tool": "rect"})"),
         "expected a JSON array of annotation objects (got object)"},
        {writeImportFile("mixed.json", R"([{"tool": "rect"}, 3])"),
         "expected a JSON array of annotation objects (got array)"},
        {writeImportFile("number.json", "42"), "invalid JSON: "},
        {writeImportFile("broken.json", "[{"), "invalid JSON: "},
        {"/nonexistent/pictavo/a.json", "cannot read file: "},
        {std::filesystem::temp_directory_path().string(), "cannot read file: "},
        {tooLarge, "file too large: "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        auto outcome = AnnotationImport::decodeFile(c.path);
        ASSERT_TRUE(std::holds_alternative<json>(outcome));
        const json reply = std::get<json>(outcome);
        EXPECT_EQ(reply["ok"], false);
        // A trailing space in the table marks a message that ends with the path, so "invalid JSON:
        // " is expected as "invalid JSON: " plus c.path.
        const std::string expected =
            c.error.back() == ' ' ? c.error + c.path : c.error; // the path-naming replies
        EXPECT_EQ(reply["error"], expected);
    }
    std::filesystem::remove(tooLarge);
}

// Applying to an editor: all or nothing, one undo step, replace keeps the video clips.
using AnnotationImportApply = EditorWindowTest;

TEST_F(AnnotationImportApply, AFailingThirdItemImportsNothing) {
    AnnotationEditor::present(shot(writeShot("import-a.png")));
    AnnotationEditor *e = AnnotationEditor::debugCurrent();
    ASSERT_NE(e, nullptr);
    // Gives the document something to lose: a replace that cleared the old annotations before
    // decoding the whole file would show up below.
    addRectangle(*e);
    CanvasDocument &doc = e->canvas()->document();
    const auto before = storedForm(doc.annotations());
    const std::size_t depth = doc.undoStack.size();
    const auto path = writeImportFile(
        "third.json", R"([{"tool": "rect"}, {"tool": "text"}, {"tool": "select"}])");
    // The last argument selects replace; false appends. Items 0 and 1 are good, so only decoding
    // everything first leaves the document untouched.
    const json reply = EditorControlHooks::debugImportAnnotations(*e, path, true);
    EXPECT_EQ(reply["ok"], false);
    EXPECT_EQ(reply["error"].get<std::string>().rfind("annotations[2].tool", 0), 0u);
    EXPECT_EQ(storedForm(doc.annotations()), before);
    EXPECT_EQ(doc.undoStack.size(), depth);
}

TEST_F(AnnotationImportApply, SuccessIsOneUndoStepAndReplaceKeepsVideoClips) {
    AnnotationEditor::present(shot(writeShot("import-b.png")));
    AnnotationEditor *e = AnnotationEditor::debugCurrent();
    ASSERT_NE(e, nullptr);
    CanvasDocument &doc = e->canvas()->document();
    Annotation clip(Tool::object, {0, 0}, {50, 50}, Color::rgba(0, 0, 0));
    clip.videoObjectPath = QStringLiteral("/m/clip.mov");
    Annotation plain(Tool::rect, {1, 1}, {9, 9}, Color::rgba(0, 1, 0));
    // The clip sits between two plain shapes, so it can survive the replace only by what it is,
    // not by where it stands.
    doc.setAnnotations({plain, clip, plain});
    doc.setSelection({0});
    const auto before = storedForm(doc.annotations());

    const auto path =
        writeImportFile("two.json", R"([{"tool": "rect", "x": 1, "y": 2}, {"tool": "counter"}])");
    const json appended = EditorControlHooks::debugImportAnnotations(*e, path, false);
    // "imported" counts the file's items, "annotations" the document's total afterwards: 3 + 2 =
    // 5.
    EXPECT_EQ(appended, json({{"ok", true}, {"imported", 2}, {"annotations", 5}}));
    EXPECT_TRUE(doc.selection().empty());
    // A single undo has to take back both appended items, which proves they went in as one step.
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(storedForm(doc.annotations()), before);

    const json replaced = EditorControlHooks::debugImportAnnotations(*e, path, true);
    // The two plain rectangles go and the clip stays: 1 + 2 = 3, with the clip first and the new
    // items after it in file order.
    EXPECT_EQ(replaced, json({{"ok", true}, {"imported", 2}, {"annotations", 3}}));
    ASSERT_EQ(doc.annotations().size(), 3u);
    EXPECT_EQ(doc.annotations()[0].videoObjectPath, QStringLiteral("/m/clip.mov"));
    EXPECT_EQ(doc.annotations()[1].tool, Tool::rect);
    EXPECT_EQ(doc.annotations()[2].tool, Tool::counter);

    const std::size_t depth = doc.undoStack.size();
    const json empty =
        EditorControlHooks::debugImportAnnotations(*e, writeImportFile("empty.json", "[]"), true);
    // Replacing with an empty list is a real edit: the two imported items go, the clip remains,
    // and one undo step is recorded.
    EXPECT_EQ(empty, json({{"ok", true}, {"imported", 0}, {"annotations", 1}}));
    EXPECT_EQ(doc.undoStack.size(), depth + 1);
}

// Inputs the fuzz target found worth keeping: huge numbers, deep nesting, items of every type.
TEST(AnnotationImportFuzzSeeds, EveryInputEndsInAnnotationsOrAReply) {
    // Balanced, so well-formed, but deep enough to exhaust the stack of a parser or destructor
    // that recurses per level. The second text hides the nesting under a key of an item.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::string deepItem =
        R"([{"tool": "rect", "extra": )" + std::string(5000, '[') + std::string(5000, ']') + "}]";
    const std::string inputs[] = {
        "",
        "[]",
        deep,
        deepItem,
        R"([{"tool": 1e300}, {"tool": -1e300}])",
        R"([{"tool": 1e999}])",
        R"([{"tool": "rect", "x": 1e308, "y": 1e308, "w": 1e308, "h": 1e308}])",
        R"([{"tool": "rect", "start": [1e999, 0]}])",
        R"([{"tool": "rect", "lineWidth": -1e999, "shadows": [{"x": null}]}])",
        R"([null, 1, "a", [], {}])",
        R"([{"tool": "rect", "color": {"r": 1}}, {"tool": "\u0000"}])",
        R"([{"tool": 9223372036854775807}, {"tool": -9223372036854775808}])",
    };
    for (const std::string &input : inputs) {
        // The deep input is 200000 characters long; the trace needs only its beginning.
        SCOPED_TRACE(input.substr(0, 80));
        EXPECT_EQ(pictavo::fuzz::checkAnnotationImport(
                      reinterpret_cast<const std::uint8_t *>(input.data()), input.size()),
                  0);
    }
    const json deepReply = importOf(deep);
    // Refused for its depth alone, with the ordinary parse failure reply.
    EXPECT_EQ(deepReply["error"], "invalid JSON: /x/a.json");
    // Brackets inside texts are no nesting, escaped quotes included.
    const std::string bracketText =
        R"([{"tool": "text", "text": "\"\\)" + std::string(600, '[') + R"("}])";
    const json imported = importOf(bracketText);
    ASSERT_TRUE(imported.is_array()) << imported.dump().substr(0, 200);
    EXPECT_EQ(imported[0]["text"], "\"\\" + std::string(600, '['));
}
