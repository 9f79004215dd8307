#include "EditorWindowFixture.h"
#include "XdotoolDrag.h"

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

// A rectangle dragged out with the mouse is still selected when Ctrl+C is pressed: another
// program reads the document as drawn, rectangle included, from the clipboard, and Ctrl+V in the
// editor still pastes a copy of the rectangle.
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

    const std::uint64_t clipboardBefore = Clipboard::changeCount();
    run(QStringLiteral("xdotool"),
        {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+c")});
    // xdotool returns once the key is sent; the copy happens when this process reads it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Clipboard::changeCount() != clipboardBefore; }, 5000))
        << "Ctrl+C put nothing on the clipboard";
    const QByteArray png =
        runAnswering(QStringLiteral("xclip"),
                     {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                      QStringLiteral("-t"), QStringLiteral("image/png"), QStringLiteral("-o")});
    const QImage copied = QImage::fromData(png, "PNG").convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(copied.isNull()) << "nothing readable on the clipboard";
    const std::optional<QImage> drawn = e->canvas()->exportRep();
    ASSERT_TRUE(drawn);
    EXPECT_EQ(copied, drawn->convertToFormat(QImage::Format_ARGB32));
    // The rectangle is in the copy.
    EXPECT_NE(copied, before->convertToFormat(QImage::Format_ARGB32));

    run(QStringLiteral("xdotool"),
        {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+v")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return doc.annotations().size() == 2; }, 5000))
        << "Ctrl+V pasted no copy of the rectangle";
}
