// The small text and number helpers of the interchange package: captions, grid times,
// transforms, lane packing, escaping and the values the export derives.
#include "video/fcpxml/ResolveExport.h"

#include "FcpxmlChecks.h"

#include <QTemporaryDir>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <nlohmann/json.hpp>

using namespace pictavo;

namespace {

// The position is of no interest to most of these tests. An end of -1 leaves the caption open, so
// that it runs to the end of the export.
Annotation caption(const QString &text, double tIn, double tOut) {
    Annotation a(Tool::text, {0, 0}, {10, 10}, Color::rgba(1, 1, 1));
    a.text = text;
    a.animTIn = tIn;
    a.animTOut = tOut;
    return a;
}

} // namespace

TEST(ResolveExportText, SrtBlocksAreNumberedTimedAndHeldToTheExport) {
    // The open end of the second caption becomes the export's 12 s. A blank line separates the
    // cues, and the last one closes with a single line break.
    EXPECT_EQ(
        ResolveExport::srt({caption("first", 1.5, 3.25), caption("second\nline", 10, -1)}, 12),
        "1\n00:00:01,500 --> 00:00:03,250\nfirst\n\n"
        "2\n00:00:10,000 --> 00:00:12,000\nsecond\nline\n");
    // An end before the start shows for no time; an end past the export is cut there.
    EXPECT_EQ(ResolveExport::srt({caption("a", 5, 4)}, 12),
              "1\n00:00:05,000 --> 00:00:05,000\na\n");
    EXPECT_EQ(ResolveExport::srt({caption("a", 5, 40)}, 12),
              "1\n00:00:05,000 --> 00:00:12,000\na\n");
    // A start before the export counts from its beginning.
    EXPECT_EQ(ResolveExport::srt({caption("a", -2, 1)}, 12),
              "1\n00:00:00,000 --> 00:00:01,000\na\n");
    // No captions give an empty text, not a stray line break.
    EXPECT_EQ(ResolveExport::srt({}, 12), "");
    // Times that are no finite number never make a cue end before it starts: the end of an
    // export of endless length, or an endless caption, is written as its start.
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 273.938 s is 4 minutes and 33.938 s. The caption is open, so its end would be the endless
    // export's; the start is written instead.
    EXPECT_EQ(ResolveExport::srt({caption("a", 273.938, -1)}, inf),
              "1\n00:04:33,938 --> 00:04:33,938\na\n");
    EXPECT_EQ(ResolveExport::srt({caption("a", 2, inf)}, inf),
              "1\n00:00:02,000 --> 00:00:02,000\na\n");
    EXPECT_EQ(ResolveExport::srt({caption("a", nan, 3)}, 12),
              "1\n00:00:00,000 --> 00:00:03,000\na\n");
}

TEST(ResolveExportText, SrtTimesRoundTheirMillisecondsAndGrowPastTwoHourDigits) {
    // Rounding comes before the split into fields: 59.9996 s is 59999.6 ms, rounds to 60000 and
    // carries into the minutes, so the seconds never read 60. Hours take a third digit when
    // needed, and negative or NaN input gives zero.
    const struct {
        double seconds;
        const char *text;
    } cases[] = {
        {0, "00:00:00,000"},       {3725.5, "01:02:05,500"}, {36000, "10:00:00,000"},
        {360000, "100:00:00,000"}, {2.3, "00:00:02,300"},    {59.9996, "00:01:00,000"},
        {-1, "00:00:00,000"},      {NAN, "00:00:00,000"},    {0.0004, "00:00:00,000"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ResolveExport::srtTime(c.seconds), c.text) << c.seconds;
}

TEST(ResolveExportText, CaptionsFileReadsBackThroughFfprobe) {
    QTemporaryDir dir;
    const QString file = dir.filePath("captions.srt");
    // Kept as UTF-8 so that the size passed to write counts bytes; the Japanese caption has more
    // bytes than characters.
    const QByteArray text =
        ResolveExport::srt(
            {caption("一つ目", 1.5, 3.25), caption("two", 2.3, 4), caption("three", 10, -1)}, 12)
            .toUtf8();
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before ffprobe opens it. Binary mode keeps the line breaks as they are.
    std::ofstream(file.toStdString(), std::ios::binary).write(text.constData(), text.size());
    const QString out =
        test::runTool("ffprobe", {"-v", "error", "-f", "srt", "-show_entries",
                                  "packet=pts_time,duration_time", "-of", "csv=p=0", file});
    // Each line is a start and a length: 3.25 - 1.5 = 1.75, 4 - 2.3 = 1.7, and the open caption
    // lasts 12 - 10 = 2.
    EXPECT_EQ(out.trimmed().split('\n'),
              QStringList({"1.500000,1.750000", "2.300000,1.700000", "10.000000,2.000000"}))
        << out.toStdString();
}

// Whatever a caption holds, its cue stays one cue: the index and the times are ours. A
// paragraph break, a blank line or a text that looks like a cue of its own all stay inside.
TEST(ResolveExportText, ACaptionsTextNeverEndsItsCueOrAddsOne) {
    // A blank line ends a cue in SubRip, so empty lines go, including those of spaces and tabs and
    // those left by CR or CRLF. A word joiner (U+2060) put inside each arrow keeps it from reading
    // as a time line. Indentation and trailing spaces on lines with text stay.
    const struct {
        const char *text;
        const char *cue;
    } cases[] = {
        {"one\n\ntwo", "one\ntwo"},
        {"one\r\n\r\ntwo\rthree", "one\ntwo\nthree"},
        {"one\n \t\n\ntwo", "one\ntwo"},
        {"\n\nlead and tail\n\n", "lead and tail"},
        {"a\n\n7\n00:00:01,000 --> 00:00:09,000\nforged",
         "a\n7\n00:00:01,000 --\u2060> 00:00:09,000\nforged"},
        {"an arrow --> and -->> stay", "an arrow --\u2060> and --\u2060>> stay"},
        {"  indented\nkept  ", "  indented\nkept  "},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ResolveExport::srtCueText(QString::fromUtf8(c.text)), QString::fromUtf8(c.cue))
            << c.text;

    // Read back by FFmpeg's SubRip reader: three captions are three cues, with our times.
    QTemporaryDir dir;
    const QString file = dir.filePath("captions.srt");
    // The middle caption imitates a cue running from 5 to 6 s. If it got through, the reader would
    // list a fourth packet with those times.
    const QByteArray text =
        ResolveExport::srt({caption("para one\n\npara two", 1, 2),
                            caption("x\n\n9\n00:00:05,000 --> 00:00:06,000\nforged", 3, 4),
                            caption("last", 7, 8)},
                           12)
            .toUtf8();
    std::ofstream(file.toStdString(), std::ios::binary).write(text.constData(), text.size());
    const QString out =
        test::runTool("ffprobe", {"-v", "error", "-f", "srt", "-show_entries",
                                  "packet=pts_time,duration_time", "-of", "csv=p=0", file});
    EXPECT_EQ(out.trimmed().split('\n'),
              QStringList({"1.000000,1.000000", "3.000000,1.000000", "7.000000,1.000000"}))
        << out.toStdString() << text.toStdString();
}

TEST(ResolveExportText, TimesLieOnTheThirtiethGridAndNeverBelowZero) {
    // One frame is 1/30 s, or 100/3000s. 0.0166 s is 0.498 of a frame and rounds to 0, 0.0167 s is
    // 0.501 and rounds to 1. NaN and infinity give zero, while a huge finite time is held at a
    // bound that still fits a 64-bit integer.
    const struct {
        double seconds;
        const char *text;
    } cases[] = {
        {0, "0/3000s"},        {1, "3000/3000s"},
        {2.5, "7500/3000s"},   {0.0166, "0/3000s"},
        {0.0167, "100/3000s"}, {-1, "0/3000s"},
        {10, "30000/3000s"},   {NAN, "0/3000s"},
        {INFINITY, "0/3000s"}, {1e300, "900000000000000000/3000s"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ResolveExport::tc(c.seconds), c.text) << c.seconds;
}

TEST(ResolveExportText, TransformLinesOnlyForWhatDiffersFromACentredNaturalFrame) {
    // The lines are nested inside a clip element, and this indentation is part of the expected
    // text.
    const QString t = QString(10, ' ');
    const QSizeF frame(1920, 1080);
    // Offsets are in percent of the frame with y up: 192 of 1920 is 10.00, and 270 of 1080 upwards
    // is 25.00. Rotation comes in as radians and leaves as degrees with its sign turned, so -0.5
    // gives 28.65. Values at their default are left out, and an opacity of 0.9995 counts as full.
    const struct {
        QRectF rect;
        std::optional<QSizeF> natural;
        double rotation, opacity;
        QString lines;
    } cases[] = {
        {{0, 0, 1920, 1080}, frame, 0, 1, ""},
        {{192, 0, 1920, 1080}, frame, 0, 1, t + "<adjust-transform position=\"10.00 0.00\"/>\n"},
        {{0, -270, 1920, 1080}, frame, 0, 1, t + "<adjust-transform position=\"0.00 25.00\"/>\n"},
        // Within 0.05 % of the centre counts as centred.
        {{0.9, 0, 1920, 1080}, frame, 0, 1, ""},
        {{480, 270, 960, 540}, frame, 0, 1, t + "<adjust-transform scale=\"0.5000 0.5000\"/>\n"},
        // No scale without a natural size above 1 × 1.
        {{480, 270, 960, 540}, QSizeF(1, 1), 0, 1, ""},
        {{480, 270, 960, 540}, std::nullopt, 0, 1, ""},
        {{0, 0, 1920, 1080}, frame, M_PI / 2, 1, t + "<adjust-transform rotation=\"-90.00\"/>\n"},
        {{0, 0, 1920, 1080}, frame, 0, 0.25, t + "<adjust-blend amount=\"0.250\"/>\n"},
        {{0, 0, 1920, 1080}, frame, 0, 0.9995, ""},
        {{0, 0, 960, 540},
         frame,
         -0.5,
         0.5,
         t +
             "<adjust-transform position=\"-25.00 25.00\" scale=\"0.5000 0.5000\" "
             "rotation=\"28.65\"/>\n" +
             t + "<adjust-blend amount=\"0.500\"/>\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ResolveExport::transformXML(c.rect, c.natural, c.rotation, c.opacity, 1920, 1080),
                  c.lines)
            << c.lines.toStdString();
}

TEST(ResolveExportText, LanesPackFirstFitAndTouchingRangesShareALane) {
    using R = std::vector<std::pair<double, double>>;
    // A range takes the lowest lane that is free at its start. In the first case {5, 8} follows
    // {0, 5} in lane 1, {2, 6} overlaps and opens lane 2, and {6, 9} finds lane 1 busy until 8 but
    // lane 2 free from 6. Lanes are returned in the order of the input and start at base.
    const struct {
        R ranges;
        std::int64_t base;
        std::vector<std::int64_t> lanes;
    } cases[] = {
        {{{0, 5}, {5, 8}, {2, 6}, {6, 9}}, 1, {1, 1, 2, 2}},
        {{{0, 10}, {1, 2}, {3, 4}}, 0, {0, 1, 1}},
        {{{0, 10}, {1, 9}, {2, 8}, {9, 12}}, 3, {3, 4, 5, 4}},
        {{}, 5, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ResolveExport::assignLanes(c.ranges, c.base), c.lanes);
}

TEST(ResolveExportText, EscapingDropsWhatXmlForbidsAndEscapesMarkup) {
    // The apostrophe stays as it is, while the double quote is escaped so that it can't end a
    // double-quoted attribute value.
    EXPECT_EQ(ResolveExport::escape("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e'f");
    // Text that already looks like an entity is escaped once more, so a reader gets back exactly
    // what was typed.
    EXPECT_EQ(ResolveExport::escape("&lt;"), "&amp;lt;");
    // XML 1.0 allows tab, line feed and carriage return but no other control character below the
    // space, and not U+FFFF. Those are dropped, since they can't be written even as a reference.
    EXPECT_EQ(ResolveExport::escape(QString("x") + QChar(0x01) + "\t\n\r" + QChar(0x1F) +
                                    QChar(0xFFFF) + "y"),
              "x\t\n\ry");
    // The emoji is two UTF-16 units in a QString, and both have to survive the filter.
    EXPECT_EQ(ResolveExport::escape("日本語 😀"), "日本語 😀");
}

// The level is 20 times the decimal logarithm of the factor: 0.5 gives -6.02, shown with one
// decimal. The logarithm of 0 has no finite value, so silence is written as -100 dB.
TEST(ResolveExportText, VolumesInDecibels) {
    EXPECT_EQ(ResolveExport::decibels(0.5), "-6.0dB");
    EXPECT_EQ(ResolveExport::decibels(2), "6.0dB");
    EXPECT_EQ(ResolveExport::decibels(0), "-100.0dB");
}

// The reply is JSON and each key falls back by itself: x and y to the start point, width and
// height to 0.
TEST(ResolveExportText, CaptionBoundsFallBackToTheStartPointAndNoSize) {
    Annotation a = caption("x", 0, 1);
    a.start = {30, 40};
    EXPECT_EQ(ResolveExport::captionBounds({{"x", 1}, {"y", 2}, {"w", 3}, {"h", 4}}, a),
              QRectF(1, 2, 3, 4));
    // The x here is a string and not a number, so it counts as missing: 30 and 40 come from the
    // start point, the width of 3 is kept and the height is 0.
    EXPECT_EQ(ResolveExport::captionBounds({{"x", "1"}, {"w", 3}}, a), QRectF(30, 40, 3, 0));
    EXPECT_EQ(ResolveExport::captionBounds({{"ok", false}, {"error", "bad index"}}, a),
              QRectF(30, 40, 0, 0));
}

TEST(ResolveExportText, FrameSidesAreRoundedEvenAndAtLeastTwo) {
    // The side is first rounded to a whole number and an odd result then drops by one: 1281.4
    // becomes 1281 and then 1280, while 719.6 becomes 720. Anything below 2, and NaN, gives 2.
    const struct {
        double side;
        int even;
    } cases[] = {{1280, 1280}, {1281.4, 1280}, {719.6, 720}, {1, 2},  {0, 2},
                 {-5, 2},      {3.5, 4},       {2.5, 2},     {NAN, 2}};
    for (const auto &c : cases)
        EXPECT_EQ(ResolveExport::frameSide(c.side), c.even) << c.side;
}

TEST(ResolveExportText, OutputDurationCutsRemovedTimeWithinTheTrimsAndAddsTheTail) {
    TrackTimeline t;
    t.trimIn = 2;
    t.trimOut = 12;
    t.removedRanges = {{4, 6}};
    t.tailExtension = 1.5;
    // The trims leave 10 s, the removed range takes 2 and the tail adds 1.5: 9.5.
    EXPECT_DOUBLE_EQ(ResolveExport::outputDuration(t), 9.5);
    // The second range lies beyond the trim end at 12 s and removes nothing.
    t.removedRanges = {{4, 6}, {20, 25}};
    EXPECT_DOUBLE_EQ(ResolveExport::outputDuration(t), 9.5);
    // Only the part from 2 to 3 s lies within the trims, so 1 s is cut: 10 - 1 + 1.5 = 10.5.
    t.removedRanges = {{0, 3}};
    EXPECT_DOUBLE_EQ(ResolveExport::outputDuration(t), 10.5);
    // Ranges that overlap cut their shared second once, as the timeline plays them: the
    // package lasts as long as the movie the editor shows.
    for (const auto &ranges : {std::vector<std::pair<double, double>>{{3, 5}, {2, 4}},
                               std::vector<std::pair<double, double>>{{2, 4}, {3, 5}}}) {
        TrackTimeline overlapping;
        overlapping.trimIn = 0;
        overlapping.trimOut = 6;
        overlapping.duration = 6;
        overlapping.removedRanges = ranges;
        // Together the ranges cover 2 to 5 s, so 3 of the 6 s remain; cutting each by itself would
        // leave 2. Both orders are tried, as the result must not depend on sorted input.
        EXPECT_DOUBLE_EQ(ResolveExport::outputDuration(overlapping), 3);
        EXPECT_DOUBLE_EQ(ResolveExport::outputDuration(overlapping),
                         overlapping.timelineDuration());
    }
    t.baseHidden = true;
    // A hidden base adds no length, so the tail is all that remains.
    EXPECT_DOUBLE_EQ(ResolveExport::outputDuration(t), 1.5);
    TrackTimeline empty;
    // An empty or negative length is raised to 0.01, so the result can be used as a divisor.
    EXPECT_DOUBLE_EQ(ResolveExport::outputDuration(empty), 0.01);
    empty.tailExtension = -3;
    EXPECT_DOUBLE_EQ(ResolveExport::outputDuration(empty), 0.01);
}

TEST(ResolveExportText, ProjectNameIsTheFoldersNameWithoutItsExtension) {
    EXPECT_EQ(ResolveExport::projectName("/tmp/x/Trip FCPXML"), "Trip FCPXML");
    EXPECT_EQ(ResolveExport::projectName("/tmp/x/Trip.pkg"), "Trip");
    // A path with a slash at its end has an empty last component in std::filesystem, yet the name
    // still has to be found.
    EXPECT_EQ(ResolveExport::projectName("/tmp/x/Trip.pkg/"), "Trip");
}

// The variants below are copies of a, which already has the tiny fade that counts as none, so each
// result comes from the one thing added to it.
TEST(ResolveExportText, ChangingDecorationsAreThoseThatMoveFadePlayOrLoop) {
    Annotation a(Tool::rect, {0, 0}, {10, 10}, Color::rgba(1, 0, 0));
    EXPECT_FALSE(ResolveExport::isDynamic(a));
    a.animFadeIn = 0.001;
    EXPECT_FALSE(ResolveExport::isDynamic(a));
    Annotation fade = a;
    fade.animFadeOut = 0.5;
    EXPECT_TRUE(ResolveExport::isDynamic(fade));
    Annotation keys = a;
    // A single key is enough, even with its default values.
    keys.animKeys.push_back({});
    EXPECT_TRUE(ResolveExport::isDynamic(keys));
    Annotation movie = a;
    movie.videoObjectPath = "/m.mov";
    EXPECT_TRUE(ResolveExport::isDynamic(movie));
    Annotation loop = a;
    loop.animLoop = AnimLoopSpec{1.0, 0, false, 0};
    EXPECT_TRUE(ResolveExport::isDynamic(loop));
    // A loop with a period of 0 never repeats, so having one set does not make the annotation
    // change.
    loop.animLoop->period = 0;
    EXPECT_FALSE(ResolveExport::isDynamic(loop));
}
