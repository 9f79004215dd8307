#include "EditorWindowFixture.h"
#include "editor/framing/FramingInspector.h"
#include "editor/sidebars/HistorySidebar.h"
#include "kit/shell/EditorRailButton.h"
#include "kit/shell/EditorShellView.h"

#include <QPaintEvent>
#include <QPointer>
#include <chrono>
#include <functional>
#include <optional>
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
    QStringList painted;                // what was painted, for the failure message
    std::vector<QRect> paintedInWindow; // each widget's painted area, in the window
    // Called as the window itself is painted (its first frame's start).
    std::function<void()> onWindowPaint;

    void reset() {
        windowPaints = widgetPaints = 0;
        painted.clear();
        paintedInWindow.clear();
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override {
        if (event->type() != QEvent::Paint || !window_)
            return false;
        auto *widget = qobject_cast<QWidget *>(object);
        if (!widget || widget->window() != window_)
            return false;
        if (widget == window_) {
            ++windowPaints;
            if (onWindowPaint)
                onWindowPaint();
        } else {
            ++widgetPaints;
        }
        const QRect r = static_cast<QPaintEvent *>(event)->rect();
        if (widget != window_)
            paintedInWindow.push_back(r.translated(widget->mapTo(window_, QPoint(0, 0))));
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

class EditorFirstFrameX : public EditorWindowTest {
protected:
    struct Opened {
        AnnotationEditor *editor = nullptr;
        std::unique_ptr<PaintCounter> counter;
    };
    // Opens `capture` as at a launch: the window is made in a queued call (the opened file's)
    // and the main thread stays busy after it is shown, so the server's map and expose are
    // waiting when the event loop goes on, ahead of what the showing posted. `watch` runs right
    // after the window is made. Answers once the window's first frame is painted (no editor when
    // it never was).
    static Opened openAsAtLaunch(const CapturedImage &capture, bool pictureFirst,
                                 const std::function<void(Opened &)> &watch = {}) {
        Opened opened;
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                if (pictureFirst)
                    AnnotationEditor::showPictureFirstInNextWindow();
                opened.editor = new AnnotationEditor(capture);
                opened.counter = std::make_unique<PaintCounter>(opened.editor->window());
                if (watch)
                    watch(opened);
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
            },
            Qt::QueuedConnection);
        for (int i = 0; i < 250 && !opened.editor; ++i)
            settle(10);
        if (!opened.editor || !QTest::qWaitForWindowExposed(opened.editor->window()))
            return {};
        for (int i = 0; i < 250 && opened.counter->windowPaints == 0; ++i)
            settle(10);
        EXPECT_EQ(opened.counter->windowPaints, 1)
            << opened.counter->painted.join(QLatin1Char('\n')).toStdString();
        return opened;
    }
};

// A window built whole (any window but a launch's first). The picture is complete in the window's
// first frame. What runs after it (the inspector's rows built then, the fit asked for once the
// window has its size, the activation's focus) must not draw the window again with the same pixels:
// every such paint is a late drawing the user waits through before the window is still.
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
        Opened opened = openAsAtLaunch(shot(writeShot(c.name, c.width, c.height)), false);
        AnnotationEditor *e = opened.editor;
        ASSERT_NE(e, nullptr);
        PaintCounter &counter = *opened.counter;
        // The first frame: the window and its widgets are painted once.
        ASSERT_EQ(counter.windowPaints, 1);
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

namespace {

// Where the canvas stands in its window and at what scale.
struct CanvasPlace {
    QRect inWindow;
    double magnification = 0;
    bool operator==(const CanvasPlace &) const = default;
};

CanvasPlace canvasPlace(AnnotationEditor &e) {
    QWidget *canvas = reinterpret_cast<QWidget *>(e.canvas());
    return {QRect(canvas->mapTo(e.window(), QPoint(0, 0)), canvas->size()), e.magnification()};
}

std::string describe(const CanvasPlace &p) {
    return QStringLiteral("%1x%2 at %3,%4, x%5")
        .arg(p.inWindow.width())
        .arg(p.inWindow.height())
        .arg(p.inWindow.x())
        .arg(p.inWindow.y())
        .arg(p.magnification)
        .toStdString();
}

} // namespace

// A launch's window shows the picture first: its first frame holds the canvas with the picture at
// its final place and scale while the inspector's place stands empty in the panel's colour; the
// inspector comes on the next turns, and what is drawn then lies within the panel only: the
// canvas neither moves nor rescales and the rest of the window is not drawn again.
TEST_F(EditorFirstFrameX, TheFirstFrameShowsThePictureAndOnlyThePanelIsDrawnAfterIt) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs a real X server (xcb): the order of its map and expose matters";
    struct Case {
        const char *name;
        int width, height;
    };
    const Case cases[] = {{"first-small.png", 400, 300}, {"first-large.png", 1920, 1080}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bool standInAtFirstFrame = false, panelsBuiltAtFirstFrame = true;
        std::optional<CanvasPlace> firstPlace;
        Opened opened =
            openAsAtLaunch(shot(writeShot(c.name, c.width, c.height)), true, [&](Opened &o) {
                o.counter->onWindowPaint = [&, e = o.editor] {
                    if (firstPlace)
                        return;
                    standInAtFirstFrame =
                        e->window()->findChild<QWidget *>(QStringLiteral("inspectorStandIn")) &&
                        e->window()->findChild<QWidget *>(QStringLiteral("historyStandIn"));
                    panelsBuiltAtFirstFrame = e->panelsBuilt();
                    firstPlace = canvasPlace(*e);
                };
            });
        AnnotationEditor *e = opened.editor;
        ASSERT_NE(e, nullptr);
        PaintCounter &counter = *opened.counter;
        ASSERT_EQ(counter.windowPaints, 1);
        ASSERT_TRUE(firstPlace.has_value());
        EXPECT_FALSE(panelsBuiltAtFirstFrame) << "the inspector was built before the first frame";
        EXPECT_TRUE(standInAtFirstFrame);
        counter.reset();
        waitForInspectorRows(*e);
        settle(300);
        EXPECT_TRUE(e->panelsBuilt());
        EXPECT_EQ(e->window()->findChild<QWidget *>(QStringLiteral("inspectorStandIn")), nullptr);
        EXPECT_EQ(e->window()->findChild<QWidget *>(QStringLiteral("historyStandIn")), nullptr);
        EXPECT_TRUE(e->shell()->panelHost()->isAncestorOf(e->historySidebar().scroll()))
            << "the history sidebar took its stand-in's place";
        EXPECT_TRUE(e->framingInspector()->section()->isVisible())
            << "the framing section shows in the panel once built";
        const CanvasPlace settled = canvasPlace(*e);
        EXPECT_EQ(settled, *firstPlace)
            << "first frame " << describe(*firstPlace) << ", then " << describe(settled);
        EXPECT_EQ(counter.windowPaints, 0) << "the whole window was drawn again:\n"
                                           << counter.painted.join(QLatin1Char('\n')).toStdString();
        EXPECT_GT(counter.widgetPaints, 0) << "the inspector was never drawn";
        QWidget *panel = e->shell()->panelHost();
        const QRect panelInWindow(panel->mapTo(e->window(), QPoint(0, 0)), panel->size());
        QStringList outside;
        for (std::size_t i = 0; i < counter.paintedInWindow.size(); ++i)
            if (!panelInWindow.contains(counter.paintedInWindow[i]))
                outside << counter.painted[int(i)];
        EXPECT_TRUE(outside.isEmpty()) << "drawn again outside the panel:\n"
                                       << outside.join(QLatin1Char('\n')).toStdString();
        e->closeForReal();
        settle();
    }
}

// Whoever reaches the window before its inspector is built finds it whole: a click on the rail
// is handled by the built window (not lost, not crashing on the missing inspector), a look-up
// through the registry builds it, and a window opened without the request is whole at once.
TEST_F(EditorFirstFrameX, WhatReachesTheWindowEarlyBuildsTheRestFirst) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs a real X server (xcb)";
    const CapturedImage capture = shot(writeShot("early.png", 900, 560));
    {
        SCOPED_TRACE("a click on the rail");
        AnnotationEditor::showPictureFirstInNextWindow();
        auto *e = new AnnotationEditor(capture);
        ASSERT_FALSE(e->panelsBuilt());
        EditorRailButton *markup = e->shell()->buttons().at(EditorPanel::annotation);
        QTest::mouseClick(markup, Qt::LeftButton, {}, markup->rect().center());
        EXPECT_TRUE(e->panelsBuilt());
        EXPECT_EQ(e->shell()->state.selected, EditorPanel::annotation);
        EXPECT_TRUE(markup->selected());
        EXPECT_EQ(e->state().tools.currentTool, Tool::arrow);
        waitForInspectorRows(*e);
        settle(100);
        EXPECT_FALSE(e->framingInspector()->section()->isVisible());
        e->closeForReal();
        settle();
    }
    {
        SCOPED_TRACE("a key typed into the canvas");
        AnnotationEditor::showPictureFirstInNextWindow();
        auto *e = new AnnotationEditor(capture);
        ASSERT_FALSE(e->panelsBuilt());
        // Ctrl+Alt+B folds the inspector away: handled once the inspector is there.
        QTest::keyClick(e->window(), Qt::Key_B, Qt::ControlModifier | Qt::AltModifier);
        EXPECT_TRUE(e->panelsBuilt());
        settle(100);
        EXPECT_FALSE(e->shell()->state.expanded) << "the key was lost";
        e->closeForReal();
        settle();
    }
    {
        SCOPED_TRACE("a look-up through the registry, then a second window");
        AnnotationEditor::showPictureFirstInNextWindow();
        auto *first = new AnnotationEditor(capture);
        ASSERT_FALSE(first->panelsBuilt());
        auto *second = new AnnotationEditor(capture);
        EXPECT_TRUE(second->panelsBuilt()) << "the request holds for one window only";
        EXPECT_NE(second->framingInspector(), nullptr);
        EXPECT_TRUE(first->panelsBuilt()) << "the second window's placing looked the first up";
        EXPECT_EQ(AnnotationEditor::from(first), first);
        EXPECT_NE(first->inspector(), nullptr);
        EXPECT_NE(first->historySidebar().scroll(), nullptr);
        second->closeForReal();
        first->closeForReal();
        settle();
    }
}
