#include "document/AnnotationKeys.h"
#include "document/presets/LineStyle.h"
#include "document/presets/ShapeStyle.h"

#include <gtest/gtest.h>
#include <map>
#include <string_view>
#include <vector>

using namespace pictavo;
using fieldcoding::Limit;

// The shape and line styles' lists carry the range the annotation's reader holds each field to;
// a style field whose range is not the annotation's would let a style hand the canvas sizes no
// document could hold (or refuse ones it can), so every line must name the annotation's own.
TEST(StyleFieldRanges, EveryStyleFieldHasTheRangeOfTheAnnotationFieldItStandsFor) {
    std::map<std::string_view, Limit> annotationRanges;
    annotation_keys::forEachKey([&]<class R>(const R &row) {
        if constexpr (!std::is_same_v<R, annotation_keys::Marker>)
            annotationRanges[row.key] = row.limit;
    });

    struct Line {
        const char *list;
        std::string_view name;
        Limit range;
    };
    std::vector<Line> lines;
#define PICTAVO_COLLECT_SHAPE_LINE(type, name, range, ...)                                         \
    lines.push_back({"ShapeStyle", #name, Limit::range});
#define PICTAVO_COLLECT_LINE_LINE(type, name, range, ...)                                          \
    lines.push_back({"LineStyle", #name, Limit::range});
    PICTAVO_SHAPE_STYLE_FIELDS(PICTAVO_COLLECT_SHAPE_LINE)
    PICTAVO_LINE_STYLE_FIELDS(PICTAVO_COLLECT_LINE_LINE)
#undef PICTAVO_COLLECT_SHAPE_LINE
#undef PICTAVO_COLLECT_LINE_LINE

    int bounded = 0;
    for (const Line &l : lines) {
        const auto it = annotationRanges.find(l.name);
        ASSERT_NE(it, annotationRanges.end()) << l.list << "." << l.name << " is no annotation key";
        EXPECT_EQ(static_cast<int>(l.range), static_cast<int>(it->second))
            << l.list << "." << l.name;
        bounded += l.range != Limit::none ? 1 : 0;
    }
    EXPECT_GT(lines.size(), 100u);
    EXPECT_GT(bounded, 15); // lengths (line width, blurs...) and counts (star points, sides)
}
