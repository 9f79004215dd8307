#include "canvas/interaction/ClippingMasks.h"

#include "InteractionTestSupport.h"

#include <gtest/gtest.h>

namespace pictavo {
namespace {

using test::bareDocument;
using test::shape;

CanvasDocument withShapes(int count) {
    CanvasDocument doc = bareDocument();
    std::vector<Annotation> list;
    for (int i = 0; i < count; ++i)
        list.push_back(shape(Tool::rect, {10.0 * i, 0}, {10.0 * i + 30, 30}));
    doc.setAnnotations(list);
    return doc;
}

TEST(ClippingMasks, TheTopAnnotationMasksTheOthers) {
    CanvasDocument doc = withShapes(4);
    std::vector<Annotation> list = doc.annotations();
    list[3].clipMaskUID = 6; // numbers in use elsewhere: the new mask takes the next one
    doc.setAnnotations(list);
    doc.setSelection({0, 1, 2});
    ASSERT_TRUE(ClippingMasks::createClippingMask(doc));
    EXPECT_EQ(doc.annotations()[2].maskUID, 7);
    EXPECT_EQ(doc.annotations()[0].clipMaskUID, 7);
    EXPECT_EQ(doc.annotations()[1].clipMaskUID, 7);
    EXPECT_EQ(doc.annotations()[2].clipMaskUID, 0);
    EXPECT_EQ(doc.undoStack.size(), 1u);

    // Releasing one of two keeps the mask; the last one clears it.
    doc.setSelection({0});
    ASSERT_TRUE(ClippingMasks::releaseClippingMaskSelection(doc));
    EXPECT_EQ(doc.annotations()[0].clipMaskUID, 0);
    EXPECT_EQ(doc.annotations()[2].maskUID, 7);
    doc.setSelection({1, 2});
    ASSERT_TRUE(ClippingMasks::releaseClippingMaskSelection(doc));
    EXPECT_EQ(doc.annotations()[2].maskUID, 0);
    // The mask alone releases nothing.
    doc.setSelection({2});
    EXPECT_FALSE(ClippingMasks::releaseClippingMaskSelection(doc));
    EXPECT_EQ(doc.undoStack.size(), 3u);
}

TEST(ClippingMasks, AMaskIsNeverClippedThroughItsOwnMembers) {
    struct Case {
        const char *name;
        std::vector<std::pair<std::int64_t, std::int64_t>> uids; // mask, clip per annotation
        std::set<std::int64_t> selection;
        bool taken;
    };
    const Case cases[] = {
        // B (bottom) masks A (top); A made B's mask would clip B through A.
        {"pair", {{1, 0}, {0, 1}}, {0, 1}, false},
        // C masks B, B masks A; A made C's mask closes the ring.
        {"ring", {{1, 0}, {2, 1}, {0, 2}}, {0, 2}, false},
        // A clipped annotation chosen again moves to the new mask.
        {"moved", {{1, 0}, {0, 1}, {0, 0}}, {1, 2}, true},
        {"too few", {{0, 0}, {0, 0}, {0, 0}}, {1, 9}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CanvasDocument doc = withShapes(int(c.uids.size()));
        std::vector<Annotation> list = doc.annotations();
        for (std::size_t i = 0; i < list.size(); ++i)
            std::tie(list[i].maskUID, list[i].clipMaskUID) = c.uids[i];
        doc.setAnnotations(list);
        const std::set<std::int64_t> sel = c.selection;
        doc.setSelection(sel);
        const std::vector<Annotation> before = doc.annotations();
        EXPECT_EQ(ClippingMasks::createClippingMask(doc), c.taken);
        if (c.taken) {
            const std::int64_t top = *sel.rbegin();
            for (std::int64_t i : sel) {
                if (i == top)
                    continue;
                EXPECT_EQ(doc.annotations()[std::size_t(i)].clipMaskUID,
                          doc.annotations()[std::size_t(top)].maskUID);
            }
        } else {
            EXPECT_EQ(doc.annotations(), before);
            EXPECT_TRUE(doc.undoStack.empty());
        }
        EXPECT_FALSE(ClippingMasks::hasClipCycle(doc.annotations()));
    }
}

TEST(ClippingMasks, CycleDetection) {
    CanvasDocument doc = withShapes(3);
    std::vector<Annotation> list = doc.annotations();
    list[0].maskUID = 1;
    list[0].clipMaskUID = 2;
    list[1].maskUID = 2;
    list[1].clipMaskUID = 3;
    EXPECT_FALSE(ClippingMasks::hasClipCycle(list));
    list[2].maskUID = 3;
    list[2].clipMaskUID = 1;
    EXPECT_TRUE(ClippingMasks::hasClipCycle(list));
}

} // namespace
} // namespace pictavo
