#include "panels/HoverThumbnailView.h"
#include "panels/QAPanelButton.h"

#include "QuickAccessFixture.h"

#include <QDrag>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

using namespace pictavo;
using namespace pictavo::test;
using Action = QuickAccessOverlayAction;

namespace {

// A card face with recorders on all its callbacks; drags are answered with `dropResult`.
struct ThumbRig {
    QImage picture{640, 400, QImage::Format_ARGB32_Premultiplied};
    HoverThumbnailView view;
    std::vector<Action> actions;
    std::vector<QList<QUrl>> drags;
    int fileAsks = 0, began = 0, cancelled = 0;
    std::optional<std::filesystem::path> file = std::filesystem::path("/tmp/card.png");
    Qt::DropAction dropResult = Qt::IgnoreAction;

    ThumbRig() : view(QSize(220, 172), (picture.fill(Qt::darkCyan), picture)) {
        view.onAction = [this](Action a) { actions.push_back(a); };
        view.onDragFile = [this] {
            ++fileAsks;
            return file;
        };
        view.onDragBegan = [this] { ++began; };
        view.onDragCancelled = [this] { ++cancelled; };
        view.runDrag = [this](QDrag &d) {
            drags.push_back(d.mimeData()->urls());
            return dropResult;
        };
    }
    // Press at `from`, move to `to` with the button down, release there.
    void pressMoveRelease(QPointF from, QPointF to) {
        qaMouse(&view, QEvent::MouseButtonPress, from);
        qaMouse(&view, QEvent::MouseMove, to);
        qaMouse(&view, QEvent::MouseButtonRelease, to);
        QCoreApplication::processEvents();
    }
};

TEST(HoverThumbnailView, LayoutOfTheBoxAndTheButtons) {
    ThumbRig rig;
    EXPECT_EQ(rig.view.thumbBox()->geometry(), QRect(8, 8, 204, 122));
    struct Case {
        int tag;
        QRect frame;
        QWidget *parent;
    };
    const Case cases[] = {
        {100, {6, 6, 24, 24}, rig.view.thumbBox()},   // close, top left of the box
        {101, {174, 6, 24, 24}, rig.view.thumbBox()}, // pin, top right
        // The bar: fifths of 204 points, each 28-point button centred in its fifth, 8 up.
        {0, {14, 136, 28, 28}, &rig.view},
        {1, {55, 136, 28, 28}, &rig.view},
        {2, {96, 136, 28, 28}, &rig.view},
        {3, {137, 136, 28, 28}, &rig.view},
        {4, {178, 136, 28, 28}, &rig.view},
    };
    for (const Case &c : cases) {
        QAPanelButton *b = rig.view.button(c.tag);
        ASSERT_TRUE(b) << c.tag;
        EXPECT_EQ(b->geometry(), c.frame) << c.tag;
        EXPECT_EQ(b->parentWidget(), c.parent) << c.tag;
        EXPECT_EQ(b->circle, c.tag >= 100) << c.tag;
    }
    // The thumbnail is made at twice the box's size at most, never at the capture's 640 x 400.
    EXPECT_LE(rig.view.thumbnail().width(), 408);
}

TEST(HoverThumbnailView, EveryButtonGivesItsActionAndOtherTagsNothing) {
    ThumbRig rig;
    const std::pair<int, Action> cases[] = {
        {0, Action::annotate}, {1, Action::copy},    {2, Action::save},  {3, Action::share},
        {4, Action::upload},   {100, Action::close}, {101, Action::pin},
    };
    for (const auto &[tag, action] : cases) {
        rig.actions.clear();
        QTest::mouseClick(rig.view.button(tag), Qt::LeftButton);
        ASSERT_EQ(rig.actions.size(), 1u) << tag;
        EXPECT_EQ(rig.actions[0], action) << tag;
    }
    rig.actions.clear();
    for (int tag : {-1, 5, 6, 7, 99, 102, 1000})
        rig.view.buttonPressed(tag);
    EXPECT_TRUE(rig.actions.empty());
    // A button press is the button's own: no drag point is taken from it.
    rig.view.show();
    const QPointF before = rig.view.mouseDownPoint();
    QTest::mousePress(rig.view.button(0), Qt::LeftButton);
    QTest::mouseRelease(rig.view.button(0), Qt::LeftButton);
    EXPECT_EQ(rig.view.mouseDownPoint(), before);
}

TEST(HoverThumbnailView, ADragStartsOnlyPastSixPointsFromAPressOnTheThumbnail) {
    struct Case {
        const char *what;
        QPointF from, to;
        int drags;
    };
    const Case cases[] = {
        {"6 points", {100, 60}, {106, 60}, 0},
        {"6.1 points", {100, 60}, {106.1, 60}, 1},
        {"7 points", {100, 60}, {100, 67}, 1},
        {"on the bar between buttons", {49, 150}, {120, 150}, 0},
        {"on the frame around the box", {4, 60}, {60, 60}, 0},
    };
    for (const Case &c : cases) {
        ThumbRig rig;
        rig.pressMoveRelease(c.from, c.to);
        EXPECT_EQ(rig.drags.size(), std::size_t(c.drags)) << c.what;
        EXPECT_EQ(rig.began, c.drags) << c.what;
        if (c.drags) {
            EXPECT_EQ(rig.drags[0], QList<QUrl>{QUrl::fromLocalFile("/tmp/card.png")}) << c.what;
        }
        // A drag is no click; neither is a press off the thumbnail.
        const bool opened = !rig.actions.empty() && rig.actions[0] == Action::open;
        const QRectF box(8, 8, 204, 122);
        EXPECT_EQ(opened, c.drags == 0 && box.contains(c.from) && box.contains(c.to)) << c.what;
    }
}

TEST(HoverThumbnailView, ClicksOpenOnceAndOnlyOnTheThumbnail) {
    ThumbRig rig;
    // A double click: press, release, second press, release. It opens on the first release.
    qaMouse(&rig.view, QEvent::MouseButtonPress, {100, 60});
    qaMouse(&rig.view, QEvent::MouseButtonRelease, {100, 60});
    qaMouse(&rig.view, QEvent::MouseButtonDblClick, {100, 60});
    qaMouse(&rig.view, QEvent::MouseButtonRelease, {100, 60});
    EXPECT_EQ(rig.actions, std::vector<Action>{Action::open});

    rig.actions.clear();
    rig.pressMoveRelease({100, 60}, {100, 150});  // let go over the bar
    rig.pressMoveRelease({100, 150}, {100, 150}); // press and release on the bar
    EXPECT_TRUE(rig.actions.empty());
}

TEST(HoverThumbnailView, WithoutAFileNoDragStartsAndTheReleaseStillOpens) {
    ThumbRig rig;
    rig.file.reset();
    qaMouse(&rig.view, QEvent::MouseButtonPress, {100, 60});
    qaMouse(&rig.view, QEvent::MouseMove, {120, 60});
    qaMouse(&rig.view, QEvent::MouseMove, {130, 60}); // asked again on the next move
    qaMouse(&rig.view, QEvent::MouseButtonRelease, {130, 60});
    EXPECT_EQ(rig.fileAsks, 2);
    EXPECT_TRUE(rig.drags.empty());
    EXPECT_EQ(rig.actions, std::vector<Action>{Action::open});
}

TEST(HoverThumbnailView, TheEndOfADragClosesOnADropAndComesBackOtherwise) {
    struct Case {
        Qt::DropAction result;
        std::vector<Action> actions;
        int cancelled;
    };
    const Case cases[] = {
        {Qt::CopyAction, {Action::close}, 0},
        {Qt::MoveAction, {Action::close}, 0},
        {Qt::IgnoreAction, {}, 1},
    };
    for (const Case &c : cases) {
        ThumbRig rig;
        rig.dropResult = c.result;
        qaMouse(&rig.view, QEvent::MouseButtonPress, {100, 60});
        qaMouse(&rig.view, QEvent::MouseMove, {150, 60});
        // Further moves of the same press start nothing more.
        qaMouse(&rig.view, QEvent::MouseMove, {160, 60});
        EXPECT_FALSE(rig.view.isDragging());
        // The reaction waits until the drag has unwound.
        EXPECT_TRUE(rig.actions.empty());
        EXPECT_EQ(rig.cancelled, 0);
        qaMouse(&rig.view, QEvent::MouseButtonRelease, {160, 60});
        // One press, one drag, and its release is no click.
        EXPECT_EQ(rig.drags.size(), 1u);
        QCoreApplication::processEvents();
        EXPECT_EQ(rig.cancelled, c.cancelled);
        EXPECT_EQ(rig.actions, c.actions);
    }
}

TEST(HoverThumbnailView, ButtonsLightUpUnderThePointerAndRestAfterwards) {
    ThumbRig rig;
    rig.view.show();
    for (int tag : {0, 100}) {
        QAPanelButton *b = rig.view.button(tag);
        const QColor rest = QAPanelButton::restingBackground(b->circle);
        EXPECT_EQ(b->background(), rest);
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), b->mapToGlobal(QPointF(5, 5)));
        QCoreApplication::sendEvent(b, &enter);
        EXPECT_EQ(b->background(), QAPanelButton::hoveredBackground(b->circle)) << tag;
        EXPECT_NE(b->background(), rest) << tag;
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(b, &leave);
        EXPECT_EQ(b->background(), rest) << tag;
    }
    // A flat button rests on nothing at all.
    EXPECT_EQ(rig.view.button(2)->background().alpha(), 0);
}

} // namespace
