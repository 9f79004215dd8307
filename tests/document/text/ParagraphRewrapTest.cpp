#include "document/text/ParagraphRewrap.h"
#include "TextTestSupport.h"
#include "document/text/TextLayout.h"
#include "document/text/TextLineSetting.h"

#include <gtest/gtest.h>
#include <random>

using namespace pictavo;

namespace {

struct Wrapping {
    TextAttrs attrs;
    double width = 0;
};

Wrapping wrapping(double size, double width, double letterSpacing) {
    Annotation a = test::textAnnotation("x", "DejaVu Sans", size);
    a.letterSpacing = letterSpacing;
    const TextMetrics m = TextLayout::computeTextMetrics(a);
    return {TextLayout::textAttrs(m.font, m.kern), width};
}

ParagraphLayoutCache::Lines whole(const QString &text, const Wrapping &w) {
    TextLineSetting::WrappedParagraph set = TextLineSetting::wrap(text, w.attrs, w.width, true);
    return {std::move(set.lines), std::move(set.widths)};
}

QString prose() {
    const QString words = QStringLiteral(
        "The quick brown fox jumps over the lazy dog while To AV Wa fi ffl the editor keeps its "
        "caret on the glyphs, so: a cat! Why? 1984 was 2.5 times; ");
    QString text;
    while (text.size() < 1400)
        text += words;
    return text;
}

// The old lines' starts in the text.
std::vector<int> startsOf(const ParagraphLayoutCache::Lines &l) {
    std::vector<int> out{0};
    for (const QString &line : l.lines)
        out.push_back(out.back() + int(line.size()));
    return out;
}

} // namespace

// An edit anywhere in a long wrapped paragraph gives, from the old lines, exactly the lines and
// widths of wrapping the new paragraph whole: a word pulled back onto the line above, a word
// pushed down, words cut over lines, and kerned and ligated pairs beside the edit.
TEST(ParagraphRewrap, AnEditGivesTheLinesOfAWholeWrap) {
    const QString text = prose();
    struct Edit {
        const char *name;
        int at;     // a line (-1: the middle of the text) whose start the edit is placed by
        int offset; // from that line's start (negative: before it)
        int remove;
        QString insert;
    };
    const Edit edits[] = {
        {"a letter in the middle", -1, 0, 0, "a"},
        {"a letter at a line start", 12, 0, 0, "W"},
        {"the space before a line start taken out: the words join", 12, -1, 1, ""},
        {"a space into a line's first word: its head may go up", 12, 2, 0, " "},
        {"a line's first word removed", 12, 0, 5, ""},
        {"a word much wider than a line", 10, 3, 0, QString(90, QLatin1Char('m'))},
        {"a long stretch pasted", 8, 4, 0, text.mid(100, 300)},
        {"a long stretch deleted", 8, 4, 300, ""},
        {"a kerned pair made", 14, 1, 0, "AV To "},
        {"near the end", -2, 0, 0, "end"},
        {"near the start", 1, 2, 0, "x"},
        {"non-Latin text typed: wrapped whole", 12, 3, 0,
         QStringLiteral(u"\u05E9\u05DC\u05D5\u05DD ")},
        {"a combining mark typed: wrapped whole", 12, 3, 0, QStringLiteral(u"e\u0301")},
    };
    struct Style {
        const char *name;
        double size, width, spacing;
    } styles[] = {{"22 pt at 640", 22, 640, 0},
                  {"16 pt at 300", 16, 300, 0},
                  {"spaced 24 pt at 420", 24, 420, 0.08}};
    for (const Style &s : styles) {
        const Wrapping w = wrapping(s.size, s.width, s.spacing);
        const ParagraphLayoutCache::Lines before = whole(text, w);
        const std::vector<bool> unsafe = ParagraphRewrap::unsafeBreaks(text, w.attrs);
        const std::vector<int> starts = startsOf(before);
        ASSERT_GE(before.lines.size(), 16u);
        int rewrapped = 0;
        for (const Edit &e : edits) {
            SCOPED_TRACE(std::string(s.name) + ", " + e.name);
            const int line = e.at == -1   ? int(before.lines.size()) / 2
                             : e.at == -2 ? int(before.lines.size()) - 1
                                          : e.at;
            const int at = starts[std::size_t(line)] + e.offset;
            QString now = text;
            now.remove(at, e.remove);
            now.insert(at, e.insert);
            const auto got = ParagraphRewrap::rewrap(text, before, unsafe, now, w.attrs, w.width);
            const ParagraphLayoutCache::Lines want = whole(now, w);
            if (!got)
                continue;
            ++rewrapped;
            EXPECT_EQ(got->lines.lines, want.lines);
            EXPECT_EQ(got->lines.widths, want.widths);
        }
        // Plain edits well inside the text are set from the old lines, not wrapped whole.
        EXPECT_GE(rewrapped, 9);
    }
}

// A run of random keys, deletions and pastes, each laid out from the lines of the one before,
// stays equal to a whole wrap of the text at every step.
TEST(ParagraphRewrap, ARunOfEditsStaysEqualToAWholeWrap) {
    const Wrapping w = wrapping(22, 640, 0);
    std::mt19937 random(7);
    const QString alphabet = QStringLiteral("aeiou tnrsl mWAV.,!?  fi");
    QString text = prose();
    ParagraphLayoutCache::Lines lines = whole(text, w);
    std::vector<bool> unsafe = ParagraphRewrap::unsafeBreaks(text, w.attrs);
    int rewrapped = 0;
    for (int step = 0; step < 150; ++step) {
        SCOPED_TRACE(step);
        QString now = text;
        const int at = int(random() % std::uint32_t(now.size()));
        switch (random() % 4) {
        case 0:
        case 1:
            now.insert(at, alphabet.at(int(random() % std::uint32_t(alphabet.size()))));
            break;
        case 2:
            now.remove(at, 1 + int(random() % 3));
            break;
        default:
            now.insert(at, text.mid(int(random() % 1000), int(random() % 40)));
        }
        // Each step from the lines and marks the one before found, as typing goes.
        const auto got = ParagraphRewrap::rewrap(text, lines, unsafe, now, w.attrs, w.width);
        const ParagraphLayoutCache::Lines want = whole(now, w);
        if (got) {
            ++rewrapped;
            ASSERT_EQ(got->lines.lines, want.lines);
            ASSERT_EQ(got->lines.widths, want.widths);
            ASSERT_EQ(got->unsafe, ParagraphRewrap::unsafeBreaks(now, w.attrs));
        }
        text = now;
        lines = want;
        unsafe = got ? got->unsafe : ParagraphRewrap::unsafeBreaks(now, w.attrs);
    }
    EXPECT_GE(rewrapped, 100);
}
