#include "EditorWindowFixture.h"
#include "XdotoolDrag.h"

#include "canvas/interaction/AnnotationClipboard.h"
#include "platform/Clipboard.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QStandardPaths>

using namespace pictavo;
using namespace pictavo::test;

namespace {

using EditorCopyX = EditorWindowManagerTest;

// Runs a program while this process keeps answering the X server (it may own the clipboard the
// program reads).
QByteArray runAnswering(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(3000))
        return {};
    QElapsedTimer t;
    t.start();
    while (p.state() != QProcess::NotRunning && t.elapsed() < 10000)
        QTest::qWait(20);
    return p.readAllStandardOutput();
}

QPoint globalCentre(QWidget *w) {
    return w->mapToGlobal(w->rect().center());
}

} // namespace

// A rectangle dragged out with the mouse is still selected when Ctrl+C is pressed: the copy goes
// to the editor's own annotation clipboard (the desktop clipboard keeps what it had), so Ctrl+V
// pastes a copy of the rectangle. Once Escape has cleared the selection, Ctrl+C gives other
// programs the document as drawn, both rectangles included.
TEST_F(EditorCopyX, CtrlCRightAfterDrawingCopiesTheNewAnnotation) {
    for (const char *tool : {"xdotool", "xclip"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed";
    auto *e = new AnnotationEditor(shot(writeShot("copy-drawn.png", 500, 360)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(e->window()));
    settle(300);
    run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                                    QString::number(e->window()->winId())});
    const std::optional<QImage> before = e->canvas()->exportRep();
    ASSERT_TRUE(before);
    e->selectTool(Tool::rect);
    settle(100);
    const QPoint centre = globalCentre(e->canvas());
    run(QStringLiteral("xdotool"),
        xdotoolDragArgs(centre - QPoint(90, 60), centre + QPoint(90, 60), 8, "0.2"));
    const CanvasDocument &doc = e->canvas()->document();
    ASSERT_TRUE(QTest::qWaitFor([&] { return doc.annotations().size() == 1; }, 5000));
    ASSERT_FALSE(doc.selection().empty()) << "the new rectangle is selected";

    const auto key = [&](const char *combination) {
        run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"),
                                        QString::fromLatin1(combination)});
    };
    const std::uint64_t clipboardBefore = Clipboard::changeCount();
    AnnotationClipboard::set({});
    key("ctrl+c");
    // xdotool returns once the key is sent; the copy happens when this process reads it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return AnnotationClipboard::contents().size() == 1; }, 5000))
        << "Ctrl+C did not copy the selected rectangle";
    EXPECT_EQ(AnnotationClipboard::contents()[0].tool, Tool::rect);
    EXPECT_EQ(Clipboard::changeCount(), clipboardBefore)
        << "a copy of selected annotations leaves the desktop clipboard alone";
    key("ctrl+v");
    ASSERT_TRUE(QTest::qWaitFor([&] { return doc.annotations().size() == 2; }, 5000))
        << "Ctrl+V pasted no copy of the rectangle";

    key("Escape");
    ASSERT_TRUE(QTest::qWaitFor([&] { return doc.selection().empty(); }, 5000))
        << "Escape left the selection";
    key("ctrl+c");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Clipboard::changeCount() != clipboardBefore; }, 5000))
        << "Ctrl+C with nothing selected put nothing on the clipboard";
    const QByteArray png =
        runAnswering(QStringLiteral("xclip"),
                     {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                      QStringLiteral("-t"), QStringLiteral("image/png"), QStringLiteral("-o")});
    const QImage copied = QImage::fromData(png, "PNG").convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(copied.isNull()) << "nothing readable on the clipboard";
    const std::optional<QImage> drawn = e->canvas()->exportRep();
    ASSERT_TRUE(drawn);
    EXPECT_EQ(copied, drawn->convertToFormat(QImage::Format_ARGB32));
    // The rectangles are in the copy.
    EXPECT_NE(copied, before->convertToFormat(QImage::Format_ARGB32));
}
