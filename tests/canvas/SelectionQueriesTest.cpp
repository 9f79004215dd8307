/*
 * Checks the read-only questions asked about a selection: which annotation stands for it, whether
 * its tools and values agree, and what kind of object it holds. The queries are built from an
 * annotation list, a set of indices and an optional override annotation. One table covers kinds of
 * selection, and a second test isolates the fields that count as a difference.
 */
#include "canvas/interaction/SelectionQueries.h"

#include <gtest/gtest.h>

namespace pictavo {
namespace {

// The geometry and colour are the same for every result, so two of them differ only in tool and
// opacity unless a test changes more.
Annotation make(Tool tool, double opacity = 1) {
    Annotation a(tool, {0, 0}, {10, 10}, Color::systemRed());
    a.opacity = opacity;
    return a;
}

TEST(SelectionQueries, AnswersForEachKindOfSelection) {
    Annotation image = make(Tool::object);
    image.imagePNG = QByteArray("png");
    // Copying the image keeps its PNG data, so the video row shows that a video path rules out the
    // image answer even when pixels are present.
    Annotation video = image;
    video.videoObjectPath = "/clips/a.mov";
    Annotation balanced = make(Tool::object);
    balanced.imageBalanceCrop = std::vector<double>{0, 0, 1, 1};
    const std::vector<Annotation> list = {
        make(Tool::rect), make(Tool::arrow), make(Tool::rect, 0.5), image, video, balanced};

    struct Case {
        const char *name;
        std::set<std::int64_t> selection;
        std::optional<std::size_t> overrideIndex;
        std::optional<std::size_t> selected;       // index of selectedAnnotation
        std::optional<std::size_t> representative; // index of representativeSelected
        bool allSameTool, mixed, isImage, isVideo, balancedImage;
    };
    // In the optional columns {} means no value, while 0 is index 0. Indices past the end are
    // skipped when picking the representative, yet {0, 7} still has no single selected annotation.
    // In the override row the selection is {1, 2}: the override, entry 0, is returned as selected
    // although it is not in the set, while the representative stays 1, the lowest valid index.
    const std::vector<Case> cases = {
        {"nothing", {}, {}, {}, {}, false, false, false, false, false},
        {"one", {1}, {}, 1, 1, true, false, false, false, false},
        {"two, no override", {0, 1}, {}, {}, 0, false, false, false, false, false},
        {"only past the end", {6, 9}, {}, {}, {}, false, false, false, false, false},
        {"valid and invalid", {0, 7}, {}, {}, 0, true, false, false, false, false},
        {"override for a multiple", {1, 2}, 0, 0, 1, false, true, false, false, false},
        {"same tool, different opacity", {0, 2}, {}, {}, 0, true, true, false, false, false},
        {"image object", {3}, {}, 3, 3, true, false, true, false, false},
        {"video object with pixels", {4}, {}, 4, 4, true, false, false, true, false},
        {"balanced image", {5}, {}, 5, 5, true, false, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<Annotation> over;
        if (c.overrideIndex)
            over = list[*c.overrideIndex];
        const SelectionQueries q(list, c.selection, over);
        const auto sel = q.selectedAnnotation();
        // Must be an ASSERT: the branch below indexes the list through c.selected, which has to
        // hold a value whenever sel does.
        ASSERT_EQ(sel.has_value(), c.selected.has_value());
        if (sel) {
            EXPECT_EQ(*sel, list[*c.selected]);
            EXPECT_EQ(q.selectedTool(), list[*c.selected].tool);
        } else {
            EXPECT_FALSE(q.selectedTool());
        }
        const auto rep = q.representativeSelected();
        ASSERT_EQ(rep.has_value(), c.representative.has_value());
        if (rep) {
            EXPECT_EQ(*rep, list[*c.representative]);
        }
        EXPECT_EQ(q.selectionAllSameTool(), c.allSameTool);
        EXPECT_EQ(q.selectionValuesMixed(), c.mixed);
        EXPECT_EQ(q.selectedIsImageObject(), c.isImage);
        EXPECT_EQ(q.selectedIsVideoObject(), c.isVideo);
        EXPECT_EQ(q.selectedImageBalanced(), c.balancedImage);
    }
}

TEST(SelectionQueries, EachCompareFieldMakesValuesMixed) {
    const std::vector<std::function<void(Annotation &)>> changes = {
        [](Annotation &a) { a.opacity = 0.3; },
        [](Annotation &a) { a.rotation = 0.1; },
        [](Annotation &a) { a.yaw = 0.1; },
        [](Annotation &a) { a.pitch = 0.1; },
        [](Annotation &a) { a.color = Color::rgba(0, 0, 1); },
        [](Annotation &a) { a.lineWidth = 9; },
    };
    const std::set<std::int64_t> both{0, 1};
    const std::optional<Annotation> none;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        // A fresh pair each round keeps earlier changes out. The tools differ on purpose: the
        // first check shows that a rect and an ellipse with equal values are not mixed.
        std::vector<Annotation> list = {make(Tool::rect), make(Tool::ellipse)};
        EXPECT_FALSE(SelectionQueries(list, both, none).selectionValuesMixed());
        changes[i](list[1]);
        EXPECT_TRUE(SelectionQueries(list, both, none).selectionValuesMixed()) << i;
    }
}

} // namespace
} // namespace pictavo
