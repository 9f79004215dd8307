// The pure shaping of a transcript: caption segments, their confidence and SubRip text.
#include "media/Transcriber.h"

#include "platform/WordTokenizer.h"

#include <QSet>
#include <QStringList>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace pictavo {

namespace {

// User-perceived characters (extended grapheme clusters) of a text.
QStringList graphemes(const QString &text) {
    QStringList out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        if (end > start)
            out.push_back(text.mid(start, end - start));
        start = end;
    }
    return out;
}

// The ASCII full stop is not in the set, so a piece ending in "." does not close a segment through
// this test.
bool endsSentence(const QString &ch) {
    static const QSet<QString> ends{u"。"_qs, u"？"_qs, u"！"_qs, u"?"_qs, u"!"_qs};
    return ends.contains(ch);
}

// Characters that may not begin a caption line.
const QSet<QString> &forbiddenLeads() {
    static const QSet<QString> leads = [] {
        QSet<QString> s;
        for (const char16_t *c :
             {u"。", u"、", u"」", u"』", u"）", u")",  u"！", u"？", u"!",  u"?",  u"…",  u"ー",
              u"ん", u"っ", u"ゃ", u"ゅ", u"ょ", u"ぁ", u"ぃ", u"ぅ", u"ぇ", u"ぉ", u"ゝ", u"々"})
            s.insert(QString::fromUtf16(c));
        return s;
    }();
    return leads;
}

// True when every code point lies from ぁ (U+3041) to ん (U+3093). Empty text gives false, and so
// does the long-vowel mark ー, which is U+30FC.
bool isHiragana(const QString &ch) {
    const auto codePoints = ch.toUcs4();
    return !codePoints.isEmpty() &&
           std::all_of(codePoints.begin(), codePoints.end(),
                       [](char32_t c) { return c >= 0x3041 && c <= 0x3093; });
}

double round3(double v) {
    return std::round(v * 1000) / 1000;
}

// A piece waiting for its segment, held as grapheme clusters so that flushAt can count and cut by
// characters instead of UTF-16 units.
struct Buffered {
    double t0 = 0;
    double t1 = 0;
    QStringList chars;
    QString text() const { return chars.join(QString()); }
};

// Collects pieces in `buffer` until makeSegments decides on a break, then moves their text to
// `out`. The pieces stay in arrival order, so a segment's times come from the first and last piece
// it covers.
class Segmenter {
public:
    std::vector<Transcriber::Segment> out;
    std::vector<Buffered> buffer;

    QString curText() const {
        QString t;
        for (const Buffered &b : buffer)
            t += b.text();
        return t;
    }

    // Text of nothing but white space leaves no segment. Trimming does not move the times, and an
    // end before the start is raised to the start.
    void emitSegment(const QString &text, double start, double end) {
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty())
            return;
        out.push_back({start, std::max(start, end), trimmed.toStdString(), std::nullopt});
    }

    void flushAll() {
        if (buffer.empty())
            return;
        emitSegment(curText(), buffer.front().t0, buffer.back().t1);
        buffer.clear();
    }

    // Closes the segment after the first k characters and keeps the rest buffered. The loop stops
    // at the piece holding the k-th character. With pieces of 4 and 6 characters and k = 7 that is
    // the second one, with before = 4 and d = 3.
    void flushAt(int k) {
        int before = 0;
        std::size_t j = 0;
        for (; j < buffer.size(); ++j) {
            if (before + buffer[j].chars.size() >= k)
                break;
            before += int(buffer[j].chars.size());
        }
        if (j == buffer.size()) {
            flushAll();
            return;
        }
        // Both lists are copies that include piece j, so `piece` can still be read from the
        // untouched buffer while their shared ends are rewritten.
        std::vector<Buffered> head(buffer.begin(), buffer.begin() + j + 1);
        std::vector<Buffered> tail(buffer.begin() + j, buffer.end());
        const int d = k - before;
        const Buffered &piece = buffer[j];
        const int m = int(piece.chars.size());
        // The break falls on the end of piece j: the head keeps it whole and the tail drops it.
        if (d >= m) {
            tail.erase(tail.begin());
        } else {
            // Characters are taken as evenly spaced in time: 3 of 6 characters in a piece from 1.0
            // to 2.0 s put the cut at 1.5 s, which ends one part and starts the other.
            const double cut = piece.t0 + double(d) / m * (piece.t1 - piece.t0);
            head.back() = {piece.t0, cut, piece.chars.mid(0, d)};
            tail.front() = {cut, piece.t1, piece.chars.mid(d)};
        }
        QString headText;
        for (const Buffered &b : head)
            headText += b.text();
        emitSegment(headText, head.front().t0, head.back().t1);
        buffer = std::move(tail);
    }
};

} // namespace

Transcriber::Fail::Fail(std::string message) : Error(message), m(std::move(message)) {}

std::vector<Transcriber::Segment> Transcriber::makeSegments(const std::vector<Piece> &runs,
                                                            int maxChars) {
    Segmenter s;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const QStringList chars = graphemes(QString::fromStdString(runs[i].piece));
        s.buffer.push_back({runs[i].t0, runs[i].t1, chars});
        // Overlapping pieces count as no pause. The 999 after the last piece passes for a long
        // pause, so whatever is buffered then is closed.
        const double gap = i + 1 < runs.size() ? std::max(0.0, runs[i + 1].t0 - runs[i].t1) : 999;
        const QString last = chars.isEmpty() ? QString() : chars.back();
        // Sentence ends and pauses above 0.6 s close a segment of any length; the tests further
        // down apply once maxChars is reached.
        if (!last.isEmpty() && endsSentence(last)) {
            s.flushAll();
            continue;
        }
        if (gap > 0.6) {
            s.flushAll();
            continue;
        }
        const QString text = s.curText();
        const auto n = graphemes(text).size();
        if (n < maxChars)
            continue;
        if (last == u"、"_qs || last == u","_qs) {
            s.flushAll();
            continue;
        }
        if (gap > 0.2) {
            s.flushAll();
            continue;
        }
        // With maxChars 20, text of 20 to 29 characters without a natural break waits for more
        // pieces, and at 30 it is closed whole. After flushAt the tail stays buffered and is
        // judged again with the next piece.
        if (const auto k = naturalBreakIndex(text, maxChars))
            s.flushAt(*k);
        else if (n >= maxChars + 10)
            s.flushAll();
    }
    s.flushAll();
    return std::move(s.out);
}

std::optional<int> Transcriber::naturalBreakIndex(const QString &text, int maxChars) {
    // Word starts as character offsets: the UTF-16 offset of each character's start, mapped.
    const QStringList chars = graphemes(text);
    // One entry per UTF-16 unit plus one for the end of the text, so a token start equal to
    // text.size() still has a valid index.
    std::vector<int> charAtUnit(text.size() + 1, int(chars.size()));
    for (int c = 0, unit = 0; c < chars.size(); unit += int(chars[c].size()), ++c)
        for (int u = unit; u < unit + chars[c].size(); ++u)
            charAtUnit[u] = c;
    std::vector<int> starts;
    for (const WordTokenizer::Token &token : WordTokenizer::words(text, "ja"))
        starts.push_back(charAtUnit[std::clamp(token.start, 0, int(text.size()))]);

    // Breaks are accepted from about three fifths of maxChars up to maxChars: 20 gives 12 to 20,
    // while 8 gives 4 to 8. Below 4 the window is empty and no break is found.
    const int lower = 3 * maxChars < 25 ? 4 : 3 * maxChars / 5;
    // Going backwards picks the latest suitable word start, which makes the line as long as the
    // window allows.
    for (std::size_t i = starts.size(); i-- > 0;) {
        const int p = starts[i];
        if (p < lower || p > maxChars || p >= chars.size())
            continue;
        if (forbiddenLeads().contains(chars[p]))
            continue;
        const int end =
            std::min(i + 1 < starts.size() ? starts[i + 1] : int(chars.size()), int(chars.size()));
        // A word of one or two characters written wholly in hiragana, such as は, is passed over,
        // because it is often a particle belonging to the word before it.
        if (end - p > 2)
            return p;
        for (int c = p; c < end; ++c)
            if (!isHiragana(chars[c]))
                return p;
    }
    return std::nullopt;
}

std::vector<Transcriber::Segment> Transcriber::attachConfidence(std::vector<Segment> segments,
                                                                const std::vector<Piece> &runs) {
    // A piece that flushAt cut in two can overlap both segments and then counts for both. Segments
    // without a scored piece keep the confidence they came with.
    for (Segment &s : segments) {
        std::optional<double> lowest;
        for (const Piece &p : runs)
            if (p.conf && p.t1 > s.t0 + 0.001 && p.t0 < s.t1 - 0.001)
                lowest = lowest ? std::min(*lowest, *p.conf) : *p.conf;
        if (lowest)
            s.conf = round3(*lowest);
    }
    return segments;
}

std::string Transcriber::srtTime(double seconds) {
    // From the rounded millisecond count: a truncated fraction would write 2.3 s as 2,299.
    const long long ms = std::llround(seconds * 1000);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld,%03lld", ms / 3600000,
                  ms % 3600000 / 60000, ms % 60000 / 1000, ms % 1000);
    return buf;
}

std::string Transcriber::srt(const std::vector<Segment> &segments) {
    std::string out;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (i > 0)
            out += '\n';
        // Cue numbers start at 1. The extra newline before later cues makes the blank line that
        // separates SubRip entries.
        out += std::to_string(i + 1) + '\n' + srtTime(segments[i].t0) + " --> " +
               srtTime(segments[i].t1) + '\n' + segments[i].text + '\n';
    }
    return out;
}

std::string Transcriber::number(double v) {
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    std::string s(buf, ec == std::errc() ? end : buf);
    // Exponent forms such as "1e+22" already read as floating point and stay as they are, as do
    // infinities and NaN.
    if (std::isfinite(v) && s.find_first_of(".e") == std::string::npos)
        s += ".0";
    return s;
}

} // namespace pictavo
