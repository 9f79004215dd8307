#include "../CanvasTestSupport.h"
#include "LookGrab.h"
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
    // fails the test instead of holding the whole run. The events handled in between can
    // include the tool's own end, after which waitForFinished answers false: ask the state.
    QElapsedTimer clock;
    clock.start();
    while (p.state() != QProcess::NotRunning && !p.waitForFinished(20)) {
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

// A canvas widget in a window of its own on the X server, the text tool active.
struct RealCanvas {
    QWidget window;
    CanvasView *view;
    RealCanvas() {
        window.setGeometry(60, 60, 640, 420);
        QImage image(560, 340, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(236, 240, 244));
        view = new CanvasView(CapturedImage{image, QSizeF(560, 340), false}, &window);
        view->document().framing = test::bareFraming();
        view->document().framing.bgPadding = 40;
        view->setGeometry(0, 0, 640, 420);
        view->applyWorkspaceFrame();
        view->pointer().tool = Tool::text;
        window.show();
    }
    bool exposed() {
        const bool shown = QTest::qWaitForWindowExposed(&window);
        QTest::qWait(200);
        return shown;
    }
    // A document point on the screen.
    QPoint global(QPointF doc) const {
        const BGLayout layout = view->document().layout();
        const QPointF canvas = layout.documentAnchor(view->document().effectiveContentRect()) +
                               doc * layout.contentScale;
        return view->mapToGlobal(view->canvasToWidget().map(canvas).toPoint());
    }
    // A press, five steps and a release, between two document points.
    void drag(QPointF from, QPointF to) const {
        QStringList steps = at(global(from));
        steps << QStringLiteral("sleep") << QStringLiteral("0.1") << QStringLiteral("mousedown")
              << QStringLiteral("1");
        for (int step = 1; step <= 5; ++step)
            steps << QStringLiteral("sleep") << QStringLiteral("0.03")
                  << at(global(from + (to - from) * step / 5.0));
        steps << QStringLiteral("sleep") << QStringLiteral("0.1") << QStringLiteral("mouseup")
              << QStringLiteral("1");
        xdotool(steps);
    }
};

// On a real X server with real input: a text box dragged out with the text tool takes typed
// text and a line break, shows the caret on the glyphs the canvas draws, and commits on a click
// elsewhere.
TEST(CanvasTextEntryX, TypedTextCommitsFromTheRealKeyboard) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs the xcb platform";
    RealCanvas real;
    ASSERT_TRUE(real.exposed());
    QWidget &window = real.window;
    CanvasView *view = real.view;
    const auto global = [&](QPointF doc) { return real.global(doc); };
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
    // A busy machine can hold the last repaint back: the window is grabbed again until it
    // shows both or the wait runs out.
    DecoTextView *deco = view->textEditor().textView();
    ASSERT_NE(deco, nullptr);
    const QRectF caret = deco->caretRectInWidget().translated(deco->mapTo(&window, QPoint()));
    const QColor ink = deco->caretColor;
    int caretInk = 0, glyphInk = 0;
    const auto shown = [&] {
        const QImage grab = window.screen()
                                ->grabWindow(window.winId())
                                .toImage()
                                .convertToFormat(QImage::Format_ARGB32);
        test::saveLookGrab(grab, QStringLiteral("TextEntryX"), QStringLiteral("text-entry-xcb"));
        caretInk = glyphInk = 0;
        for (int y = int(caret.top() + 3); y < int(caret.bottom() - 3); ++y) {
            for (int dx = 0; dx <= 1; ++dx) {
                const QColor px = grab.pixelColor(int(caret.x()) + dx, y);
                if (std::abs(px.red() - ink.red()) < 40 &&
                    std::abs(px.green() - ink.green()) < 40 &&
                    std::abs(px.blue() - ink.blue()) < 40)
                    ++caretInk;
            }
            for (int x = int(caret.x()) - 12; x < int(caret.x()) - 2; ++x)
                if (grab.pixelColor(x, y) != QColor(236, 240, 244))
                    ++glyphInk;
        }
        return caretInk > int(caret.height() / 2) && glyphInk > 10;
    };
    test::eventuallyTrue(shown, 3000);
    EXPECT_GT(caretInk, int(caret.height() / 2));
    EXPECT_GT(glyphInk, 10);

    xdotool(at(global({400, 300})) << QStringLiteral("click") << QStringLiteral("1"));
    ASSERT_EVENTUALLY(!session.mainOpen(), 3000);
    ASSERT_EQ(view->document().annotations().size(), 1u);
    EXPECT_EQ(view->document().annotations()[0].text, QStringLiteral("Hello\nworld"));
    EXPECT_DOUBLE_EQ(view->document().annotations()[0].fontSize, 36);
}

// On a real X server: the right-edge handle of the text being typed lies under the editor's
// own box; a drag of it with the real mouse narrows the text (it wraps) without committing it,
// and a click elsewhere then commits the text at that width.
TEST(CanvasTextEntryX, TheOpenEditorsHandleResizesItFromTheRealMouse) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs the xcb platform";
    RealCanvas real;
    ASSERT_TRUE(real.exposed());
    CanvasView *view = real.view;
    TextEditingSession &session = view->textEditor().session();
    real.drag({40, 40}, {200, 64});
    ASSERT_EVENTUALLY(session.mainOpen(), 3000);
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"),
             QStringLiteral("Hello wide world")});
    ASSERT_EVENTUALLY_EQ(session.text(), QStringLiteral("Hello wide world"), 3000);
    QTest::qWait(100);

    const QRectF chrome = *session.editingChromeRect();
    const QPointF edge(chrome.right(), chrome.center().y());
    DecoTextView *deco = view->textEditor().textView();
    ASSERT_NE(deco, nullptr);
    ASSERT_TRUE(QRect(deco->mapToGlobal(QPoint()), deco->size()).contains(real.global(edge)))
        << "the handle lies under the editor's box";
    real.drag(edge, edge - QPointF(0.55 * chrome.width(), 0));
    ASSERT_EVENTUALLY(session.editingSpec.textWrapWidth > 0, 3000);
    EXPECT_TRUE(session.mainOpen()) << "the handle drag did not commit the text";
    EXPECT_NEAR(session.editingSpec.textWrapWidth, 0.45 * chrome.width(), 2);
    EXPECT_GT(view->textEditor().currentLayout().lineCount(), 1) << "the text wraps";
    QTest::qWait(150);
    const QImage grab = real.window.screen()
                            ->grabWindow(real.window.winId())
                            .toImage()
                            .convertToFormat(QImage::Format_ARGB32);
    test::saveLookGrab(grab, QStringLiteral("TextEntryX"), QStringLiteral("text-entry-handle-xcb"));

    const double wrap = session.editingSpec.textWrapWidth;
    xdotool(at(real.global({400, 300})) << QStringLiteral("click") << QStringLiteral("1"));
    ASSERT_EVENTUALLY(!session.mainOpen(), 3000);
    ASSERT_EQ(view->document().annotations().size(), 1u);
    EXPECT_EQ(view->document().annotations()[0].text, QStringLiteral("Hello wide world"));
    EXPECT_DOUBLE_EQ(view->document().annotations()[0].textWrapWidth, wrap);
}

} // namespace
} // namespace pictavo
