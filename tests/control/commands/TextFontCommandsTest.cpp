/*
 * Sends the text and font commands through the dispatcher and checks both the JSON reply and the
 * document or text editor it should have changed. The fixture appends one text annotation behind
 * the one that is already there, so the requests address it as index 1. Commands without an index
 * act on the selection, or on the whole document in the case of a replacement, which is why some
 * tests select first. The font tests compare replies with the machine's own fonts and run
 * fc-match, fc-list and pngcheck as separate programs.
 */
#include "DispatcherFixture.h"

#include "canvas/interaction/text/DecoTextView.h"
#include "canvas/interaction/text/InCanvasTextEditor.h"
#include "canvas/automation/TextDrivers.h"
#include "control/commands/TextFontCommands.h"
#include "document/text/AnnotationFont.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <set>

namespace pictavo::test {
namespace {

using json = nlohmann::json;

class TextFontCommandsTest : public DispatcherFixture {
protected:
    // The list is taken, extended and set back, which leaves the text last, at index 1. Its family
    // and weight are the values that an italic-only setFont must leave untouched.
    TextFontCommandsTest() : DispatcherFixture(1) {
        auto list = doc().annotations();
        Annotation text(Tool::text, {40, 40}, {40, 40}, Color::rgba(0, 0, 0));
        text.text = "Hello";
        text.fontFamily = QStringLiteral("DejaVu Serif");
        text.fontWeight = 0.4;
        list.push_back(text);
        doc().setAnnotations(list);
    }
};

// Lines of a program's standard output.
QStringList outputLines(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    // Skipping empty parts drops the empty string after the final newline, so a program that
    // prints nothing gives an empty list and not one blank line.
    return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

TEST_F(TextFontCommandsTest, SelTextClampsToTheEditedText) {
    // With no text being edited the request is refused outright. Once an editor is open, the cases
    // below are clamped and answered ok.
    EXPECT_EQ(send({{"cmd", "selText"}, {"loc", 5}, {"len", 100}}),
              (json{{"ok", false},
                    {"error", "no text is being edited, or loc/len lie outside its text"}}));
    TextDrivers::debugBeginNewText(editor->view, {10, 10}, "abcdefg");
    // The text has 7 characters, so positions run from 0 to 7. Start 5 with length 100 stops at 7;
    // start -3 becomes 0 before the length 2 is added, giving 0 to 2; start 9 becomes 7 and leaves
    // an empty selection. The string "2" reads as 0, and 1.5, not being a whole number, reads as
    // length 0.
    const struct {
        json loc, len;
        int from, to;
    } cases[] = {{5, 100, 5, 7}, {-3, 2, 0, 2}, {9, 1, 7, 7}, {"2", 1, 0, 1}, {2, 1.5, 2, 2}};
    for (const auto &c : cases) {
        EXPECT_EQ(send({{"cmd", "selText"}, {"loc", c.loc}, {"len", c.len}}), (json{{"ok", true}}));
        const auto range = editor->view.textEditor().textView()->selection();
        // The two ends are put in order first, so the check holds whichever end of the selection
        // the editor stores first.
        EXPECT_EQ(std::min(range.first, range.second), c.from) << c.loc << " " << c.len;
        EXPECT_EQ(std::max(range.first, range.second), c.to) << c.loc << " " << c.len;
    }
}

TEST_F(TextFontCommandsTest, SetFontTouchesOnlyTheKeysGiven) {
    // setFont carries no index in this test and writes to the selected annotation, so this step
    // has to come first.
    send({{"cmd", "select"}, {"index", 1}});
    EXPECT_EQ(send({{"cmd", "setFont"}, {"italic", true}}), (json{{"ok", true}}));
    EXPECT_EQ(at(1).fontFamily, QStringLiteral("DejaVu Serif"));
    EXPECT_DOUBLE_EQ(at(1).fontWeight, 0.4);
    EXPECT_TRUE(at(1).isItalic);
    // A value of the wrong type is skipped without failing the request: "no" is not a boolean, so
    // italic stays true while the weight beside it is applied.
    EXPECT_EQ(send({{"cmd", "setFont"}, {"weight", 0.62}, {"italic", "no"}}), (json{{"ok", true}}));
    EXPECT_DOUBLE_EQ(at(1).fontWeight, 0.62);
    EXPECT_TRUE(at(1).isItalic);
    // An explicit null clears the family, whereas leaving the key out, as in the requests above,
    // keeps it.
    EXPECT_EQ(send({{"cmd", "setFont"}, {"family", nullptr}}), (json{{"ok", true}}));
    EXPECT_FALSE(at(1).fontFamily.has_value());
    EXPECT_EQ(send({{"cmd", "setFont"}, {"family", "DejaVu Sans"}}), (json{{"ok", true}}));
    EXPECT_EQ(at(1).fontFamily, QStringLiteral("DejaVu Sans"));
}

TEST_F(TextFontCommandsTest, SetTextPathPointsAndText) {
    // An entry needs two numbers to become a point: [5] is dropped, and [30, 40, 50] gives (30,
    // 40) with its third number ignored.
    const json r = send({{"cmd", "setTextPath"},
                         {"index", 1},
                         {"mode", 1},
                         {"points", json::parse("[[10, 20], [5], [30, 40, 50]]")}});
    EXPECT_EQ(r["applied"][0]["textPathMode"], 1) << r.dump();
    EXPECT_EQ(at(1).points, (std::vector<QPointF>{{10, 20}, {30, 40}}));
    // A point list holding anything but numbers leaves the free path alone.
    send({{"cmd", "setTextPath"}, {"index", 1}, {"mode", 1}, {"points", json::parse("[[1, \"x\"]]")}});
    EXPECT_EQ(at(1).points.size(), 2u);
    // setText writes the one selected annotation.
    EXPECT_EQ(send({{"cmd", "setText"}, {"text", "Bye"}}), (json{{"ok", true}}));
    EXPECT_EQ(at(1).text, "Bye");
    // Both annotations are now selected, so setText has no single target and the text must stay
    // "Bye".
    send({{"cmd", "selectAll"}});
    send({{"cmd", "setText"}, {"text", "Nope"}});
    EXPECT_EQ(at(1).text, "Bye");
}

TEST_F(TextFontCommandsTest, FontsListsInstalledCandidatesWithTheirMeta) {
    const json r = send({{"cmd", "fonts"}});
    ASSERT_EQ(r["ok"], true);
    ASSERT_EQ(r["special"].size(), 3u);
    EXPECT_EQ(r["special"][0]["family"], "");
    EXPECT_EQ(r["special"][1]["family"], "__rounded__");
    EXPECT_EQ(r["special"][2]["family"], "__mono__");
    // Each description names the family fontconfig resolves to.
    const QString mono = outputLines("fc-match", {"-f", "%{family[0]}", "monospace"}).value(0);
    EXPECT_NE(r["special"][2]["desc"].get<std::string>().find(mono.toStdString()),
              std::string::npos)
        << r["special"].dump();
    std::set<std::string> installed;
    // One fc-list line may hold several comma-separated names for the same font; each is stored
    // separately, so a family is found under any of them.
    for (const QString &line : outputLines("fc-list", {":", "family"}))
        for (const QString &name : line.split(','))
            installed.insert(name.toStdString());
    ASSERT_FALSE(r["recommended"].empty());
    // Equal sizes are asserted before the loop because it reads both arrays with the same index.
    ASSERT_EQ(r["meta"].size(), r["recommended"].size());
    std::size_t order = 0;
    for (std::size_t i = 0; i < r["recommended"].size(); ++i) {
        const std::string family = r["recommended"][i];
        EXPECT_TRUE(installed.count(family)) << family;
        EXPECT_EQ(r["meta"][i]["family"], family);
        // Candidate order is kept.
        const auto &table = TextFontCommands::fontCandidates();
        std::size_t at = 0;
        // The search stops at the table's size when the family is missing, which the assertion
        // after it turns into a failure.
        while (at < table.size() && table[at].family.toStdString() != family)
            ++at;
        ASSERT_LT(at, table.size()) << family;
        // Positions may skip candidates but must not go back: 0, 2, 5 passes, while 0, 5, 2 fails
        // at the last step.
        EXPECT_GE(at, order);
        order = at;
    }
    EXPECT_EQ(r["count"], r["families"].size());
    EXPECT_TRUE(r["usage"].get<std::string>().starts_with("Pass a family string"));
}

TEST_F(TextFontCommandsTest, SpecimenSheetsPassPngcheck) {
    QTemporaryDir dir;
    const std::string bare = (dir.path() + "/bare.png").toStdString();
    json r = send({{"cmd", "fontSpecimen"}, {"path", bare}});
    // The expected count is worked out from the fonts of this machine: candidates marked for the
    // specimen that are also available, plus a fixed 3.
    std::size_t candidates = 0;
    const QStringList available = AnnotationFont::availableFamilies();
    for (const auto &c : TextFontCommands::fontCandidates())
        candidates += c.onSpecimen && available.contains(c.family) ? 1 : 0;
    EXPECT_EQ(r, (json{{"ok", true}, {"path", bare}, {"count", 3 + candidates}}));
    json many = json::array();
    // Two names alternate over 150 entries and the reply counts 100, so the list is capped and
    // repeated names are kept; without repeats the count would be 2.
    for (int i = 0; i < 150; ++i)
        many.push_back(i % 2 ? "DejaVu Sans" : "DejaVu Serif");
    const std::string wide = (dir.path() + "/wide.png").toStdString();
    r = send({{"cmd", "fontSpecimen"}, {"path", wide}, {"families", many}});
    EXPECT_EQ(r["count"], 100);
    for (const std::string &file : {bare, wide}) {
        QProcess check;
        check.start("pngcheck", {QString::fromStdString(file)});
        // This also fails when pngcheck cannot be started, so a missing tool does not pass as a
        // valid sheet.
        ASSERT_TRUE(check.waitForFinished(30000));
        EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();
    }
    // A folder that cannot be written reports why.
    r = send({{"cmd", "fontSpecimen"}, {"path", "/proc/no/such/sheet.png"}});
    EXPECT_EQ(r["ok"], false);
    EXPECT_FALSE(r["error"].get<std::string>().empty());
}

TEST_F(TextFontCommandsTest, ReplaceTextIsOneUndoStepAndRespectsIndex) {
    auto list = doc().annotations();
    Annotation second = list[1];
    second.text = "hello hello";
    list.push_back(second);
    doc().setAnnotations(list);
    // Read after the second text is in place, so the difference below counts only what the two
    // commands record.
    const std::size_t steps = doc().undoStack.size();
    // The reply counts annotations, not matches: "hello hello" holds "llo" twice and becomes "hey
    // hey", yet replaced is 1. Index 1 also contains "llo" and stays as it was.
    EXPECT_EQ(send({{"cmd", "replaceText"}, {"find", "llo"}, {"replace", "y"}, {"index", 2}}),
              (json{{"ok", true}, {"replaced", 1}, {"indices", {2}}}));
    EXPECT_EQ(at(1).text, "Hello");
    EXPECT_EQ(at(2).text, "hey hey");
    EXPECT_EQ(send({{"cmd", "replaceText"}, {"find", "e"}, {"replace", "E"}}),
              (json{{"ok", true}, {"replaced", 2}, {"indices", {1, 2}}}));
    EXPECT_EQ(doc().undoStack.size(), steps + 2);
    // A single undo takes back the replacement in both texts, while the earlier one, limited to
    // index 2, remains.
    editor->view.undo();
    EXPECT_EQ(at(1).text, "Hello");
    EXPECT_EQ(at(2).text, "hey hey");
}

} // namespace
} // namespace pictavo::test
