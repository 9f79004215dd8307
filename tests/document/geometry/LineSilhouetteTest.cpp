#include "document/geometry/LineSilhouette.h"

#include "LineTestSupport.h"
#include "document/CodingSupport.h"
#include "document/geometry/UnionFailLog.h"
#include "foundation/geometry/Geo.h"

#include <gtest/gtest.h>

#include <QFile>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

using namespace pictavo;
using namespace pictavo::test;

namespace {

constexpr double theta = std::numbers::pi / 7;
const SilhouetteOptions plain{false, false};
const SilhouetteOptions unionMode{true, false};

double maxDistanceFrom(const Polygon &p, Vec2 c) {
    double d = 0;
    for (const Vec2 &v : p)
        d = std::max(d, distance(v, c));
    return d;
}

double maxX(const Polygon &p) {
    double x = -1e300;
    for (const Vec2 &v : p)
        x = std::max(x, v.x);
    return x;
}

} // namespace

TEST(LineSilhouetteTest, ArrowArmsFollowWidthSizeAndRoom) {
    // Chevron wing points lie at T - arm * dir(angle -+ theta); the tip is at (L, 0).
    struct Case {
        double length, width;
        std::int64_t headStart;
        double arm;
    } cases[] = {
        {90, 10, 1, 30},   // two heads share 90: 30 each
        {90, 10, 0, 45},   // one head: 45, and 4.5 * 10 = 45 as well
        {300, 10, 0, 45},  // arm 4.5 * w on lines of width 7 and more
        {300, 6, 0, 31.5}, // 31.5 below width 7
        {20, 2, 0, 10},    // capped by the room: 20 / 2 with one head
    };
    for (const Case &c : cases) {
        const Annotation a =
            lineAnnotation(Tool::arrow, {0, 0}, {c.length, 0}, c.width, c.headStart, 1);
        const LineSilhouette s = lineSilhouette(a, nullptr, std::nullopt, plain);
        ASSERT_FALSE(s.heads.empty());
        const LineSilhouette::Head &end = s.heads.back();
        EXPECT_FALSE(end.isStart);
        ASSERT_EQ(end.polygons.size(), 1u);
        const Vec2 tip{c.length, 0};
        const Vec2 w1 = tip - Vec2{std::cos(-theta), std::sin(-theta)} * c.arm;
        const Polygon &chevron = end.polygons[0];
        double nearest = 1e300;
        for (const Vec2 &v : chevron)
            nearest = std::min(nearest, distance(v, w1));
        EXPECT_LT(nearest, 1e-9) << c.length << " " << c.width;
        EXPECT_GT(Geo::signedArea(chevron), 0);
        // The outer corner lies w / sin(theta) beyond the tip.
        EXPECT_NEAR(maxX(chevron), c.length + c.width / std::sin(theta), 1e-9);
    }
}

TEST(LineSilhouetteTest, TriangleTrimsTheBodyAtItsBase) {
    // Width 2, size 1: length cos(theta) * 31.5 = 28.38..., and the straight body stops there.
    const Annotation a = lineAnnotation(Tool::arrow, {0, 0}, {200, 0}, 2, 0, 2);
    const LineSilhouette s = lineSilhouette(a, nullptr, std::nullopt, plain);
    ASSERT_EQ(s.fill.size(), 2u); // body outline, triangle
    const double len = 0.9009688679024191 * 31.5;
    EXPECT_NEAR(maxX(s.fill[0]), 200 - len, 1e-4);
    const Polygon &tri = s.heads.at(0).polygons.at(0);
    ASSERT_EQ(tri.size(), 3u);
    EXPECT_EQ(tri[1], (Vec2{200, 0}));
    EXPECT_NEAR(std::abs(tri[0].y), std::tan(theta) * len, 1e-4); // half base
    EXPECT_EQ(lineNeckGap(a, s.fill), 0);
}

TEST(LineSilhouetteTest, OpenCircleRingAndBodyStop) {
    // Width 1: inner radius max(0.5 * min(A, 31.5), 4) = 15.75, ring 3, body stops mid-ring.
    const Annotation a = lineAnnotation(Tool::line, {0, 0}, {200, 0}, 1, 0, 3);
    const LineSilhouette s = lineSilhouette(a, nullptr, std::nullopt, plain);
    const LineSilhouette::Head &head = s.heads.at(0);
    ASSERT_EQ(head.polygons.size(), 2u);
    EXPECT_NEAR(maxDistanceFrom(head.polygons[0], {200, 0}), 18.75, 1e-9);
    EXPECT_NEAR(maxDistanceFrom(head.polygons[1], {200, 0}), 15.75, 1e-9);
    EXPECT_LT(Geo::signedArea(head.polygons[1]), 0); // the hole
    EXPECT_NEAR(maxX(s.fill[0]), 200 - 15.75 - 1.5, 1e-9);
    // Small room: the radius floor of 4 on thin lines.
    const Annotation tight = lineAnnotation(Tool::line, {0, 0}, {6, 0}, 1, 0, 3);
    const LineSilhouette t = lineSilhouette(tight, nullptr, std::nullopt, plain);
    EXPECT_NEAR(maxDistanceFrom(t.heads.at(0).polygons[1], {6, 0}), 4, 1e-9);
}

TEST(LineSilhouetteTest, NoNeckGapForAnyHeadAtAnyWidth) {
    for (std::int64_t head = 1; head <= 4; ++head) {
        for (int width = 1; width <= 40; ++width) {
            for (const SilhouetteOptions *mode : {&plain, &unionMode}) {
                const Annotation a =
                    lineAnnotation(Tool::arrow, {10, 20}, {420, 170}, width, head, head);
                const LineSilhouette s = lineSilhouette(a, nullptr, std::nullopt, *mode);
                ASSERT_FALSE(s.fill.empty());
                EXPECT_EQ(lineNeckGap(a, s.fill), 0)
                    << "head " << head << " width " << width << " union " << mode->polyUnion;
            }
        }
    }
}

TEST(LineSilhouetteTest, NeckGapCountsHolesNearTheHead) {
    const Annotation a = lineAnnotation(Tool::arrow, {0, 0}, {200, 0}, 4, 0, 4);
    EXPECT_EQ(lineNeckGap(lineAnnotation(Tool::arrow, {0, 0}, {200, 0}), {}), 0); // no heads
    // A disc at the tip and a body that starts 20 units back leave samples outside.
    const PolygonSet broken = {{{190, -10}, {210, -10}, {210, 10}, {190, 10}},
                               {{0, -2}, {170, -2}, {170, 2}, {0, 2}}};
    EXPECT_EQ(lineNeckGap(a, broken), 10); // samples at 12, 14 ... 30 from the end
}

TEST(LineSilhouetteTest, NeckGapScanIsBoundedOnHugeLines) {
    // Widths and lengths of millions of points would mean millions of samples per end; the
    // scan keeps to the stretch next to the head that a real gap can occupy.
    Annotation a = lineAnnotation(Tool::arrow, {0, 0}, {1e7, 0}, 1e6, 0, 4);
    const PolygonSet headOnly = {
        {{1e7 - 10, -10}, {1e7 + 10, -10}, {1e7 + 10, 10}, {1e7 - 10, 10}}};
    const int gaps = lineNeckGap(a, headOnly);
    EXPECT_GT(gaps, 1000);
    EXPECT_LE(gaps, 4096);
}

TEST(LineSilhouetteTest, DotsDashesAndTaper) {
    Annotation dotted = lineAnnotation(Tool::line, {0, 0}, {100, 0}, 4);
    dotted.dashStyle = 2;
    const LineSilhouette d = lineSilhouette(dotted, nullptr, std::nullopt, plain);
    ASSERT_EQ(d.fill.size(), 13u);
    for (const Polygon &dot : d.fill)
        EXPECT_EQ(dot.size(), 16u);
    EXPECT_NEAR(maxDistanceFrom(d.fill[1], {8, 0}), 2, 1e-12);

    // Round caps on dashes (half width 2: 3 points each), except next to the head.
    Annotation dashed = lineAnnotation(Tool::arrow, {0, 0}, {100, 0}, 4, 0, 2);
    dashed.dashStyle = 1;
    dashed.lineCapRound = true;
    const LineSilhouette ds = lineSilhouette(dashed, nullptr, std::nullopt, plain);
    ASSERT_GE(ds.fill.size(), 3u);
    EXPECT_EQ(ds.fill[0].size(), 4u + 3u + 3u);
    EXPECT_EQ(ds.fill[ds.fill.size() - 2].size(), 4u + 3u); // the last dash meets the head
    EXPECT_EQ(ds.fill.back().size(), 3u);                   // the triangle

    // The taper ignores jumps and waves and widens from 2 to 8.
    Annotation taper = lineAnnotation(Tool::line, {0, 0}, {100, 0}, 4);
    taper.dashStyle = 3;
    taper.widthEnd = 16;
    taper.waveAmplitude = 10;
    taper.lineJump = true;
    const std::vector<Annotation> canvas = {lineAnnotation(Tool::line, {50, -50}, {50, 50}), taper};
    const LineSilhouette t = lineSilhouette(taper, &canvas, 1, plain);
    ASSERT_EQ(t.fill.size(), 1u);
    EXPECT_EQ(t.fill[0].size(), 4u);
    EXPECT_TRUE(Geo::contains(t.fill, {99, 7.9}));
    EXPECT_FALSE(Geo::contains(t.fill, {1, 2.5}));
}

TEST(LineSilhouetteTest, CurveLosesHeadWithoutRoom) {
    Annotation curve = lineAnnotation(Tool::curve, {0, 0}, {200, 0}, 10, 1, 1);
    curve.points = qpoints({{5, 0}, {100, 60}, {195, 0}}); // 5 < 10 / 0.8677...
    const LineSilhouette s = lineSilhouette(curve, nullptr, std::nullopt, plain);
    EXPECT_TRUE(s.heads.empty());
    curve.points = qpoints({{40, 0}, {100, 60}, {160, 0}});
    EXPECT_EQ(lineSilhouette(curve, nullptr, std::nullopt, plain).heads.size(), 2u);
}

TEST(LineSilhouetteTest, UnionModeMergesIntoOneOutline) {
    const Annotation a = lineAnnotation(Tool::arrow, {0, 0}, {150, 40}, 6, 2, 1);
    const LineSilhouette s = lineSilhouette(a, nullptr, std::nullopt, unionMode);
    EXPECT_FALSE(s.fellBack);
    ASSERT_EQ(s.fill.size(), 1u);
    EXPECT_GT(Geo::signedArea(s.fill[0]), 0);
    const LineSilhouette p = lineSilhouette(a, nullptr, std::nullopt, plain);
    for (int i = 0; i <= 30; ++i) {
        const Vec2 q{-10.0 + 6 * i, -5.0 + 2 * i};
        EXPECT_EQ(Geo::contains(s.fill, q), Geo::contains(p.fill, q)) << q.x << "," << q.y;
    }
    // Fewer than two leader points: nothing.
    Annotation leader = lineAnnotation(Tool::leader, {0, 0}, {10, 0});
    leader.points = qpoints({{1, 1}});
    const LineSilhouette e = lineSilhouette(leader, nullptr, std::nullopt, unionMode);
    EXPECT_TRUE(e.fill.empty());
    EXPECT_FALSE(e.nonZero);
}

// Documents hold points up to the reader's coordinate limit; a line there still merges into one
// outline rather than falling back to its overlapping pieces.
TEST(LineSilhouetteTest, UnionModeMergesAtTheCoordinateLimit) {
    const double L = coding::kCoordinateLimit;
    const Vec2 ends[] = {{L, L}, {-L, L}, {L, -L}, {-L, -L}, {L, 0.5}, {-0.25, -L}};
    for (const Vec2 &end : ends) {
        const Vec2 inward{end.x > 0 ? -150.0 : 150.0, end.y > 0 ? -40.0 : 40.0};
        const Vec2 start = end + inward;
        const Annotation a = lineAnnotation(Tool::arrow, start, end, 6, 2, 1);
        const LineSilhouette s = lineSilhouette(a, nullptr, std::nullopt, unionMode);
        EXPECT_FALSE(s.fellBack) << end.x << "," << end.y;
        EXPECT_EQ(s.fill.size(), 1u) << end.x << "," << end.y;
        EXPECT_TRUE(Geo::contains(s.fill, start + inward * -0.5)) << end.x << "," << end.y;
    }
}

TEST(LineSilhouetteTest, KeyCoversShapeFieldsOnly) {
    Annotation a = lineAnnotation(Tool::arrow, {0, 0}, {100, 0});
    const std::size_t k = silhouetteKey(a);
    Annotation b = a;
    b.start = QPointF(-0.0, -0.0);
    b.color = Color::rgba(0, 0, 1);
    b.lineJump = true;
    EXPECT_EQ(silhouetteKey(b), k);
    b.headEndSize = 1.5;
    EXPECT_NE(silhouetteKey(b), k);
    b = a;
    b.curveTangents = qpoints({{1, 0}});
    EXPECT_NE(silhouetteKey(b), k);
}

TEST(UnionFailLogTest, AppendsInTheUserLogFolderWithoutFollowingLinks) {
    const std::filesystem::path log = UnionFailLog::path();
    EXPECT_EQ(log.filename(), "union_fail.log");
    EXPECT_EQ(log.parent_path().filename(), "Logs");
    std::filesystem::remove(log);
    UnionFailLog::append("FALLBACK one");
    UnionFailLog::append("FALLBACK two");
    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "FALLBACK one\nFALLBACK two\n");

    // A link planted at the log's place is not followed.
    const std::filesystem::path target = log.parent_path() / "elsewhere.txt";
    std::filesystem::remove(log);
    std::filesystem::create_symlink(target, log);
    UnionFailLog::append("FALLBACK three");
    EXPECT_FALSE(std::filesystem::exists(target));
    std::filesystem::remove(log);
}
