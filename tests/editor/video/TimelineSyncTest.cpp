/*
 * Checks how a canvas, its base video and the edit state become the rows, audio rows and track
 * headers of the timeline. The fixture opens a real canvas, takes its row tuples and hands them to
 * TimelineSync in a model. The model points into the fixture, so a test sets the card layer, audio
 * clips and link groups before building it and uses it before asking for another. Tail length,
 * transition badges and the header walk are also tested on their own.
 */
#include "editor/video/TimelineSync.h"

#include "../EditorTestSupport.h"
#include "canvas/CanvasTimelineRows.h"
#include "canvas/CanvasView.h"
#include "foundation/Localization.h"
#include "video/model/VideoTransitionType.h"

#include <gtest/gtest.h>
#include <random>

namespace pictavo::test {
namespace {

// With the default out time of −1 the annotation is open-ended.
Annotation named(const char *name, double tIn = 0, double tOut = -1) {
    Annotation a = arrowAt({10, 10}, {50, 50});
    a.trackName = QString::fromUtf8(name);
    a.animTIn = tIn;
    a.animTOut = tOut;
    return a;
}

// The source window is as long as the time on the timeline, so the object plays at normal speed
// from its source's start.
Annotation videoObject(const char *path, double tIn, double tOut) {
    Annotation a(Tool::object, {0, 0}, {40, 30}, Color::rgba(0, 0, 1));
    a.videoObjectPath = QString::fromUtf8(path);
    a.videoSrcIn = 0;
    a.videoSrcOut = tOut - tIn;
    a.animTIn = tIn;
    a.animTOut = tOut;
    return a;
}

TimelineSyncBase movieBase(double trimOut = 10) {
    TimelineSyncBase b;
    b.timeline.duration = trimOut;
    b.timeline.trimOut = trimOut;
    return b;
}

// The model of a canvas holding `annotations` over `base`, rows taken from the canvas itself.
class TimelineSyncModelTest : public ::testing::Test {
protected:
    // Builds the model the way the view would, but with pointers to the fixture's canvas, edit
    // state and peaks. A second call replaces the canvas, which leaves the annotations pointer of
    // an earlier model dangling.
    TimelineSyncModel model(std::vector<Annotation> annotations,
                            std::optional<TimelineSyncBase> base = movieBase()) {
        canvas = openCanvas(plainCapture(200, 100));
        canvas->document().setAnnotations(std::move(annotations));
        canvas->document().framing.cardLayerIndex = cardLayerIndex;
        TimelineSyncModel m;
        // Row labels are the bare track names, so the tests can compare them directly.
        m.tuples = CanvasTimelineRows::videoTimelineRows(
            canvas->document(), [](const Annotation &a) { return a.trackName; });
        m.annotations = &canvas->document().annotations();
        m.selection = canvas->document().selection();
        m.cardLayerIndex = cardLayerIndex;
        m.base = std::move(base);
        m.edit = &edit;
        m.peaks = &peaks;
        return m;
    }

    static std::vector<QString> labels(const std::vector<TimelineRow> &rows) {
        std::vector<QString> out;
        for (const TimelineRow &r : rows)
            out.push_back(r.label);
        return out;
    }

    std::unique_ptr<CanvasView> canvas;
    // Read by model(), so it has to be set before that call; 0 puts the base below every
    // annotation.
    std::int64_t cardLayerIndex = 0;
    VideoEditState edit;
    std::map<std::string, std::vector<float>> peaks;
};

TEST_F(TimelineSyncModelTest, TheBaseRowSitsAtTheCardsLayerHeldToTheList) {
    const QString base = QString::fromUtf8("動画");
    struct Case {
        std::int64_t layer;
        std::vector<QString> topDown;
    } cases[] = {
        {2, {"a3", "a2", base, "a1", "a0"}},
        {-3, {"a3", "a2", "a1", "a0", base}},
        {99, {base, "a3", "a2", "a1", "a0"}},
    };
    for (const Case &c : cases) {
        cardLayerIndex = c.layer;
        // Rows run from the top layer down, the reverse of the annotation list. Layer 2 leaves a0
        // and a1 under the base; −3 is held to 0 and 99 to 4, the size of the list.
        const auto r =
            TimelineSync::build(model({named("a0"), named("a1"), named("a2"), named("a3")}));
        EXPECT_EQ(labels(r.rows), c.topDown) << "cardLayerIndex " << c.layer;
        ASSERT_EQ(r.headers.size(), r.rows.size());
        // Without audio rows the headers must match the rows one to one, or names would stand
        // beside the wrong bars.
        for (std::size_t i = 0; i < r.rows.size(); ++i)
            EXPECT_EQ(r.headers[i].index, r.rows[i].annIndex) << "header beside its row " << i;
    }
}

TEST_F(TimelineSyncModelTest, ABlankOrHiddenBaseHasNoRowInEitherView) {
    TimelineSyncBase blank = movieBase();
    blank.isBlank = true;
    TimelineSyncBase hidden = movieBase();
    hidden.timeline.baseHidden = true;
    // A blank base, a hidden one and no base at all must look alike: one annotation row, and −1 as
    // the position of the missing base row.
    for (const auto &b :
         {std::optional(blank), std::optional(hidden), std::optional<TimelineSyncBase>()}) {
        const auto r = TimelineSync::build(model({named("a0")}, b));
        ASSERT_EQ(r.rows.size(), 1u);
        EXPECT_EQ(r.rows[0].annIndex, 0);
        EXPECT_EQ(r.headers.size(), 1u);
        EXPECT_EQ(r.baseRowPosition, -1);
    }
}

TEST_F(TimelineSyncModelTest, StoredDefaultHeightsAreShownTaller) {
    Annotation tall = named("a31");
    // One more than the default is already a height of its own and is shown as stored.
    tall.timelineRowH = 31;
    Annotation clip = videoObject("/m/a.mov", 0, 2);
    clip.clipAudioOn = true;
    // 20 is the stored default for sound rows; it is shown as 33 for a clip's sound and as 37 for
    // an audio clip.
    clip.clipAudioRowH = 20;
    AudioClip lane;
    lane.path = QStringLiteral("/m/song.wav");
    lane.duration = 3;
    lane.rowH = 20;
    edit.audioClips = {lane};
    const auto r = TimelineSync::build(model({named("a30"), tall, clip}));
    ASSERT_EQ(r.rows.size(), 4u); // clip, a31, a30, base
    EXPECT_EQ(r.rows[0].rowH, 54) << "a video object at the default";
    EXPECT_EQ(r.rows[1].rowH, 31) << "a height of its own stays";
    EXPECT_EQ(r.rows[2].rowH, 37) << "any other annotation at the default";
    EXPECT_EQ(r.rows[3].rowH, 30) << "the base row";
    ASSERT_EQ(r.audioRows.size(), 2u);
    // A clip's sound is numbered −1000 less its annotation's index, here 2, which keeps it apart
    // from audio clips counted from 0.
    EXPECT_EQ(r.audioRows[0].index, -1002);
    EXPECT_EQ(r.audioRows[0].rowH, 33) << "a clip's sound at the default";
    EXPECT_EQ(r.audioRows[1].rowH, 37) << "an audio clip at the default";
    EXPECT_EQ(r.audioRows[1].name, QStringLiteral("song.wav"));
}

TEST_F(TimelineSyncModelTest, AClipsSoundLastsAtLeastAFrameAndRunsOnWhenOpenEnded) {
    Annotation brief = videoObject("/m/a.mov", 1.00, 1.02);
    brief.clipAudioOn = true;
    Annotation open = videoObject("/m/b.mov", 3, -1);
    open.clipAudioOn = true;
    TimelineSyncBase b = movieBase(10);
    b.timeline.tailExtension = 2;
    const auto r = TimelineSync::build(model({brief, open}, b));
    ASSERT_EQ(r.audioRows.size(), 2u);
    // The clip lasts 0.02 s, but its sound row is drawn as 0.05 s.
    EXPECT_DOUBLE_EQ(r.audioRows[0].duration, 0.05);
    // The trim ends at 10 and the tail adds 2, so a sound from 3 runs to 12.
    EXPECT_DOUBLE_EQ(r.audioRows[1].duration, 9) << "to the trim plus the tail";
}

TEST(TimelineSync, TheTailFollowsTheLatestAnnotationEndInSingleSourceMode) {
    TrackTimeline t;
    t.trimOut = 10;
    std::vector<Annotation> ends12 = {named("a", 0, 12), named("b", 0, -1)};
    std::vector<Annotation> ends8 = {named("a", 0, 8)};
    // The latest end is 12 and the trim ends at 10, so the tail has to be 2. The open-ended
    // annotation has no end of its own and does not count.
    EXPECT_EQ(TimelineSync::tailExtension(ends12, t), 2.0);
    t.tailExtension = 2;
    EXPECT_EQ(TimelineSync::tailExtension(ends12, t), std::nullopt) << "already there";
    // An end at 8 lies before the trim's end, so the old tail shrinks to 0 and not to −2.
    EXPECT_EQ(TimelineSync::tailExtension(ends8, t), 0.0);
    t.clips.resize(2);
    EXPECT_EQ(TimelineSync::tailExtension(ends8, t), std::nullopt) << "clip mode leaves it";
}

TEST(TimelineSync, BadgesOnlyOnExistingBoundariesAndTheEarlierTransitionWins) {
    const auto tr = [](int boundary, VideoTransitionType type) {
        VideoTransition t;
        t.boundary = boundary;
        t.type = type;
        t.duration = 0.5;
        return t;
    };
    // Two boundaries exist, 0 and 1, so the transition at 2 is left out. At 0 the fade comes first
    // and the later dissolve is ignored. At 1 the entry of type none does not claim the place, so
    // the dissolve after it gets the badge.
    const auto b = TimelineSync::badges(
        {tr(0, VideoTransitionType::fade), tr(2, VideoTransitionType::fade),
         tr(1, VideoTransitionType::none), tr(0, VideoTransitionType::dissolve),
         tr(1, VideoTransitionType::dissolve)},
        2);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b.at(0), VideoTransitionTypeInfo::badge(VideoTransitionType::fade));
    EXPECT_EQ(b.at(1), VideoTransitionTypeInfo::badge(VideoTransitionType::dissolve));
    EXPECT_TRUE(TimelineSync::badges({tr(0, VideoTransitionType::fade)}, 0).empty());
}

TEST_F(TimelineSyncModelTest, TheHeaderWalkPutsEachSoundUnderTheRowThatClaimsIt) {
    Annotation clip = videoObject("/m/a.mov", 0, 2);
    clip.clipAudioOn = true;
    AudioClip linked, loose;
    linked.path = QStringLiteral("/m/base-sound.wav");
    linked.linkGroup = 7;
    loose.path = QStringLiteral("/m/loose.wav");
    loose.linkGroup = 9; // a group no row carries
    edit.audioClips = {linked, loose};
    edit.baseLinkGroup = 7;
    // Layer 0 puts the base at the bottom, so the rows run a1, clip, base.
    cardLayerIndex = 0;
    const auto r = TimelineSync::build(model({clip, named("a1")}));
    EXPECT_TRUE(r.baseLinked);
    EXPECT_EQ(r.baseLinkRef, QStringLiteral("A7"));
    struct Want {
        bool isAudio;
        int index;
        bool inSet;
    };
    // The clip's sound, −1000, follows its clip. Audio clip 0 shares group 7 with the base and
    // follows the base row. Audio clip 1 has group 9, which no row carries, so it ends the list
    // and is not in a set.
    const std::vector<Want> want = {
        {false, 1, false},  {false, 0, false}, {true, -1000, true},
        {false, -1, false}, {true, 0, true},   {true, 1, false},
    };
    ASSERT_EQ(r.headers.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(r.headers[i].isAudio, want[i].isAudio) << i;
        EXPECT_EQ(r.headers[i].index, want[i].index) << i;
        EXPECT_EQ(r.headers[i].inSet, want[i].inSet) << i;
    }
    EXPECT_EQ(r.headers[2].label, LE(QString::fromUtf8("音声")));
    // The clip's sound has a fixed label instead of a file name and cannot be renamed, unlike an
    // audio clip.
    EXPECT_FALSE(r.headers[2].renamable);
    EXPECT_EQ(r.headers[5].label, QStringLiteral("loose.wav"));
    EXPECT_TRUE(r.headers[5].renamable);
}

// On random rows and sounds the header walk places every audio row as walking every audio row
// under every row would: under the topmost row that owns it or shares its link group, in audio
// order, each once; unclaimed ones last.
TEST_F(TimelineSyncModelTest, TheHeaderWalkMatchesTheRowByRowClaimOnRandomLinks) {
    std::mt19937 rng(121);
    // Group 0 means not linked and owner −1 means no owning annotation, so both rules also meet
    // sounds they must not claim.
    std::uniform_int_distribution<int> group(0, 3), owner(-1, 7);
    for (int round = 0; round < 50; ++round) {
        std::vector<TimelineRow> rows(8);
        for (int i = 0; i < 8; ++i) {
            // Row 5 plays the base row. Sounds owned by annotation 5 then have no owner among the
            // rows and can be placed only by their link group.
            rows[std::size_t(i)].annIndex = i == 5 ? -1 : i;
            rows[std::size_t(i)].linkGroup = group(rng);
        }
        std::vector<TimelineAudioRow> audio(12);
        for (int j = 0; j < 12; ++j) {
            audio[std::size_t(j)].index = j;
            audio[std::size_t(j)].annIndex = owner(rng);
            audio[std::size_t(j)].linkGroup = group(rng);
        }
        // The expected order is built the slow way, with every sound tried under every row from
        // the top.
        std::vector<std::pair<bool, int>> want; // (isAudio, index)
        std::vector<bool> placed(audio.size(), false);
        for (const TimelineRow &row : rows) {
            want.emplace_back(false, row.annIndex);
            for (std::size_t j = 0; j < audio.size(); ++j) {
                // The test for a row index of at least 0 is needed: the base row has −1 and would
                // otherwise claim each sound without an owner.
                const bool own = row.annIndex >= 0 && audio[j].annIndex == row.annIndex;
                const bool linked = row.linkGroup != 0 && audio[j].linkGroup == row.linkGroup;
                // Once placed, a sound is skipped, so it stays under the topmost row that matched,
                // whether by ownership or by link.
                if (!placed[j] && (own || linked)) {
                    placed[j] = true;
                    want.emplace_back(true, audio[j].index);
                }
            }
        }
        for (std::size_t j = 0; j < audio.size(); ++j)
            if (!placed[j])
                want.emplace_back(true, audio[j].index);

        // The rows and sounds are passed in directly, so the canvas of this model can stay empty.
        const auto headers = TimelineSync::headerRows(model({}), rows, audio);
        std::vector<std::pair<bool, int>> got;
        for (const TrackHeaderRow &h : headers)
            got.emplace_back(h.isAudio, h.index);
        EXPECT_EQ(got, want) << "round " << round;
    }
}

TEST_F(TimelineSyncModelTest, OpenEndedRowsShowTheOutputLengthAsDetail) {
    auto r = TimelineSync::build(model({named("open")}, std::nullopt));
    ASSERT_EQ(r.headers.size(), 1u);
    EXPECT_EQ(r.headers[0].detail, QStringLiteral("0.0 s")) << "without a video";

    TimelineSyncBase b = movieBase(10);
    // The second range runs past the trim's end at 10, so just the second from 9 to 10 is taken
    // off, not three.
    b.timeline.removedRanges = {{2, 3}, {9, 12}};
    b.timeline.tailExtension = 1.5;
    r = TimelineSync::build(model({named("open", 0.5)}, b));
    // 10 kept less 1 and 1 removed, plus the tail, from 0.5.
    EXPECT_EQ(r.headers[0].detail, QStringLiteral("9.0 s"));
}

// A row's length is written to a tenth as Qt's formatter writes it: an exact half of the binary
// value rounds up, a value just under a half rounds down.
TEST_F(TimelineSyncModelTest, RowLengthsAreWrittenToATenth) {
    // 0.25 is exact in binary and goes up to 0.3, where rounding halves to even would give 0.2.
    // 0.35 is stored slightly below its decimal value and goes down to 0.3, while 0.05 and 2.45
    // are stored slightly above and go up.
    const std::vector<std::pair<double, const char *>> cases{
        {0.25, "0.3 s"},       {0.75, "0.8 s"},         {0.35, "0.3 s"},    {0.05, "0.1 s"},
        {2.45, "2.5 s"},       {99.95, "100.0 s"},      {0.04999, "0.0 s"}, {3, "3.0 s"},
        {1234.25, "1234.3 s"}, {86399.96, "86400.0 s"}, {1e-9, "0.0 s"},
    };
    // Each annotation is named after its place in the table, because the headers come back in
    // reverse order; the loop below turns the label back into that place.
    std::vector<Annotation> list;
    for (std::size_t i = 0; i < cases.size(); ++i)
        list.push_back(named(std::to_string(i).c_str(), 0, cases[i].first));
    const auto r = TimelineSync::build(model(list, std::nullopt));
    ASSERT_EQ(r.headers.size(), cases.size());
    for (const TrackHeaderRow &h : r.headers) {
        const auto &[length, text] = cases[std::size_t(h.label.toInt())];
        EXPECT_EQ(h.detail, QString::fromLatin1(text)) << length;
        // Compared with Qt itself as well, so the table and the formatter cannot drift apart
        // unnoticed.
        EXPECT_EQ(h.detail, QString::asprintf("%.1f s", length)) << length;
    }
}

TEST_F(TimelineSyncModelTest, SourceMarginsAndLoopsComeFromTheAnnotation) {
    Annotation clip = videoObject("/m/a.mov", 0, 2);
    clip.videoSrcIn = 1.5;
    clip.videoSrcOut = 3.5;
    clip.animLoop = AnimLoopSpec{0.8, 0, false, 0.2};
    TimelineSyncModel m = model({clip, named("plain")});
    // Stands in for the lookup of a source file's length and knows a single path; for another it
    // returns no value.
    m.sourceDuration = [](const QString &p) -> std::optional<double> {
        if (p == QStringLiteral("/m/a.mov"))
            return 5.0;
        return std::nullopt;
    };
    const auto rows = TimelineSync::timelineRows(m, false, {});
    ASSERT_EQ(rows.size(), 3u); // plain, clip, base
    // The window starts 1.5 s into the source and ends at 3.5 of 5 s, so 1.5 s are free on either
    // side.
    EXPECT_EQ(rows[1].srcAvailBefore, 1.5);
    EXPECT_EQ(rows[1].srcAvailAfter, 1.5);
    // The loop's second value of 0 makes it endless, and its first, 0.8, is the period.
    EXPECT_TRUE(rows[1].loopInfinite);
    EXPECT_EQ(rows[1].loopPeriod, 0.8);
    // −1 marks a row without source margins, here an arrow and the base, as 0 would mean a source
    // with nothing left to pull out.
    EXPECT_EQ(rows[0].srcAvailBefore, -1);
    EXPECT_EQ(rows[2].srcAvailAfter, -1);
}

} // namespace
} // namespace pictavo::test
