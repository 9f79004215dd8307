// The HTML edit sheet over a real editor window on the real X server: opened by the editor's
// smart-object entry, grabbed to PNG (PICTAVO_GRAB_DIR, else the temporary folder) and held
// against the golden pictures in tests/fixtures/editor, typed into
// with xdotool and applied with Ctrl+Return; Escape cancels.
#include "EditorWindowFixture.h"
#include "EventuallyTrue.h"
#include "LookGrab.h"
#include "editor/html/HTMLEditSheet.h"
#include "editor/window/SmartObjectOpening.h"
#include "html/HTMLRenderer.h"

#include <QBuffer>
#include <QDir>
#include <QPointer>
#include <QWebEngineView>

namespace pictavo::test {
namespace {

void sheetXdotool(const QStringList &args) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    ASSERT_TRUE(p.waitForFinished(10000)) << args.join(' ').toStdString();
}

// Pixels of `grab` that differ from the golden picture `name` by more than 5 %, or -1 when the
// two cannot be compared (another size, a missing file).
long differingPixels(const QString &grab, const QString &name) {
    const QString golden = QStringLiteral(PICTAVO_EDITOR_TESTS_DIR "/../fixtures/editor/") + name;
    QProcess compare;
    compare.start(QStringLiteral("compare"),
                  {"-metric", "AE", "-fuzz", "5%", golden, grab, "null:"});
    if (!compare.waitForFinished(20000) || compare.exitCode() > 1)
        return -1;
    bool ok = false;
    const long n = QString::fromUtf8(compare.readAllStandardError()).trimmed().toLong(&ok);
    return ok ? n : -1;
}

// Grabs `sheet` to `path` until it matches the golden picture `name` (50 pixels may differ) or
// ten seconds pass: a loaded machine's page process can paint the preview late.
bool grabMatches(QWidget &sheet, const QString &path, const QString &name) {
    return eventuallyTrue(
        [&] {
            if (!sheet.grab().save(path))
                return false;
            const long diff = differingPixels(path, name);
            return diff >= 0 && diff <= 50;
        },
        10000);
}

class HTMLEditSheetX : public EditorWindowTest {
protected:
    static void TearDownTestSuite() { HTMLRenderer::shared().shutdown(); }
};

Annotation htmlCard(const QString &source, QRectF rect, double duration) {
    Annotation a(Tool::object, rect.topLeft(), rect.bottomRight(), Color::rgba(0, 0, 0));
    a.htmlSource = source;
    a.htmlScale = 1;
    a.htmlDuration = duration;
    a.htmlFPS = 12;
    a.htmlRenderW = rect.width();
    a.htmlRenderH = rect.height();
    QImage image(int(rect.width()), int(rect.height()), QImage::Format_ARGB32);
    image.fill(QColor(40, 160, 90));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    a.imagePNG = png;
    return a;
}

TEST_F(HTMLEditSheetX, TypedTextIsAppliedWithCtrlReturnAndEscapeCancels) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs a real X server (xcb)";
    auto *editor = new AnnotationEditor(shot(writeShot("html-edit-sheet.png", 900, 600)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor->window()));
    const QString card = QStringLiteral(
        "<div style=\"font:bold 28px sans-serif;color:#fff;background:#2a6;padding:12px;"
        "border-radius:10px\">Hello</div>");
    const QString moving = QStringLiteral(
        "<style>@keyframes s{from{transform:translateX(0)}to{transform:translateX(60px)}}"
        "#b{width:40px;height:40px;background:#e54;border-radius:6px;animation:s 1s infinite}"
        "</style><div id=\"b\"></div><p style=\"font:20px sans-serif;color:#fff;margin:6px 0\">"
        "Sliding</p>");
    editor->canvas()->document().setAnnotations({htmlCard(card, QRectF(60, 60, 320, 80), 0),
                                                 htmlCard(moving, QRectF(60, 300, 360, 100), 2)});
    settle(200);

    const QString dir = lookGrabFolderOrScratch(QStringLiteral("HTMLEditSheetX"));

    // The animated object's sheet (a double click opens the child editor for it; the sheet is
    // where an animation the child cannot convert is edited), grabbed, then cancelled with
    // Escape.
    HTMLEditSheet::present(htmlEditSheetHost(*editor), 1);
    QPointer<HTMLEditSheet> sheet = HTMLEditSheet::openOn(editor->window());
    ASSERT_FALSE(sheet.isNull());
    ASSERT_TRUE(eventuallyTrue([&] { return sheet->previewReady(); }, 20000));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    const QString animatedGrab = dir + "/html-edit-sheet-animated.png";
    EXPECT_TRUE(grabMatches(*sheet, animatedGrab, "html-edit-sheet-animated.png"))
        << animatedGrab.toStdString();
    sheet->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
    sheetXdotool({"key", "Escape"});
    ASSERT_TRUE(eventuallyTrue([&] { return sheet.isNull(); }, 5000));
    EXPECT_EQ(editor->canvas()->document().annotations()[1].htmlSource, moving);

    // The still object's sheet: a click into the text, typed keys, Ctrl+Return.
    editSmartObject(*editor, 0);
    sheet = HTMLEditSheet::openOn(editor->window());
    ASSERT_FALSE(sheet.isNull());
    ASSERT_TRUE(eventuallyTrue([&] { return sheet->previewReady(); }, 20000));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    const QString stillGrab = dir + "/html-edit-sheet-still.png";
    EXPECT_TRUE(grabMatches(*sheet, stillGrab, "html-edit-sheet-still.png"))
        << stillGrab.toStdString();
    sheet->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
    // Just right of the word, inside the green box.
    const QPoint inText = sheet->preview()->mapToGlobal(QPoint(120, 30));
    sheetXdotool(
        {"mousemove", QString::number(inText.x()), QString::number(inText.y()), "click", "1"});
    settle(200);
    sheetXdotool({"key", "End"});
    sheetXdotool({"type", "--delay", "40", " World"});
    settle(200);
    const auto undoBefore = editor->canvas()->document().undoStack.size();
    sheetXdotool({"key", "ctrl+Return"});
    ASSERT_TRUE(eventuallyTrue([&] { return sheet.isNull(); }, 30000));
    const Annotation &now = editor->canvas()->document().annotations()[0];
    EXPECT_TRUE(now.htmlSource.contains("Hello World")) << now.htmlSource.toStdString();
    EXPECT_EQ(now.htmlPadX, 0);
    EXPECT_EQ(now.htmlRenderW, 320);
    EXPECT_EQ(editor->canvas()->document().undoStack.size(), undoBefore + 1);
    editor->closeForReal();
}

} // namespace
} // namespace pictavo::test
