#include "media/Transcriber.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

namespace pictavo {
namespace {

using Piece = Transcriber::Piece;
using Segment = Transcriber::Segment;

std::vector<std::string> texts(const std::vector<Segment> &segments) {
    std::vector<std::string> out;
    for (const Segment &s : segments)
        out.push_back(s.text);
    return out;
}

struct SegmentCase {
    const char *name;
    std::vector<Piece> pieces;
    int maxChars;
    std::vector<std::string> expected;
};

TEST(TranscriptSegmentsTest, BreaksAtSentenceEndsPausesAndCommas) {
    // Pieces 0.1 s apart unless the case says otherwise.
    const SegmentCase cases[] = {
        {"a sentence end flushes whatever the length",
         {{0, 1, "今日はとても良い天気で"},
          {1.1, 2, "散歩に出かけたくなりますが"},
          {2.1, 3, "雨です。"}},
         26,
         {"今日はとても良い天気で散歩に出かけたくなりますが雨です。"}},
        {"an ASCII full stop does not end a segment",
         {{0, 0.5, "Hello."}, {0.6, 1, " world"}},
         26,
         {"Hello. world"}},
        {"a question mark does", {{0, 0.5, "Hello?"}, {0.6, 1, " world"}}, 26, {"Hello?", "world"}},
        {"an exclamation mark does",
         {{0, 0.5, "Hello!"}, {0.6, 1, " world"}},
         26,
         {"Hello!", "world"}},
        {"a gap of exactly 0.6 s does not break",
         {{0, 0.25, "one"}, {0.85, 1, " two"}},
         26,
         {"one two"}},
        {"a gap of 0.61 s breaks", {{0, 0.25, "one"}, {0.86, 1, " two"}}, 26, {"one", "two"}},
        {"a full line breaks at a gap above 0.2 s",
         {{0, 0.5, "abcdefgh"}, {0.75, 1, "ij"}},
         8,
         {"abcdefgh", "ij"}},
        {"a short line does not break at that gap",
         {{0, 0.5, "abc"}, {0.75, 1, "ij"}},
         8,
         {"abcij"}},
        {"a full line ending in an ideographic comma breaks there",
         {{0, 1, "あいうえお"}, {1, 1.5, "かき、"}, {1.5, 2, "くけこ。"}},
         8,
         {"あいうえおかき、", "くけこ。"}},
        {"a full line ending in a comma breaks there",
         {{0, 1, "abcdef"}, {1, 1.5, "gh,"}, {1.5, 2, "ij!"}},
         8,
         {"abcdefgh,", "ij!"}},
        {"a space-only segment is not emitted", {{0, 1, "   "}, {2, 3, "word"}}, 26, {"word"}},
    };
    for (const SegmentCase &c : cases)
        EXPECT_EQ(texts(Transcriber::makeSegments(c.pieces, c.maxChars)), c.expected) << c.name;
}

TEST(TranscriptSegmentsTest, LineWithoutWordStartGrowsToTenPastTheLimit) {
    // One unbroken word: no acceptable break, so the line breaks whole at maxChars + 10.
    std::vector<Piece> pieces;
    for (int i = 0; i < 10; ++i)
        pieces.push_back({i * 0.1, i * 0.1 + 0.1, "ab"});
    const auto segments = Transcriber::makeSegments(pieces, 8);
    EXPECT_EQ(texts(segments), (std::vector<std::string>{"ababababababababab", "ab"}));
    EXPECT_DOUBLE_EQ(segments[0].t1, 0.9);
}

TEST(TranscriptSegmentsTest, SplitInsideAPieceInterpolatesByCharacterShare) {
    // "abc defghi" is 10 characters from 1.0 to 2.0 s; the break after 4 lands at 1.4 s.
    const auto segments =
        Transcriber::makeSegments({{1.0, 2.0, "abc defghi"}, {2.0, 2.2, "jk!"}}, 8);
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0].text, "abc");
    EXPECT_DOUBLE_EQ(segments[0].t0, 1.0);
    EXPECT_DOUBLE_EQ(segments[0].t1, 1.4);
    EXPECT_EQ(segments[1].text, "defghijk!");
    EXPECT_DOUBLE_EQ(segments[1].t0, 1.4);
    EXPECT_DOUBLE_EQ(segments[1].t1, 2.2);
}

TEST(TranscriptSegmentsTest, SegmentEndNeverPrecedesItsStart) {
    const auto segments = Transcriber::makeSegments({{2.0, 1.5, "late"}}, 26);
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].t0, 2.0);
    EXPECT_EQ(segments[0].t1, 2.0);
}

// The word starts come from ICU's word break iterator; these cases were laid out against
// Debian 12's ICU 72.
TEST(TranscriptSegmentsTest, NaturalBreakLineHeadsIcu72) {
    struct Case {
        const char16_t *text;
        int maxChars;
        std::optional<int> expected;
    } const cases[] = {
        // は alone is skipped; the kanji word before it is taken.
        {u"今日の天気予報は晴れです", 7, 5},
        // は followed by 、 is taken: the comma lies outside the hiragana span.
        {u"今日の天気予報は、晴れです", 7, 7},
        // A one-character kanji word is taken.
        {u"今日の天気予報雨晴れ", 7, 7},
        // っ never leads a line.
        {u"ABCDEFっていう", 8, std::nullopt},
        // ー never leads a line.
        {u"abcdefg ーhijklmn", 8, std::nullopt},
        // The latest start within the bounds wins; below the lower bound (4 for 8) nothing.
        {u"abc defghij", 8, 4},
        {u"ab cdefghij", 8, std::nullopt},
        // The lower bound for 26 is 15.
        {u"aaaaaaaaaaaaaa bbbbbbbbbbbb", 26, 15},
        {u"aaaaaaaaaaaaa bbbbbbbbbbbbb", 26, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Transcriber::naturalBreakIndex(QString::fromUtf16(c.text), c.maxChars),
                  c.expected)
            << QString::fromUtf16(c.text).toStdString();
}

TEST(TranscriptSegmentsTest, CharactersAreGraphemeClusters) {
    // Seven family emoji are seven characters (but 56 UTF-16 units): the line is not full yet,
    // so the 0.5 s pause after it does not break it.
    std::string line;
    for (int i = 0; i < 7; ++i)
        line += "👨‍👩‍👧";
    const auto segments = Transcriber::makeSegments({{0, 1, line}, {1.5, 2, "!"}}, 8);
    EXPECT_EQ(texts(segments), (std::vector<std::string>{line + "!"}));
}

TEST(TranscriptSegmentsTest, ConfidenceIsTheLowestOverlappingPiece) {
    const std::vector<Segment> segments{
        {1.0, 2.0, "a", std::nullopt}, {3.0, 4.0, "b", std::nullopt}, {5.0, 6.0, "c", 0.5}};
    const std::vector<Piece> pieces{
        {1.0, 1.5, "x", 0.91234},      {1.5, 2.0, "y", 0.8765}, {2.0, 2.5, "z", 0.1}, // z touches a
        {2.5, 3.001, "w", 0.05},                                                      // 1 ms into b
        {3.2, 3.8, "v", std::nullopt}, // no confidence
    };
    const auto out = Transcriber::attachConfidence(segments, pieces);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].conf, 0.877); // rounded half away from zero from 0.8765
    EXPECT_EQ(out[1].conf, std::nullopt);
    EXPECT_EQ(out[2].conf, 0.5);
    EXPECT_EQ(out[1].text, "b");
    EXPECT_EQ(out[0].t0, 1.0);
}

TEST(TranscriptSegmentsTest, SubRipTimesAndBlocks) {
    struct Case {
        double seconds;
        const char *expected;
    } const times[] = {
        {3661.5, "01:01:01,500"}, {2.3, "00:00:02,300"},     {12.7, "00:00:12,700"},
        {0, "00:00:00,000"},      {59.9995, "00:01:00,000"},
    };
    for (const Case &c : times)
        EXPECT_EQ(Transcriber::srtTime(c.seconds), c.expected) << c.seconds;

    EXPECT_EQ(Transcriber::srt({}), "");
    EXPECT_EQ(Transcriber::srt({{1.25, 2.5, "hello", 0.9}}),
              "1\n00:00:01,250 --> 00:00:02,500\nhello\n");
    EXPECT_EQ(Transcriber::srt({{0, 1, "a", {}}, {1, 2, "two\nlines", {}}}),
              "1\n00:00:00,000 --> 00:00:01,000\na\n\n"
              "2\n00:00:01,000 --> 00:00:02,000\ntwo\nlines\n");
}

// FFmpeg's SubRip reader reads our text back with the same times.
TEST(TranscriptSegmentsTest, FfmpegReadsOurSubRip) {
    if (QStandardPaths::findExecutable("ffmpeg").isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed (scripts/install-deps --test)";
    QTemporaryDir dir;
    const QString path = dir.filePath("out.srt");
    const std::string text = Transcriber::srt({{1.25, 2.3, "hello there", 0.9},
                                               {12.7, 3661.5, "two\nlines", {}},
                                               {3700, 3701, "三", {}}});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.data(), qint64(text.size()));
    file.close();
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-i", path, "-f", "srt", "-"});
    ASSERT_TRUE(ffmpeg.waitForFinished(30000));
    ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
    const auto timeLines = [](const QString &s) {
        QStringList lines;
        for (const QString &line : s.split(QRegularExpression("\r?\n")))
            if (line.contains("-->"))
                lines << line;
        return lines;
    };
    const QStringList ours = timeLines(QString::fromStdString(text));
    EXPECT_EQ(ours.size(), 3);
    EXPECT_EQ(timeLines(QString::fromUtf8(ffmpeg.readAllStandardOutput())), ours);
}

TEST(TranscriptSegmentsTest, NumbersReadBackExactly) {
    EXPECT_EQ(Transcriber::number(5), "5.0");
    EXPECT_EQ(Transcriber::number(-1), "-1.0");
    EXPECT_EQ(Transcriber::number(12.25), "12.25");
    EXPECT_EQ(Transcriber::number(0.1), "0.1");
}

} // namespace
} // namespace pictavo
