/*
 * Drives the editor through its debug hooks and checks what they leave behind: exported files,
 * saved documents, open or closed windows and reports. The window tests open an editor on a test
 * shot, change or select annotations, call a hook and read the result back. Exported files go to a
 * folder that is emptied first, and formats are judged by content, not by name. Two further tests
 * need no window and pass plain values to the rules in CurrentFileReport.
 */
#include "editor/window/EditorControlHooks.h"
#include "../../support/ReadOnlyFolder.h"
#include "EditorWindowFixture.h"
#include "TestEnvironment.h"
#include "document/payload/PNGSidecar.h"
#include "editor/window/CurrentFileReport.h"

#include <QFile>
#include <QStandardPaths>

using namespace pictavo;
using namespace pictavo::test;
using nlohmann::json;

namespace {

// A missing or unreadable file gives an empty array, which matches none of the signatures in
// hasMagic, so an export that wrote nothing fails there.
QByteArray hookFileBytes(const std::filesystem::path &path) {
    QFile f(QString::fromStdString(path.string()));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

enum class Magic { png, jpeg, webp, pdf, svg };

// Compares the opening bytes, except for SVG. An export that merely has the right extension does
// not pass.
bool hasMagic(const QByteArray &b, Magic m) {
    switch (m) {
    case Magic::png:
        return b.startsWith("\x89PNG\r\n\x1a\n");
    case Magic::jpeg:
        return b.startsWith("\xff\xd8\xff");
    case Magic::webp:
        // RIFF also opens other formats such as WAV. Bytes 4 to 7 hold a length that varies, so
        // the type is read at offset 8.
        return b.startsWith("RIFF") && b.mid(8, 4) == "WEBP";
    case Magic::pdf:
        return b.startsWith("%PDF");
    case Magic::svg:
        // SVG is text and may start with an XML declaration or a comment, so the tag is looked for
        // anywhere.
        return b.contains("<svg");
    }
    // Each enumerator returns above; this only gives the function a value on every path.
    return false;
}

// Removes what an earlier run left, so an old file cannot satisfy a check and a test may expect
// the folder to be empty. The tests share the temporary home, so each needs a name of its own.
std::filesystem::path hookOutDir(const std::string &name) {
    const auto dir = test::tempHome() / ("hooks-" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

} // namespace

using EditorControlHooksTest = EditorWindowTest;

// The format follows the path's extension in lower case; the plain PNG never carries the
// document; nothing marks the edits saved.
TEST_F(EditorControlHooksTest, ExportsPickTheirFormatFromThePath) {
    AnnotationEditor::present(shot(writeShot("hooks-a.png", 300, 200)));
    AnnotationEditor *e = AnnotationEditor::debugCurrent();
    ASSERT_NE(e, nullptr);
    addRectangle(*e);
    // Makes the last check meaningful: the edits are unsaved before the exports and must still be
    // so after them.
    ASSERT_TRUE(e->hasUnsavedEdits());
    const auto dir = hookOutDir("export");
    struct Case {
        const char *name;
        Magic magic;
        bool embedded;
    };
    // Upper case is tried with a.JPG. A missing or unsupported extension falls back to PNG, so
    // a.tiff keeps its name but holds PNG data.
    const Case cases[] = {
        {"a.JPG", Magic::jpeg, false}, {"a.jpeg", Magic::jpeg, false},
        {"a.png", Magic::png, false},  {"noext", Magic::png, false},
        {"a.tiff", Magic::png, false}, {"a.webp", Magic::webp, false},
        {"a.pdf", Magic::pdf, false},  {"a.svg", Magic::svg, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = dir / c.name;
        ASSERT_TRUE(e->debugExport(file.string(), false));
        const QByteArray bytes = hookFileBytes(file);
        EXPECT_TRUE(hasMagic(bytes, c.magic));
        if (c.magic == Magic::png) {
            EXPECT_FALSE(PNGSidecar::extract(bytes));
        }
    }
    // The counterpart to the plain PNGs: here the document must be found, which also shows that
    // extract() can find one. The picture itself keeps the size of the shot.
    const auto editable = dir / "editable.png";
    ASSERT_TRUE(e->debugExportEditable(editable.string()));
    const auto payload = PNGSidecar::extract(hookFileBytes(editable));
    ASSERT_TRUE(payload);
    EXPECT_EQ(QImage(QString::fromStdString(editable.string())).size(), QSize(300, 200));
    EXPECT_TRUE(e->hasUnsavedEdits());
}

TEST_F(EditorControlHooksTest, SelectionExportsKeepTheCanvasSize) {
    AnnotationEditor::present(shot(writeShot("hooks-sel.png", 300, 200)));
    AnnotationEditor *e = AnnotationEditor::debugCurrent();
    ASSERT_NE(e, nullptr);
    addRectangle(*e);
    const auto dir = hookOutDir("selection");
    // The added rectangle is not selected yet. With an empty selection the export answers false
    // and creates no file, instead of falling back to the whole canvas.
    EXPECT_FALSE(e->debugExport((dir / "none.png").string(), true));
    EXPECT_FALSE(std::filesystem::exists(dir / "none.png"));

    e->canvas()->document().setSelection({0});
    struct Case {
        const char *name;
        QRgb corner;
    };
    // The corner lies outside the rectangle, so it shows what fills the unselected area: nothing
    // in PNG and WebP, white in JPEG, which has no alpha channel.
    const Case cases[] = {{"sel.png", qRgba(0, 0, 0, 0)},
                          {"sel.webp", qRgba(0, 0, 0, 0)},
                          {"sel.jpg", qRgb(255, 255, 255)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = dir / c.name;
        ASSERT_TRUE(e->debugExport(file.string(), true));
        const QImage image(QString::fromStdString(file.string()));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(300, 200));
        const QRgb corner = image.pixel(0, 0);
        // For a transparent pixel only alpha is compared, as its colour has no meaning. The white
        // one may be slightly off, because JPEG is lossy.
        if (qAlpha(c.corner) == 0) {
            EXPECT_EQ(qAlpha(corner), 0);
        } else {
            EXPECT_GE(qGray(corner), 250);
        }
    }
    EXPECT_FALSE(PNGSidecar::extract(hookFileBytes(dir / "sel.png")));
    EXPECT_TRUE(e->hasUnsavedEdits());
}

TEST_F(EditorControlHooksTest, AFailedWriteAnswersFalseAndLeavesNoFile) {
    AnnotationEditor::present(shot(writeShot("hooks-ro.png")));
    AnnotationEditor *e = AnnotationEditor::debugCurrent();
    ASSERT_NE(e, nullptr);
    const auto dir = hookOutDir("readonly");
    {
        ReadOnlyFolder ro(dir);
        ASSERT_TRUE(ro.holds());
        EXPECT_FALSE(e->debugExport((dir / "a.png").string(), false));
        EXPECT_FALSE(e->debugExportEditable((dir / "b.png").string()));
        EXPECT_FALSE(e->debugWindowImage((dir / "c.png").string()));
    }
    // Looks at the whole folder and not just the three names, so a leftover temporary file would
    // fail the test too.
    EXPECT_TRUE(std::filesystem::is_empty(dir));
    EXPECT_FALSE(e->debugExport("", false));
}

TEST_F(EditorControlHooksTest, WindowImageHasTheWindowsSize) {
    AnnotationEditor::present(shot(writeShot("hooks-win.png")));
    AnnotationEditor *e = AnnotationEditor::debugCurrent();
    ASSERT_NE(e, nullptr);
    // Lets the window reach its final size before it is grabbed and measured.
    settle();
    const auto file = hookOutDir("window") / "w.png";
    ASSERT_TRUE(e->debugWindowImage(file.string()));
    const QImage image(QString::fromStdString(file.string()));
    const qreal dpr = e->window()->devicePixelRatioF();
    // The image is in device pixels: a window of 800 by 600 at a ratio of 1.5 gives 1200 by 900.
    EXPECT_EQ(image.size(), (QSizeF(e->window()->size()) * dpr).toSize());
}

TEST_F(EditorControlHooksTest, QuickSaveDoneAndClose) {
    const auto file = writeShot("hooks-save.png");
    AnnotationEditor::present(shot(file));
    AnnotationEditor *e = AnnotationEditor::debugCurrent();
    ASSERT_NE(e, nullptr);
    addRectangle(*e);
    e->debugQuickSave();
    EXPECT_FALSE(e->hasUnsavedEdits());
    // Read from the shot's own path: quick save writes the annotated document back into the file
    // that was opened.
    const auto saved = PNGSidecar::extract(hookFileBytes(file));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->annotations.size(), 1u);

    int quickAccess = 0;
    AnnotationEditor::shellHooks().showQuickAccess = [&](const CapturedImage &) { ++quickAccess; };
    e->debugDone();
    settle();
    // Done keeps the editor parked for reuse instead of destroying it, and shows quick access
    // once.
    EXPECT_EQ(EditorRegistry::shared().parkedEditor(), e);
    EXPECT_EQ(quickAccess, 1);

    AnnotationEditor::present(shot(writeShot("hooks-close.png")));
    AnnotationEditor *c = AnnotationEditor::debugCurrent();
    ASSERT_NE(c, nullptr);
    addRectangle(*c);
    // This editor has unsaved edits, yet debugClose must not ask about them. If a question does
    // appear, the hook records the failure and rejects the box so that the test can go on.
    AnnotationEditor::shellHooks().questionShown = [](QMessageBox &box) {
        ADD_FAILURE() << "close asked a question";
        box.reject();
    };
    c->debugClose();
    settle();
    // Closing may have destroyed the editor, so c is only looked up here and nothing is read
    // through it.
    EXPECT_FALSE(EditorRegistry::shared().contains(c));
}

// What the editor holds, and the primary-video rule.
TEST_F(EditorControlHooksTest, CurrentFileReportsAnImageAndABlankCanvas) {
    const auto file = writeShot("hooks-info.png", 320, 240);
    AnnotationEditor::present(shot(file));
    AnnotationEditor *e = AnnotationEditor::debugCurrent();
    ASSERT_NE(e, nullptr);
    addRectangle(*e);
    const json info = e->debugCurrentFileInfo();
    // The whole object is compared, so an extra or missing field fails as well as a wrong value.
    EXPECT_EQ(info, json({{"ok", true},
                          {"open", true},
                          {"path", file.string()},
                          {"fileName", "hooks-info.png"},
                          {"kind", "image"},
                          {"pixelW", 320},
                          {"pixelH", 240},
                          {"unsaved", true},
                          {"annotations", 1},
                          {"background", false}}));
    EXPECT_FALSE(e->isBlankCanvasDebug());
    EXPECT_EQ(e->debugAnnotationCount(), 1);
    // The only annotation is a rectangle, and without a video object the path is empty.
    EXPECT_EQ(e->debugPrimaryVideoPath(), "");

    AnnotationEditor *blank = AnnotationEditor::makeBlankBaseEditor();
    ASSERT_NE(blank, nullptr);
    const json blankInfo = blank->debugCurrentFileInfo();
    EXPECT_EQ(blankInfo["kind"], "blank");
    EXPECT_EQ(blankInfo["path"], "");
    EXPECT_TRUE(blank->isBlankCanvasDebug());
    EXPECT_FALSE(blank->debugBgImageTags().empty());
}

// The result is an index into the full annotation list, with annotations that hold no video
// counted too.
TEST(PrimaryVideo, LongestSpanFromANonNegativeInPoint) {
    struct Clip {
        const char *path; // empty: no video object
        double in;
        double out;
    };
    struct Case {
        const char *name;
        std::vector<Clip> clips;
        std::optional<std::size_t> primary;
    };
    // Spans are out minus in. In the second case both are 10, so the earlier clip wins, at index 1
    // because a non-video comes first. In the fourth, the span of 101 is passed over for its
    // in-point of -1 and the span of 3 wins. In the last no clip qualifies, so the first video is
    // taken although the other is longer, 55 against 4.
    const Case cases[] = {
        {"none", {{"", 0, 0}}, std::nullopt},
        {"equal spans: the first", {{"", 0, 0}, {"a", 0, 10}, {"b", 2, 12}}, 1},
        {"longer span wins", {{"a", 0, 5}, {"b", 1, 12}}, 1},
        {"negative in-point skipped", {{"a", -1, 100}, {"b", 0, 3}}, 1},
        {"every in-point negative: the first", {{"", 0, 0}, {"a", -1, 3}, {"b", -5, 50}}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Annotation> list;
        for (const Clip &clip : c.clips) {
            Annotation a(Tool::object, {0, 0}, {1, 1}, Color::rgba(0, 0, 0));
            a.videoObjectPath = QString::fromUtf8(clip.path);
            a.videoSrcIn = clip.in;
            a.videoSrcOut = clip.out;
            list.push_back(a);
        }
        EXPECT_EQ(CurrentFileReport::primaryVideoIndex(list), c.primary);
    }
}

TEST(BackgroundSwatches, TheCaptureSwatchComesSecondAndNeverOnABlankCanvas) {
    using Tags = std::vector<std::int64_t>;
    EXPECT_EQ(CurrentFileReport::backgroundSwatchTags(0, false), Tags{});
    // Three images give four tags: -1 stands for the capture and goes in after the first image.
    // With no images the list stays empty, without even the capture.
    EXPECT_EQ(CurrentFileReport::backgroundSwatchTags(3, false), (Tags{0, -1, 1, 2}));
    EXPECT_EQ(CurrentFileReport::backgroundSwatchTags(3, true), (Tags{0, 1, 2}));
}

// A nested child hands its document to the parent on quick save and stays; Done closes it.
TEST_F(EditorControlHooksTest, NestedQuickSaveKeepsTheWindowAndDoneClosesIt) {
    int calls = 0;
    // Done destroys the nested editor. QPointer turns null when that happens, which a plain
    // pointer could not show.
    QPointer<AnnotationEditor> nested = AnnotationEditor::presentNested(
        shot(writeShot("hooks-nested.png")), [&](const auto &png, const auto &json) {
            ++calls;
            EXPECT_TRUE(png && png->startsWith("\x89PNG"));
            EXPECT_TRUE(json.has_value());
        });
    ASSERT_TRUE(nested);
    addRectangle(*nested);
    nested->debugQuickSave();
    // A close could take effect only once events are processed, so the test waits before it checks
    // that the editor is still there.
    settle(60);
    ASSERT_TRUE(nested);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(nested->window()->isVisible());
    EXPECT_FALSE(nested->hasUnsavedEdits());
    nested->debugDone();
    settle(60);
    // Done hands the document over again, although quick save had left no unsaved edits.
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(nested.isNull());
}

TEST_F(EditorControlHooksTest, SelectionSvgHoldsOnlyTheSelection) {
    AnnotationEditor::present(shot(writeShot("hooks-svg.png", 300, 200)));
    AnnotationEditor *e = AnnotationEditor::debugCurrent();
    ASSERT_NE(e, nullptr);
    CanvasDocument &doc = e->canvas()->document();
    doc.setAnnotations({Annotation(Tool::rect, {10, 10}, {90, 60}, Color::rgba(1, 0, 0)),
                        Annotation(Tool::ellipse, {120, 40}, {220, 150}, Color::rgba(0, 0, 1))});
    // Index 1 is the ellipse, so the rectangle and the backdrop must stay out of the selection
    // export.
    doc.setSelection({1});
    const auto dir = hookOutDir("svg");
    ASSERT_TRUE(e->debugExport((dir / "sel.svg").string(), true));
    ASSERT_TRUE(e->debugExport((dir / "all.svg").string(), false));
    const QByteArray selection = hookFileBytes(dir / "sel.svg");
    const QByteArray whole = hookFileBytes(dir / "all.svg");
    EXPECT_FALSE(selection.contains("<image")) << "no backdrop in a selection";
    EXPECT_TRUE(whole.contains("<image"));
    // A shape may be written as an ellipse or as a path, so both tags are counted together. The
    // whole drawing reaches at least 2, while the selection must have exactly 1.
    EXPECT_EQ(selection.count("<ellipse") + selection.count("<path"), 1) << selection.toStdString();
    EXPECT_GE(whole.count("<ellipse") + whole.count("<path"), 2);
    // The check for well-formed XML runs only where xmllint is installed, so the test does not
    // depend on the tool. With --noout the exit code is the whole answer.
    if (!QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty()) {
        const QString file = QString::fromStdString((dir / "sel.svg").string());
        EXPECT_EQ(QProcess::execute(QStringLiteral("xmllint"), {"--noout", file}), 0);
    }
}
