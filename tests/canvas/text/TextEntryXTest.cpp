#include "../CanvasTestSupport.h"
#include "canvas/CanvasView.h"
#include "canvas/interaction/text/InCanvasTextEditor.h"
#include "canvas/layout/CardLayout.h"

#include "EventuallyTrue.h"
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

void xdotool(const QStringList &args) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    ASSERT_TRUE(p.waitForStarted());
    // The canvas must keep handling events while the tool sends them; a tool that never ends
    // fails the test instead of holding the whole run.
    QElapsedTimer clock;
    clock.start();
    while (!p.waitForFinished(20)) {
        QCoreApplication::processEvents();
        if (clock.elapsed() > 30000) {
            p.kill();
            p.waitForFinished(1000);
            FAIL() << "xdotool did not finish: " << args.join(' ').toStdString();
        }
    }
    QCoreApplication::processEvents();
}

QStringList at(QPoint p) {
    return {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())};
}

// On a real X server with real input: a text box dragged out with the text tool takes typed
// text and a line break, shows the caret on the glyphs the canvas draws, and commits on a click
// elsewhere.
TEST(CanvasTextEntryX, TypedTextCommitsFromTheRealKeyboard) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs the xcb platform";
    QWidget window;
    window.setGeometry(60, 60, 640, 420);
    QImage image(560, 340, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(236, 240, 244));
    auto *view = new CanvasView(CapturedImage{image, QSizeF(560, 340), false}, &window);
    view->document().framing = test::bareFraming();
    view->document().framing.bgPadding = 40;
    view->setGeometry(0, 0, 640, 420);
    view->applyWorkspaceFrame();
    view->pointer().tool = Tool::text;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(200);

    const auto global = [&](QPointF doc) {
        const BGLayout layout = view->document().layout();
        const QPointF canvas = layout.documentAnchor(view->document().effectiveContentRect()) +
                               doc * layout.contentScale;
        return view->mapToGlobal(view->canvasToWidget().map(canvas).toPoint());
    };
    TextEditingSession &session = view->textEditor().session();
    QStringList drag = at(global({40, 40}));
    drag << QStringLiteral("sleep") << QStringLiteral("0.1") << QStringLiteral("mousedown")
         << QStringLiteral("1");
    for (int step = 1; step <= 6; ++step)
        drag << QStringLiteral("sleep") << QStringLiteral("0.03")
             << at(global(QPointF(40 + 40 * step, 40 + 6 * step)));
    drag << QStringLiteral("sleep") << QStringLiteral("0.1") << QStringLiteral("mouseup")
         << QStringLiteral("1");
    xdotool(drag);
    ASSERT_EVENTUALLY(session.mainOpen(), 3000);
    EXPECT_DOUBLE_EQ(session.editingFontSize, 36);

    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"),
             QStringLiteral("Hello")});
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"),
             QStringLiteral("world")});
    ASSERT_EVENTUALLY_EQ(session.text(), QStringLiteral("Hello\nworld"), 3000);
    QTest::qWait(150);

    // The caret stands right after the drawn "d": text-coloured ink on its column, and glyph
    // ink just left of it on the same line.
    // What the X server shows, so that a repaint that left part of the typed text stale fails.
    const QImage grab = window.screen()
                            ->grabWindow(window.winId())
                            .toImage()
                            .convertToFormat(QImage::Format_ARGB32);
    if (const QByteArray dir = qgetenv("PICTAVO_CANVAS_SNAPSHOTS"); !dir.isEmpty())
        grab.save(QString::fromUtf8(dir) + "/text-entry-xcb.png");
    DecoTextView *deco = view->textEditor().textView();
    ASSERT_NE(deco, nullptr);
    const QRectF caret = deco->caretRectInWidget().translated(deco->mapTo(&window, QPoint()));
    const QColor ink = deco->caretColor;
    int caretInk = 0, glyphInk = 0;
    for (int y = int(caret.top() + 3); y < int(caret.bottom() - 3); ++y) {
        for (int dx = 0; dx <= 1; ++dx) {
            const QColor px = grab.pixelColor(int(caret.x()) + dx, y);
            if (std::abs(px.red() - ink.red()) < 40 && std::abs(px.green() - ink.green()) < 40 &&
                std::abs(px.blue() - ink.blue()) < 40)
                ++caretInk;
        }
        for (int x = int(caret.x()) - 12; x < int(caret.x()) - 2; ++x)
            if (grab.pixelColor(x, y) != QColor(236, 240, 244))
                ++glyphInk;
    }
    EXPECT_GT(caretInk, int(caret.height() / 2));
    EXPECT_GT(glyphInk, 10);

    xdotool(at(global({400, 300})) << QStringLiteral("click") << QStringLiteral("1"));
    ASSERT_EVENTUALLY(!session.mainOpen(), 3000);
    ASSERT_EQ(view->document().annotations().size(), 1u);
    EXPECT_EQ(view->document().annotations()[0].text, QStringLiteral("Hello\nworld"));
    EXPECT_DOUBLE_EQ(view->document().annotations()[0].fontSize, 36);
}

} // namespace
} // namespace pictavo
