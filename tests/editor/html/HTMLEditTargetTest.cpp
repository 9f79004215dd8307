/*
 * Checks that a target made from an annotation's index keeps finding that annotation as the list
 * shifts or is undone, and finds nothing once it is gone.
 */
#include "editor/html/HTMLEditTarget.h"

#include "../EditorTestSupport.h"
#include "canvas/state/CanvasDocument.h"

#include <gtest/gtest.h>

namespace pictavo {
namespace {

Annotation box(double x) {
    return Annotation(Tool::rect, QPointF(x, 0), QPointF(x + 10, 10), Color::rgba(0, 0, 0));
}

TEST(HTMLEditTarget, FollowsItsObjectThroughInsertionsAndUndoAndLosesItWhenDeleted) {
    CanvasDocument doc(test::plainCapture());
    doc.setAnnotations({box(0), box(20), box(40)});
    const HTMLEditTarget target = HTMLEditTarget::of(doc, 1);
    ASSERT_EQ(target.find(doc), std::size_t(1));

    // The erase below records no step of its own, so one undo reverts both changes and the target
    // returns to index 1, not 2.
    doc.recordUndo();
    auto list = doc.annotations();
    list.insert(list.begin(), box(100));
    doc.setAnnotations(list);
    EXPECT_EQ(target.find(doc), std::size_t(2));

    list = doc.annotations();
    // This is the target: index 1, moved up by the box inserted in front.
    list.erase(list.begin() + 2);
    doc.setAnnotations(list);
    EXPECT_FALSE(target.find(doc).has_value());
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(target.find(doc), std::size_t(1));
}

TEST(HTMLEditTarget, ACopySharingTheIdentityIsNotTakenForTheOriginal) {
    CanvasDocument doc(test::plainCapture());
    Annotation original = box(0);
    Annotation copy = original; // shares the identity box, as a duplicate does
    // Only the start differs, so finding index 2 rather than 0 takes more than the shared
    // identity.
    copy.start = QPointF(50, 0);
    doc.setAnnotations({original, box(20), copy});
    const HTMLEditTarget target = HTMLEditTarget::of(doc, 2);
    EXPECT_EQ(target.find(doc), std::size_t(2));
    EXPECT_EQ(HTMLEditTarget::of(doc, 0).find(doc), std::size_t(0));
    // An index one past the end still yields a target, which finds nothing.
    EXPECT_FALSE(HTMLEditTarget::of(doc, 3).find(doc).has_value());
}

} // namespace
} // namespace pictavo
