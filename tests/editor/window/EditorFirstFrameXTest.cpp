#include "EditorWindowFixture.h"

#include <QPaintEvent>
#include <QPointer>
#include <chrono>
#include <thread>

using namespace pictavo;
using namespace pictavo::test;

namespace {

// Counts the paints that reach the widgets of one window, the window's own apart.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget *window) : window_(window) { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }

    int windowPaints = 0;
    int widgetPaints = 0;
    QStringList painted; // what was painted, for the failure message

    void reset() {
        windowPaints = widgetPaints = 0;
        painted.clear();
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override {
        if (event->type() != QEvent::Paint || !window_)
            return false;
        auto *widget = qobject_cast<QWidget *>(object);
        if (!widget || widget->window() != window_)
            return false;
        if (widget == window_)
            ++windowPaints;
        else
            ++widgetPaints;
        const QRect r = static_cast<QPaintEvent *>(event)->rect();
        painted << QStringLiteral("%1 '%2' %3x%4")
                       .arg(QString::fromLatin1(widget->metaObject()->className()),
                            widget->objectName())
                       .arg(r.width())
                       .arg(r.height());
        return false;
    }

private:
    QPointer<QWidget> window_;
};

} // namespace

// The picture is complete in the window's first frame. What runs after it (the inspector's
// rows built then, the fit asked for once the window has its size, the activation's focus)
// must not draw the window again with the same pixels: every such paint is a late drawing the
// user waits through before the window is still.
using EditorFirstFrameX = EditorWindowTest;

TEST_F(EditorFirstFrameX, NothingIsDrawnAgainAfterTheFirstFrameUntilTheInspectorIsBuilt) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs a real X server (xcb): the order of its map and expose matters";
    struct Case {
        const char *name;
        int width, height;
    };
    // A capture smaller than the window (shown at its size) and one that is fitted down.
    const Case cases[] = {{"small.png", 400, 300}, {"large.png", 1920, 1080}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CapturedImage capture = shot(writeShot(c.name, c.width, c.height));
        // As at a launch, the window is made in a queued call (the opened file's) and the main
        // thread stays busy after it is shown: the server's map and expose are waiting when the
        // event loop goes on, ahead of what the showing posted.
        AnnotationEditor *e = nullptr;
        std::unique_ptr<PaintCounter> counting;
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                e = new AnnotationEditor(capture);
                counting = std::make_unique<PaintCounter>(e->window());
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
            },
            Qt::QueuedConnection);
        for (int i = 0; i < 250 && !e; ++i)
            settle(10);
        ASSERT_NE(e, nullptr);
        PaintCounter &counter = *counting;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(e->window()));
        // The first frame: the window and its widgets are painted once.
        for (int i = 0; i < 250 && counter.windowPaints == 0; ++i)
            settle(10);
        ASSERT_EQ(counter.windowPaints, 1) << counter.painted.join(QLatin1Char('\n')).toStdString();
        const int firstFrameWidgets = counter.widgetPaints;
        EXPECT_GT(firstFrameWidgets, 10) << "the first frame paints the window's widgets";
        counter.reset();
        waitForInspectorRows(*e);
        settle(300);
        EXPECT_EQ(counter.windowPaints, 0) << "the whole window was drawn again:\n"
                                           << counter.painted.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(counter.widgetPaints, 0) << "drawn again after the first frame:\n"
                                           << counter.painted.join(QLatin1Char('\n')).toStdString();
        // The window still draws what changes: a zoom step repaints the canvas.
        e->performZoom(ZoomSteps::Action::zoomIn);
        settle(50);
        EXPECT_GT(counter.widgetPaints, 0) << "a zoom step draws the canvas again";
        e->closeForReal();
        settle();
    }
}
