#include "DispatcherFixture.h"
#include "canvas/icons/Icons.h"
#include "canvas/interaction/CardHits.h"
#include "canvas/interaction/text/InCanvasTextEditor.h"
#include "canvas/layout/CardLayout.h"
#include "canvas/layout/CardPlacement.h"

#include <gtest/gtest.h>

namespace pictavo {
namespace {

using json = nlohmann::json;

// Three small rectangles at document (0, 0), (10, 0) and (20, 0), 5 points square, on a
// 200 x 100 capture framed with 40 points of padding, so that the canvas has room around the
// card.
class ProbeCommandsTest : public test::DispatcherFixture {
protected:
    ProbeCommandsTest() : DispatcherFixture(3) {
        editor->view.setBgPadding(40);
        Icons::resetEmojiForTesting();
    }

    QRectF card() { return doc().layout().card; }
    // The canvas point of a document point.
    QPointF canvasOf(QPointF d) { return doc().layout().toCanvas(d, doc().effectiveContentRect()); }
    json clickKind(QPointF p) { return send({{"cmd", "clickKind"}, {"x", p.x()}, {"y", p.y()}}); }
};

TEST_F(ProbeCommandsTest, ClickKindTakesTheFirstRuleThatApplies) {
    // The rotation knob sits 26 points above the middle of the card's top edge.
    const QPointF knob(card().center().x(), card().top() - 26);
    const QPointF onAnnotation = canvasOf(QPointF(2, 2));
    const QPointF cardMiddle = card().center();
    const QPointF padding(card().left() - 30, card().center().y());
    struct Case {
        const char *what;
        bool cardSelected;
        QPointF point;
        const char *kind;
    };
    const Case cases[] = {
        {"knob, card not selected", false, knob, "none"},
        {"inside, card not selected", false, cardMiddle, "none"},
        {"an annotation, card not selected", false, onAnnotation, "grabExisting"},
        {"knob", true, knob, "rotate"},
        {"near the knob", true, knob + QPointF(9, 9), "rotate"},
        {"beyond the knob's reach", true, knob + QPointF(0, -14), "none"},
        {"top-right corner", true, card().topRight(), "resize"},
        {"just outside the bottom-right corner", true, card().bottomRight() + QPointF(8, 8),
         "resize"},
        {"inside", true, cardMiddle, "move"},
        {"an annotation over the selected card", true, onAnnotation, "grabExisting"},
        {"the padding beside the card", true, padding, "none"},
    };
    for (const Case &c : cases) {
        doc().setCardSelected(c.cardSelected);
        EXPECT_EQ(clickKind(c.point),
                  (json{{"ok", true}, {"kind", c.kind}, {"cardSelected", c.cardSelected}}))
            << c.what;
    }
}

TEST_F(ProbeCommandsTest, ClickKindSeesCornerKnobsDevicesAndTheSelectionsHandles) {
    doc().setCardSelected(true);
    const auto knobs = CardHits::cardLiveCornerHandleList(doc().framing, card(), 1);
    ASSERT_EQ(knobs.size(), 4u);
    EXPECT_EQ(clickKind(knobs[2].knob)["kind"], "cardCorner");
    // A device card is not moved from the probe's point of view: what the press does depends on
    // the model's last render.
    editor->view.setBgFrame(FrameStyle::iphone);
    EXPECT_EQ(clickKind(card().center())["kind"], "device?");
    editor->view.setBgFrame(FrameStyle::none);

    // A selected rectangle's rotation knob, 26 points above the middle of its top edge, is
    // grabbed although nothing lies there.
    doc().setCardSelected(false);
    const QPointF handle = canvasOf(QPointF(2.5, -26 + 8));
    EXPECT_EQ(clickKind(handle)["kind"], "none");
    send({{"cmd", "select"}, {"index", 0}});
    EXPECT_EQ(clickKind(handle)["kind"], "grabExisting");
    // Two selected: the group's rotation knob, 32 points above the middle of the group
    // rectangle (0, 0)-(25, 5), is grabbed too.
    send({{"cmd", "selectNone"}});
    const QPointF groupKnob = canvasOf(QPointF(12.5, -32 - 8));
    EXPECT_EQ(clickKind(groupKnob)["kind"], "none");
    doc().setSelection({0, 2});
    EXPECT_EQ(clickKind(groupKnob)["kind"], "grabExisting");
    EXPECT_EQ(clickKind(canvasOf(QPointF(60, 50)))["kind"], "none");
}

TEST_F(ProbeCommandsTest, RotateHitAndViewportReportTheKnobOnlyWhileTheCardIsSelected) {
    EXPECT_EQ(send({{"cmd", "rotateHit"}, {"x", 0}, {"y", 0}}),
              (json{{"ok", true}, {"hit", false}, {"reason", "nil"}}));
    const json before = send({{"cmd", "viewportInfo"}});
    EXPECT_EQ(before["rhX"], 0);
    EXPECT_EQ(before["rhY"], 0);
    // The padding makes the canvas larger than the capture.
    EXPECT_EQ(before["canvasW"], doc().layout().canvas.width());
    EXPECT_GT(before["canvasW"].get<double>(), 200);
    EXPECT_GT(before["canvasH"].get<double>(), 100);
    EXPECT_EQ(before["mag"], 1);
    EXPECT_EQ(before["cardMidX"], card().center().x());
    EXPECT_EQ(before["cardMinY"], card().top());

    doc().setCardSelected(true);
    const QPointF knob(card().center().x(), card().top() - 26);
    const json after = send({{"cmd", "viewportInfo"}});
    EXPECT_EQ(after["rhX"], knob.x());
    EXPECT_EQ(after["rhY"], knob.y());
    const json near = send({{"cmd", "rotateHit"}, {"x", knob.x() + 12}, {"y", knob.y()}});
    EXPECT_EQ(near, (json{{"ok", true},
                          {"hit", true},
                          {"dist", 12},
                          {"tol", 13},
                          {"rhX", knob.x()},
                          {"rhY", knob.y()},
                          {"cardSelected", true}}));
    const json far = send({{"cmd", "rotateHit"}, {"x", knob.x()}, {"y", knob.y() + 14}});
    EXPECT_EQ(far["hit"], false);
    EXPECT_EQ(far["dist"], 14);

    // At half magnification every reach doubles, on the canvas's own scale.
    editor->view.sizer().setMagnification(0.5);
    const json half =
        send({{"cmd", "rotateHit"}, {"x", card().center().x()}, {"y", card().top() - 52 + 20}});
    EXPECT_EQ(half["tol"], 26);
    EXPECT_EQ(half["hit"], true);
    EXPECT_EQ(send({{"cmd", "viewportInfo"}})["mag"], 0.5);
}

TEST_F(ProbeCommandsTest, CardCornersFollowTheCardFlatOrTilted) {
    const json flat = send({{"cmd", "cardCorners"}});
    const QRectF c = card();
    EXPECT_EQ(flat["tilted3D"], false);
    EXPECT_EQ(flat["tol"], 11);
    EXPECT_EQ(flat["cardSelected"], false);
    EXPECT_EQ(flat["corners"], (json{{{"x", c.left()}, {"y", c.top()}, {"hit", true}},
                                     {{"x", c.right()}, {"y", c.top()}, {"hit", true}},
                                     {{"x", c.left()}, {"y", c.bottom()}, {"hit", true}},
                                     {{"x", c.right()}, {"y", c.bottom()}, {"hit", true}}}));

    editor->view.setBgYaw(0.4);
    const json tilted = send({{"cmd", "cardCorners"}});
    EXPECT_EQ(tilted["tilted3D"], true);
    const auto quad = CardPlacement::cardQuadCanvas(doc().framing, card());
    ASSERT_EQ(tilted["corners"].size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(tilted["corners"][i]["x"].get<double>(), quad[i].x()) << i;
        EXPECT_DOUBLE_EQ(tilted["corners"][i]["y"].get<double>(), quad[i].y()) << i;
        EXPECT_EQ(tilted["corners"][i]["hit"], true) << i;
    }
    // The projection moved at least one corner off the flat rectangle's.
    EXPECT_NE(tilted["corners"], flat["corners"]);
}

TEST_F(ProbeCommandsTest, DragHandleReshapesTheSelectedAnnotationWithoutAnUndoStep) {
    const std::size_t steps = doc().undoStack.size();
    // Nothing selected: nothing moves.
    EXPECT_EQ(send({{"cmd", "dragHandle"}, {"index", 1}, {"x", 50}, {"y", 40}}),
              (json{{"ok", true}}));
    EXPECT_EQ(at(0).end, QPointF(5, 5));
    send({{"cmd", "select"}, {"index", 0}});
    const QPointF start = at(0).start;
    // The handle number is truncated: 3.9 is handle 3, the rectangle's bottom-right corner.
    send({{"cmd", "dragHandle"}, {"index", 3.9}, {"x", 50}, {"y", 40}});
    EXPECT_EQ(at(0).start, start);
    EXPECT_EQ(at(0).end, QPointF(50, 40));
    EXPECT_EQ(at(1).end, QPointF(15, 5));
    EXPECT_EQ(doc().undoStack.size(), steps);
    // A handle number no annotation has changes nothing.
    send({{"cmd", "dragHandle"}, {"index", 1e9}, {"x", 0}, {"y", 0}});
    EXPECT_EQ(at(0).end, QPointF(50, 40));
}

TEST_F(ProbeCommandsTest, GeometryFollowsTheTextBeingTyped) {
    const QPointF origin = doc().layout().documentAnchor(doc().effectiveContentRect());
    EXPECT_EQ(send({{"cmd", "geometry"}}),
              (json{{"ok", true}, {"pad", origin.x()}, {"editing", false}}));

    send({{"cmd", "beginNew"}, {"x", 30}, {"y", 20}, {"text", "one\ntwo\nthree"}});
    const json g = send({{"cmd", "geometry"}});
    EXPECT_EQ(g["editing"], true);
    EXPECT_EQ(g["string"], "one\ntwo\nthree");
    EXPECT_EQ(g["anchor"], (json{{"x", 30}, {"y", 20}}));
    EXPECT_EQ(g["imageScale"], doc().layout().contentScale);
    // The editor lays its lines out at the pitch the canvas draws them with.
    const double pitch = g["layoutLineHeight"].get<double>();
    EXPECT_NEAR(pitch, g["drawLineH"].get<double>(), 0.5);
    ASSERT_EQ(g["caretLineYs"].size(), 3u);
    for (std::size_t i = 1; i < 3; ++i)
        EXPECT_NEAR(g["caretLineYs"][i].get<double>() - g["caretLineYs"][i - 1].get<double>(),
                    pitch, 0.5)
            << i;

    send({{"cmd", "commit"}});
    EXPECT_EQ(send({{"cmd", "geometry"}})["editing"], false);
}

TEST_F(ProbeCommandsTest, EditWrapNarrowsTheTextBeingTyped) {
    // Without a text being typed the drag does nothing and the reply is still a success.
    EXPECT_EQ(send({{"cmd", "editWrap"}, {"x", 40}}), (json{{"ok", true}}));
    send({{"cmd", "beginNew"}, {"x", 10}, {"y", 20}, {"text", "alpha beta gamma delta"}});
    ASSERT_EQ(send({{"cmd", "geometry"}})["caretLineYs"].size(), 1u);
    // The right edge (handle 7, the default side) dragged close to the anchor wraps the words.
    send({{"cmd", "editWrap"}, {"x", 60}, {"y", 20}});
    const TextEditingSession &session = editor->view.textEditor().session();
    EXPECT_GT(session.editingSpec.textWrapWidth, 0);
    EXPECT_GT(send({{"cmd", "geometry"}})["caretLineYs"].size(), 1u);
    EXPECT_EQ(session.text(), "alpha beta gamma delta");
    // The commit keeps the wrap the drag set.
    const double wrap = session.editingSpec.textWrapWidth;
    send({{"cmd", "commit"}});
    EXPECT_DOUBLE_EQ(doc().annotations().back().textWrapWidth, wrap);
}

TEST_F(ProbeCommandsTest, IconInfoCountsTheSetsWithoutWaitingForEmoji) {
    const json info = send({{"cmd", "iconInfo"}});
    ASSERT_NE(Icons::lucide(), nullptr);
    EXPECT_EQ(info, (json{{"ok", true},
                          {"lucide", Icons::lucide()->names().size()},
                          {"emoji", -1},
                          {"cursors", 10}}));
    EXPECT_GT(info["lucide"].get<int>(), 1000);
    // It needs no editor.
    host.editors.clear();
    EXPECT_EQ(send({{"cmd", "iconInfo"}})["ok"], true);
}

TEST_F(ProbeCommandsTest, ProbesNeedAnEditor) {
    host.editors.clear();
    for (const char *cmd : {"clickKind", "rotateHit", "cardCorners", "viewportInfo", "geometry",
                            "dragHandle", "editWrap"})
        EXPECT_EQ(send({{"cmd", cmd}}), (json{{"ok", false}, {"error", "no editor"}})) << cmd;
}

} // namespace
} // namespace pictavo
