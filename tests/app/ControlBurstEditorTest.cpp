// A burst of control requests into a shown editor: while they keep coming the window's repaints
// wait, and once they stop what the window shows is the document as it stands, every shape of
// the burst drawn, the same pixels a fresh draw of the canvas makes.
#include "EditorControlFixture.h"
#include "EventuallyTrue.h"
#include "app/ControlWiring.h"
#include "canvas/CanvasView.h"
#include "control/server/ControlAuth.h"
#include "control/server/ControlServer.h"
#include "control/server/RepaintPacing.h"
#include "document/payload/CapturedImage.h"
#include "editor/inspector/AnnotationInspector.h"
#include "editor/window/AnnotationEditor.h"
#include "foundation/Settings.h"
#include "kit/hosting/EditorKeyWindow.h"
#include "kit/slider/LabeledSlider.h"

#include <QImage>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace pictavo;
using nlohmann::json;

namespace {

class ControlBurstEditor : public test::EditorControlFixture {
protected:
    void SetUp() override {
        EditorControlFixture::SetUp();
        QImage pixels(640, 400, QImage::Format_RGB32);
        pixels.fill(QColor(40, 90, 160));
        editor = presentPicture(pixels);
        ASSERT_TRUE(editor && editor->window() && editor->canvas());
        editor->window()->setGeometry(40, 30, 1280, 820);
        ASSERT_TRUE(test::eventuallyTrue([&] {
            return editor->canvas()->annotationsDrawn() >= 0 && editor->window()->isVisible();
        }));
        QTest::qWait(100);
    }

    // One request line as a client sends it, through the path that paces the repaints.
    json sendAsClient(json request) {
        request["token"] = ControlAuth::shared().token();
        return json::parse(server.respond(request.dump()), nullptr, false);
    }

    // The canvas as the window shows it on screen, and as a fresh draw of it.
    QImage shownCanvas() const {
        CanvasView *canvas = editor->canvas();
        const QPoint at = canvas->mapTo(editor->window(), QPoint(0, 0));
        const QPixmap window = editor->window()->screen()->grabWindow(editor->window()->winId());
        return window.copy(QRect(at, canvas->size()))
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    QImage freshCanvas() const {
        return editor->canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // What the window shows is, pixel for pixel, what a fresh draw of the canvas makes.
    void expectShowsAFreshDraw(const QImage &shown) const {
        const QImage fresh = freshCanvas();
        ASSERT_EQ(shown.size(), fresh.size());
        int differing = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                differing += shown.pixel(x, y) != fresh.pixel(x, y);
        EXPECT_EQ(differing, 0) << "of " << shown.width() * shown.height() << " pixels";
    }

    AnnotationEditor *editor = nullptr;
};

TEST_F(ControlBurstEditor, AfterABurstOfAddsTheWindowShowsEveryShape) {
    const std::size_t before = editor->canvas()->document().annotations().size();
    const QImage shownBefore = shownCanvas();
    const char *kinds[] = {"rect", "ellipse", "arrow", "star", "line", "heart", "triangle"};
    constexpr int burst = 42;
    for (int i = 0; i < burst; ++i) {
        const json reply = sendAsClient({{"cmd", "addShape"},
                                         {"shape", kinds[i % 7]},
                                         {"x", 20 + (i % 7) * 40},
                                         {"y", 20 + (i / 7) * 30},
                                         {"w", 35},
                                         {"h", 25}});
        ASSERT_EQ(reply.value("ok", false), true) << reply.dump();
        // The event loop runs between two requests, as it does while a client writes the next.
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(editor->canvas()->document().annotations().size(), before + burst);
    // The repaints the burst held come once it stops.
    ASSERT_TRUE(
        test::eventuallyTrue([] { return RepaintPacing::shared().heldWindows() == 0; }, 2000));
    QTest::qWait(100);
    const QImage shown = shownCanvas();
    expectShowsAFreshDraw(shown);
    // And the last shape is among them: its box shows other pixels than before the burst.
    const QRect last = editor->canvas()
                           ->canvasToWidget()
                           .mapRect(QRectF(20 + 6 * 40, 20 + 5 * 30, 35, 25))
                           .toAlignedRect() &
                       shown.rect();
    ASSERT_FALSE(last.isEmpty());
    EXPECT_NE(shown.copy(last), shownBefore.copy(last));
}

// Adds and deletes over a document of many annotations, as a script that tries shapes out
// sends them: each draws again only where its shape lies, and once the requests stop the window
// shows the document as it stands (the kept shapes, none of the deleted ones, the rectangles
// they lay over), and the inspector the last shape, selected.
TEST_F(ControlBurstEditor, AfterABurstOfAddsAndDeletesTheWindowShowsTheDocument) {
    CanvasView &canvas = *editor->canvas();
    std::vector<Annotation> grid;
    for (int i = 0; i < 300; ++i)
        grid.emplace_back(Tool::rect, QPointF(i % 25 * 25, i / 25 * 32),
                          QPointF(i % 25 * 25 + 18, i / 25 * 32 + 24), Color::rgba(0, 0, 1));
    canvas.document().setAnnotations(grid);
    canvas.refresh();
    const std::int64_t drawnFirst = canvas.annotationsDrawn();
    ASSERT_TRUE(
        test::eventuallyTrue([&] { return canvas.annotationsDrawn() > drawnFirst; }, 2000));
    std::size_t count = grid.size();
    constexpr int burst = 30;
    for (int i = 0; i < burst; ++i) {
        const json added = sendAsClient({{"cmd", "addShape"},
                                 {"shape", i % 2 ? "arrow" : "ellipse"},
                                 {"x", 30 + (i % 6) * 90},
                                 {"y", 40 + (i / 6) * 60},
                                 {"w", 80},
                                 {"h", 50}});
        ASSERT_EQ(added.value("ok", false), true) << added.dump();
        ++count;
        QCoreApplication::processEvents();
        // Two of every three are taken back; the third stays.
        if (i % 3 != 2) {
            const json deleted = sendAsClient({{"cmd", "delete"}, {"index", count - 1}});
            ASSERT_EQ(deleted.value("annotations", -1), std::int64_t(count - 1)) << deleted.dump();
            --count;
            QCoreApplication::processEvents();
        }
    }
    const json last = sendAsClient({{"cmd", "addShape"},
                            {"shape", "rect"},
                            {"x", 200},
                            {"y", 300},
                            {"w", 120},
                            {"h", 70},
                            {"lineWidth", 17}});
    ASSERT_EQ(last.value("ok", false), true) << last.dump();
    ASSERT_EQ(sendAsClient({{"cmd", "select"}, {"index", count}}).value("ok", false), true);
    ++count;
    EXPECT_EQ(canvas.document().annotations().size(), count);
    ASSERT_TRUE(test::eventuallyTrue([] { return RepaintPacing::shared().heldWindows() == 0; },
                                     2000));
    QTest::qWait(100);
    expectShowsAFreshDraw(shownCanvas());
    AnnotationInspector *inspector = editor->inspector();
    ASSERT_TRUE(inspector);
    LabeledSlider *stroke = inspector->rows().slider("strokeLS");
    ASSERT_TRUE(stroke);
    EXPECT_TRUE(test::eventuallyTrue([&] { return stroke->value() == 17; }, 2000))
        << stroke->value();

    // One add and one delete on their own, each drawn once the window is settled: each draws
    // the rectangles its shape lies over (a dozen or so), not the whole document (300 and
    // more). The selection drew everything; the first edit after that does too.
    const json add{{"cmd", "addShape"}, {"shape", "ellipse"}, {"x", 300}, {"y", 150},
                   {"w", 80}, {"h", 50}};
    const json remove{{"cmd", "delete"}, {"index", count}};
    ASSERT_EQ(sendAsClient(add).value("ok", false), true);
    ASSERT_EQ(sendAsClient(remove).value("ok", false), true);
    ASSERT_TRUE(test::eventuallyTrue([] { return RepaintPacing::shared().heldWindows() == 0; },
                                     2000));
    QTest::qWait(100);
    for (const json &request : {add, remove}) {
        const std::int64_t drawnBefore = canvas.annotationsDrawn();
        ASSERT_EQ(sendAsClient(request).value("ok", false), true) << request.dump();
        ASSERT_TRUE(test::eventuallyTrue(
            [&] { return RepaintPacing::shared().heldWindows() == 0 &&
                         canvas.annotationsDrawn() > drawnBefore; },
            2000))
            << request.dump();
        QTest::qWait(100);
        EXPECT_LT(canvas.annotationsDrawn() - drawnBefore, 100) << request.dump();
        expectShowsAFreshDraw(shownCanvas());
    }
}

} // namespace
