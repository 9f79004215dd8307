/*
 * Drives the reviewPanel command from JSON request to JSON reply through a real dispatcher, then
 * checks the annotations and canvas size left in the fake editor's document. The fixture starts
 * with no editor, so a test calls open before it uses editor or at, and at turns an index from the
 * reply into the annotation it names. The export test also writes a PNG and hands it to the
 * identify and tesseract programs, while text wrapping is tested by direct calls.
 */
#include "control/commands/ReviewPanel.h"
#include "LookGrab.h"
#include "SceneEditorFake.h"
#include "control/commands/CommandLog.h"
#include "control/commands/Dispatcher.h"
#include "control/commands/SessionCommandDates.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

using json = nlohmann::json;

class ReviewPanelTest : public ::testing::Test {
protected:
    // Appends an editor with no annotations and points editor at it. The host owns it, and editors
    // opened earlier stay in the list, so after a second open at() reads the new document.
    test::SceneEditor &open(QSizeF image) {
        host.editors.push_back(
            std::make_unique<test::SceneEditor>("/work/docs/shot.png", 0, image));
        editor = static_cast<test::SceneEditor *>(host.editors.back().get());
        return *editor;
    }
    json send(json request) {
        request["cmd"] = "reviewPanel";
        return dispatcher.handle(request.dump());
    }
    // The index must come from a reply field that exists: get throws on a null or a string, and
    // the vector's operator[] does not check the range.
    const Annotation &at(const json &index) {
        return editor->view.document().annotations()[index.get<std::size_t>()];
    }

    test::FakeCommandHost host;
    test::SceneEditor *editor = nullptr;
    // Members are built in declaration order, so host, log and dates must stay above dispatcher,
    // whose initialiser uses them. The constant 0.0 gives the same result on each run.
    CommandLog log{[] { return 0.0; }};
    SessionCommandDates dates{[] { return 0.0; }};
    Dispatcher dispatcher{host, log, dates, [](const json &, const std::string &) {
                              return json{{"ok", true}};
                          }};
};

TEST_F(ReviewPanelTest, ThePanelWidthFollowsTheImage) {
    EXPECT_EQ(send({{"items", {{{"heading", "a"}}}}}),
              (json{{"ok", false}, {"error", "no editor"}}));
    open(QSizeF(1000, 600));
    // Null, an empty array and an array holding a number get the same refusal. An object without
    // fields does count as an item, as the panelWidth check below relies on.
    for (const json &items : {json(), json::array(), json{1}})
        EXPECT_EQ(send({{"items", items}}),
                  (json{{"ok", false}, {"error", "items required: [{x,y,heading,body}]"}}));
    const json reply = send({{"items", {{{"x", 100}, {"y", 100}, {"heading", "a"}}}}});
    // The panel starts at the image's right edge and widens the canvas by its own width: 1000 +
    // 420 = 1420. One short note leaves the height at 600.
    EXPECT_EQ(reply["panelX"], 1000);
    EXPECT_EQ(reply["panelWidth"], 420);
    EXPECT_EQ(reply["canvasW"], 1420);
    EXPECT_EQ(reply["canvasH"], 600);
    EXPECT_EQ(editor->view.document().framing.bgCanvasSize, QSizeF(1420, 600));
    // Building the panel adds no undo step, unlike buildScene, which pushes a snapshot.
    EXPECT_TRUE(editor->view.document().undoStack.empty());
    EXPECT_EQ(send({{"items", {json::object()}}, {"panelWidth", 1e8}}),
              (json{{"ok", false},
                    {"error", "panelWidth: expected a number within 1..16384 (got 100000000)"}}));
    open(QSizeF(2500, 400));
    EXPECT_EQ(send({{"items", {json::object()}}})["panelWidth"], 600);
}

TEST_F(ReviewPanelTest, SizesScaleWithThePanelAndLabelsNumberTheItems) {
    open(QSizeF(1000, 300));
    json items = json::array();
    for (int i = 0; i < 16; ++i)
        items.push_back({{"x", 10 * i}, {"y", "20"}, {"heading", "h"}});
    // The first item alone gets a numeric y. The others keep the string "20", and the checks below
    // expect a heading for such an item but no counter.
    items[0]["y"] = 20;
    items[1]["body"] = std::string(300, 'x') + "。";
    const json reply = send({{"items", items}, {"panelWidth", 460}, {"title", "Notes"}});
    ASSERT_EQ(reply["ok"], true) << reply;
    const json &r = reply["items"];
    // Two panel rectangles and the title come first.
    EXPECT_EQ(editor->view.document().annotations()[2].text, QStringLiteral("Notes"));
    EXPECT_EQ(editor->view.document().annotations()[2].fontSize, 30);
    EXPECT_EQ(editor->view.document().annotations()[1].end.x() -
                  editor->view.document().annotations()[1].start.x(),
              5);
    EXPECT_EQ(r[0]["counterIndex"], 3);
    EXPECT_FALSE(r[1].contains("counterIndex")); // a string "y": no counter
    EXPECT_EQ(at(r[0]["headingIndex"]).text, QString::fromUtf8("\xE2\x91\xA0 h"));
    EXPECT_EQ(at(r[0]["headingIndex"]).fontSize, 22);
    EXPECT_EQ(at(r[0]["headingIndex"]).start.x(), 1036);
    EXPECT_EQ(at(r[1]["bodyIndex"]).fontSize, 17.5);
    EXPECT_EQ(at(r[15]["headingIndex"]).text, QStringLiteral("16. h"));
    EXPECT_FALSE(r[15].contains("bodyIndex"));
    // Sixteen notes run past a 300-point image: the canvas grows, its width stays.
    EXPECT_GT(reply["canvasH"].get<double>(), 300);
    EXPECT_EQ(reply["canvasW"], 1460);
    EXPECT_EQ(editor->view.document().framing.bgCanvasSize->height(), reply["canvasH"]);
}

// The last argument is the font size. Four ASCII letters make 4 × 5.5 = 22, so a line that fills
// the width exactly still fits. In "ab\ncd" at width 11 the existing break must restart the count,
// or "c" would overflow and gain a second break.
TEST(ReviewPanelWrap, LinesBreakByEstimatedWidthAndKeepClosingMarks) {
    EXPECT_EQ(ReviewPanel::wrap(QString(), 100, 10), QString());
    // ASCII at 5.5 points: four fit in 22, the fifth starts a line.
    EXPECT_EQ(ReviewPanel::wrap(QStringLiteral("abcdefgh"), 22, 10), QStringLiteral("abcd\nefgh"));
    // Japanese at 10.2 points: two fit in 22; "。" stays on its line.
    EXPECT_EQ(ReviewPanel::wrap(QStringLiteral("日本。語"), 22, 10), QStringLiteral("日本。\n語"));
    EXPECT_EQ(ReviewPanel::wrap(QStringLiteral("ab\ncd"), 11, 10), QStringLiteral("ab\ncd"));
    EXPECT_EQ(ReviewPanel::headingLabel(15), QString::fromUtf8("\xE2\x91\xAE "));
}

// The exported sheet as outside tools read it: its pixel size, and the title read back by
// Tesseract's Japanese model. With PICTAVO_GRAB_DIR set the sheet is written there to be looked
// at.
TEST_F(ReviewPanelTest, TheExportedSheetShowsItsTitle) {
    open(QSizeF(1000, 600));
    QTemporaryDir dir;
    const QString grabs = test::lookGrabFolder(QStringLiteral("ReviewPanel"));
    const QString path =
        (grabs.isEmpty() ? dir.path() : grabs) + QStringLiteral("/review-panel.png");
    const json reply = send(
        {{"items",
          {{{"x", 200},
            {"y", 150},
            {"heading", "余白"},
            {"body", "ボタンの余白が狭すぎます。タップしにくく、隣のボタンを押してしまうことがあり"
                     "ます。"}},
           {{"x", 600},
            {"y", 300},
            {"heading", "色"},
            {"body", "Contrast of the grey label is too low to read on a bright screen."}}}},
         {"exportPath", path.toStdString()}});
    ASSERT_EQ(reply["exported"], true) << reply;
    EXPECT_EQ(reply["exportPath"], path.toStdString());
    QProcess identify;
    identify.start("identify", {"-format", "%w %h", path});
    // A program that is not installed fails the test here, because waitForFinished returns false
    // when the process could not start.
    ASSERT_TRUE(identify.waitForFinished(30000));
    const QStringList size = QString::fromUtf8(identify.readAll()).split(' ');
    ASSERT_EQ(size.size(), 2);
    // The export's scale times the sheet's points.
    const double scale = size[0].toDouble() / 1420;
    EXPECT_GE(scale, 1);
    EXPECT_NEAR(size[1].toDouble(), 600 * scale, 1);
    // The title's strip of the panel alone: OCR of the whole sheet takes minutes on a busy
    // machine.
    const QString strip = dir.filePath("title.png");
    // QImage works in pixels and the panel's layout in points, so the strip is scaled: at scale 2
    // it starts at x 2000 and measures 840 by 180 pixels.
    ASSERT_TRUE(QImage(path)
                    .copy(QRectF(1000 * scale, 0, 420 * scale, 90 * scale).toRect())
                    .save(strip, "PNG"));
    QProcess ocr;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("OMP_THREAD_LIMIT", "1");
    ocr.setProcessEnvironment(env);
    ocr.start("tesseract", {strip, "stdout", "-l", "jpn", "--psm", "6"});
    ASSERT_TRUE(ocr.waitForFinished(300000));
    // Spaces are removed because Tesseract may put them between Japanese characters. The request
    // set no title, so the word looked for is the panel's default.
    const QString text = QString::fromUtf8(ocr.readAll()).remove(' ');
    EXPECT_TRUE(text.contains(QStringLiteral("改善点"))) << text.toStdString();
    // A file that cannot be written: the panel stays, the reply says so.
    const json failed =
        send({{"items", {json::object()}}, {"exportPath", "/nonexistent-folder/r.png"}});
    EXPECT_EQ(failed["exported"], false);
    EXPECT_EQ(failed["warnings"],
              (json{"export to /nonexistent-folder/r.png failed \xE2\x80\x94 the panel was built, "
                    "only the file write failed"}));
}

} // namespace
} // namespace pictavo
