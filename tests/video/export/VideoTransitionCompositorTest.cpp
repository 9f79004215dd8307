// Transitions at cuts: which source times fall in a window and what they fetch (a fake track
// records its fetches), the blends against a point-by-point working of the blend rules kept
// beside this file (transition_blend_table.py), and the one helper that turns the bottom-up
// geometry of the blends into painter coordinates.
#include "video/export/VideoTransitionCompositor.h"
#include "video/export/YUpFrame.h"
#include "video/model/VideoTransitionType.h"
#include "video/playback/TrackTimeline.h"

#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <cmath>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <numbers>
#include <set>

using namespace pictavo;
namespace VTC = pictavo::VideoTransitionCompositor;
using T = VideoTransitionType;

namespace {

QImage solid(QSize size, QColor colour) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// A stand-in for the video track: every frame is one colour, and every fetch is written down.
struct FakeTrack {
    TrackTimeline timeline;
    std::vector<double> fetched;
    bool missing = false;

    VTC::FrameFetch fetch() {
        return [this](double t) -> std::optional<QImage> {
            fetched.push_back(t);
            if (missing)
                return std::nullopt;
            return solid({8, 8}, fetched.size() == 1 ? Qt::red : Qt::blue);
        };
    }
};

TEST(VideoTransitionWindow, ACutFromTwoToFiveWithAOneSecondTransition) {
    const std::vector<removedranges::Range> cut{{2.0, 5.0}};
    const std::vector<VideoTransition> dissolve{{0, T::dissolve, 1.0}};
    struct Case {
        double t;
        double progress, outgoing, incoming;
    };
    const Case inside[] = {
        {1.5, 0.0, 1.5, 4.5}, {1.75, 0.25, 1.75, 4.75}, {1.999, 0.499, 1.999, 4.999},
        {5.0, 0.5, 2.0, 5.0}, {5.25, 0.75, 2.25, 5.25}, {5.4999, 0.9999, 2.4999, 5.4999},
    };
    for (const Case &c : inside) {
        SCOPED_TRACE(c.t);
        const auto w = VTC::window(cut, dissolve, c.t);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->type, T::dissolve);
        EXPECT_NEAR(w->progress, c.progress, 1e-9);
        EXPECT_NEAR(w->outgoingTime, c.outgoing, 1e-9);
        EXPECT_NEAR(w->incomingTime, c.incoming, 1e-9);
    }
    for (double t : {1.49, 2.0, 3.5, 4.99, 5.5, 7.0, double(NAN), double(INFINITY)})
        EXPECT_FALSE(VTC::window(cut, dissolve, t)) << t;
}

TEST(VideoTransitionWindow, OnlyTransitionsThatCanShowCountAndTheFirstOnACutWins) {
    const std::vector<removedranges::Range> cuts{{2.0, 5.0}, {8.0, 9.0}};
    struct Case {
        const char *name;
        std::vector<VideoTransition> transitions;
        double t;
        std::optional<T> shown;
    };
    const Case cases[] = {
        {"a hundredth of a second", {{0, T::fade, 0.01}}, 1.999, std::nullopt},
        {"just over a hundredth", {{0, T::fade, 0.011}}, 1.999, T::fade},
        {"type none", {{0, T::none, 1.0}}, 1.75, std::nullopt},
        {"boundary past the ranges", {{2, T::fade, 1.0}}, 1.75, std::nullopt},
        {"negative boundary", {{-1, T::fade, 1.0}}, 1.75, std::nullopt},
        {"duration no number", {{0, T::fade, NAN}}, 1.75, std::nullopt},
        {"two on one cut", {{0, T::wipeUp, 1.0}, {0, T::zoom, 3.0}}, 1.75, T::wipeUp},
        {"the second where the first does not reach",
         {{0, T::wipeUp, 1.0}, {0, T::zoom, 3.0}},
         1.0,
         T::zoom},
        {"skipped ones do not hide a later one",
         {{0, T::none, 1.0}, {1, T::slideUp, 1.0}},
         8.0 - 0.1,
         T::slideUp},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto w = VTC::window(cuts, c.transitions, c.t);
        ASSERT_EQ(w.has_value(), c.shown.has_value());
        if (w) {
            EXPECT_EQ(w->type, *c.shown);
        }
    }
    EXPECT_FALSE(VTC::window({}, {{0, T::fade, 1.0}}, 1.75)) << "no removed ranges";
    EXPECT_FALSE(VTC::window(cuts, {}, 1.75)) << "no transitions";
}

TEST(VideoTransitionFrames, FetchesOutgoingThenIncomingHeldToTheTimeline) {
    FakeTrack track;
    track.timeline.duration = 6.0;
    track.timeline.trimOut = 6.0;
    track.timeline.removedRanges = {{0.2, 5.9}};
    ASSERT_DOUBLE_EQ(track.timeline.durationSafe(), 6.0);
    // A 2 s transition: its window runs from -0.8 to 6.9, past both ends of the base.
    const std::vector<VideoTransition> wipe{{0, T::wipeLeft, 2.0}};

    auto frame = VTC::frameForSourceTime(track.timeline, track.fetch(), wipe, 0.0);
    ASSERT_TRUE(frame);
    // Before the cut: outgoing 0, incoming 5.9 - 0.2 = 5.7, progress 0.4.
    ASSERT_EQ(track.fetched.size(), 2u);
    EXPECT_DOUBLE_EQ(track.fetched[0], 0.0);
    EXPECT_NEAR(track.fetched[1], 5.7, 1e-12);
    EXPECT_EQ(frame->size(), QSize(8, 8));
    EXPECT_EQ(frame->pixelColor(0, 0), QColor(Qt::red)) << "outgoing on the left";
    EXPECT_EQ(frame->pixelColor(7, 0), QColor(Qt::blue)) << "incoming grows from the right";

    // Past the end of the base: the incoming time 6.5 is held to durationSafe, and an outgoing
    // time inside the range stays as it is.
    track.fetched.clear();
    ASSERT_TRUE(VTC::frameForSourceTime(track.timeline, track.fetch(), wipe, 6.5));
    ASSERT_EQ(track.fetched.size(), 2u);
    EXPECT_NEAR(track.fetched[0], 0.8, 1e-12);
    EXPECT_DOUBLE_EQ(track.fetched[1], 6.0);

    // Times before 0 are fetched at 0: a cut (0.1, 0.3) at source time -0.5 would borrow the
    // incoming picture from -0.3.
    track.timeline.removedRanges = {{0.1, 0.3}};
    track.fetched.clear();
    ASSERT_TRUE(VTC::frameForSourceTime(track.timeline, track.fetch(), wipe, -0.5));
    EXPECT_EQ(track.fetched, (std::vector<double>{0.0, 0.0}));
    track.timeline.removedRanges = {{0.2, 5.9}};

    // Outside every window nothing is fetched; a missing picture gives no frame.
    track.fetched.clear();
    EXPECT_FALSE(VTC::frameForSourceTime(track.timeline, track.fetch(), wipe, 3.0));
    EXPECT_TRUE(track.fetched.empty());
    track.missing = true;
    EXPECT_FALSE(VTC::frameForSourceTime(track.timeline, track.fetch(), wipe, 0.5));
    EXPECT_FALSE(VTC::frameForSourceTime(track.timeline, nullptr, wipe, 0.5));
}

struct BlendRow {
    const char *type;
    double progress;
    const char *incoming; // "blue", or "marked": blue with a green band along its top eighth
    int x, y;
    int rgba[4];
};

const BlendRow kBlendTable[] = {
#include "TransitionBlendTable.inc"
};

QImage markedIncoming(QSize size) {
    QImage image = solid(size, Qt::blue);
    QPainter p(&image);
    p.fillRect(QRectF(0, 0, size.width(), size.height() / 8.0), Qt::green);
    return image;
}

TEST(VideoTransitionCompose, EveryTypeAtEveryQuarterMatchesTheWorkedTable) {
    const QImage red = solid({64, 64}, Qt::red);
    const QImage blue = solid({64, 64}, Qt::blue);
    const QImage marked = markedIncoming({64, 64});
    std::set<std::string> typesSeen;
    for (const BlendRow &row : kBlendTable) {
        const auto type = VideoTransitionTypeInfo::fromRaw(row.type);
        ASSERT_TRUE(type) << row.type;
        typesSeen.insert(row.type);
        SCOPED_TRACE(std::string(row.type) + " at " + std::to_string(row.progress) + " (" +
                     std::to_string(row.x) + ", " + std::to_string(row.y) + ") over " +
                     row.incoming);
        const auto image = VTC::compose(red, std::string(row.incoming) == "marked" ? marked : blue,
                                        *type, row.progress);
        ASSERT_TRUE(image);
        ASSERT_EQ(image->size(), QSize(64, 64));
        ASSERT_EQ(image->format(), QImage::Format_ARGB32_Premultiplied);
        const QRgb got = image->pixel(row.x, row.y);
        const int channels[4] = {qRed(got), qGreen(got), qBlue(got), qAlpha(got)};
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(channels[c], row.rgba[c], 1) << "channel " << c;
    }
    EXPECT_EQ(typesSeen.size(), VideoTransitionTypeInfo::count);
}

TEST(VideoTransitionCompose, TheWorkedTableIsWhatItsScriptPrints) {
    const QString dir = QStringLiteral(PICTAVO_VIDEO_TEST_DIR "/export");
    if (QStandardPaths::findExecutable("python3").isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    QProcess script;
    script.start("python3", {dir + "/transition_blend_table.py"});
    ASSERT_TRUE(script.waitForFinished(60000));
    ASSERT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
    QFile table(dir + "/TransitionBlendTable.inc");
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    EXPECT_EQ(script.readAllStandardOutput(), table.readAll());
}

TEST(VideoTransitionCompose, EmptyAndMismatchedPictures) {
    const QImage red = solid({64, 64}, Qt::red);
    for (T type : VideoTransitionTypeInfo::allCases()) {
        EXPECT_FALSE(VTC::compose(QImage(), red, type, 0.5));
        EXPECT_FALSE(VTC::compose(QImage(0, 64, QImage::Format_ARGB32), red, type, 0.5));
    }
    // A smaller incoming picture is stretched over the outgoing one's size: its top half green
    // covers the top half of the result.
    QImage small = solid({16, 10}, Qt::blue);
    QPainter(&small).fillRect(0, 0, 16, 5, Qt::green);
    for (T type : {T::dissolve, T::wipeLeft, T::slideDown, T::fade, T::zoom, T::rotate}) {
        SCOPED_TRACE(VideoTransitionTypeInfo::rawValue(type));
        const auto image = VTC::compose(red, small, type, 1.0);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), QSize(64, 64));
        EXPECT_EQ(image->pixelColor(3, 3), QColor(Qt::green));
        EXPECT_EQ(image->pixelColor(60, 24), QColor(Qt::green));
        EXPECT_EQ(image->pixelColor(3, 40), QColor(Qt::blue));
        EXPECT_EQ(image->pixelColor(60, 60), QColor(Qt::blue));
    }
    // Progress is held to 0 … 1; a progress that is no number counts as the start.
    const QImage blue = solid({64, 64}, Qt::blue);
    EXPECT_EQ(VTC::compose(red, blue, T::dissolve, 7.0)->pixelColor(5, 5), QColor(Qt::blue));
    EXPECT_EQ(VTC::compose(red, blue, T::dissolve, -3.0)->pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(VTC::compose(red, blue, T::wipeUp, NAN)->pixelColor(5, 60), QColor(Qt::red));
    // A translucent outgoing picture keeps its alpha where nothing covers it.
    const QImage glass = solid({64, 64}, QColor(255, 0, 0, 128));
    EXPECT_EQ(VTC::compose(glass, blue, T::none, 0.5)->pixelColor(5, 5).alpha(), 128);
}

TEST(YUpFrame, BottomUpRectanglesMovesAndTurnsBecomePainterOnes) {
    const YUpFrame frame{100};
    // The bottom ten rows, bottom up, are rows 90 … 99 of the painter.
    EXPECT_EQ(frame.rect(QRectF(0, 0, 50, 10)), QRectF(0, 90, 50, 10));
    EXPECT_EQ(frame.rect(QRectF(5, 80, 10, 20)), QRectF(5, 0, 10, 20));
    EXPECT_EQ(frame.offset(QPointF(3, 40)), QPointF(3, -40)) << "up is towards row 0";
    // A quarter turn counter-clockwise about the centre takes a point right of it to above it.
    const QTransform quarter = frame.turn({50, 50}, std::numbers::pi / 2, 1.0);
    const QPointF right = quarter.map(QPointF(10, 0));
    EXPECT_NEAR(right.x(), 50, 1e-9);
    EXPECT_NEAR(right.y(), 40, 1e-9);
    // The centre is given bottom up too, and the scale shrinks about it.
    const QTransform half = YUpFrame{200}.turn({50, 20}, 0, 0.5);
    EXPECT_EQ(half.map(QPointF(0, 0)), QPointF(50, 180));
    EXPECT_EQ(half.map(QPointF(10, -10)), QPointF(55, 175));
}

} // namespace

// The probe agents use to check a transition without pictures: the five points of a red-to-blue
// blend, read from the top-left, with the type's stored name.
TEST(VideoTransitionProbe, FivePointsOfARedToBlueBlend) {
    using Rgb = std::vector<int>;
    const Rgb red{255, 0, 0}, blue{0, 0, 255};
    const nlohmann::ordered_json none = VTC::debugSample(T::none, 0.5);
    EXPECT_EQ(none.dump(), R"({"ok":true,"type":"none","progress":0.5,"left":[255,0,0],)"
                           R"("center":[255,0,0],"right":[255,0,0],"top":[255,0,0],)"
                           R"("bottom":[255,0,0]})");

    const nlohmann::ordered_json wipe = VTC::debugSample(T::wipeLeft, 0.5);
    EXPECT_EQ(wipe["type"], "wipeLeft");
    EXPECT_EQ(wipe["left"].get<Rgb>(), red);
    EXPECT_EQ(wipe["right"].get<Rgb>(), blue);

    const nlohmann::ordered_json dissolve = VTC::debugSample(T::dissolve, 0.5);
    for (const char *key : {"left", "center", "right", "top", "bottom"}) {
        const Rgb c = dissolve[key].get<Rgb>();
        EXPECT_NEAR(c[0], 128, 1) << key;
        EXPECT_EQ(c[1], 0) << key;
        EXPECT_NEAR(c[2], 127, 1) << key;
    }
    // wipeUp grows from the bottom: the bottom point is already blue, the top still red.
    const nlohmann::ordered_json up = VTC::debugSample(T::wipeUp, 0.5);
    EXPECT_EQ(up["bottom"].get<Rgb>(), blue);
    EXPECT_EQ(up["top"].get<Rgb>(), red);
}
