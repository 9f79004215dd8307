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
#include "editor/window/AnnotationEditor.h"
#include "foundation/Settings.h"
#include "kit/hosting/EditorKeyWindow.h"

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
    const QImage fresh = freshCanvas();
    ASSERT_EQ(shown.size(), fresh.size());
    int differing = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            differing += shown.pixel(x, y) != fresh.pixel(x, y);
    EXPECT_EQ(differing, 0) << "of " << shown.width() * shown.height() << " pixels";
    // And the last shape is among them: its box shows other pixels than before the burst.
    const QRect last = editor->canvas()
                           ->canvasToWidget()
                           .mapRect(QRectF(20 + 6 * 40, 20 + 5 * 30, 35, 25))
                           .toAlignedRect() &
                       shown.rect();
    ASSERT_FALSE(last.isEmpty());
    EXPECT_NE(shown.copy(last), shownBefore.copy(last));
}

} // namespace
