#include "document/text/ParagraphRewrap.h"

#include "document/text/TextLineSetting.h"
#include "document/text/TextShaping.h"

#include <algorithm>
#include <vector>

namespace pictavo::ParagraphRewrap {

namespace {

// Characters away from an edit beyond which neither the shaping of a Latin font (kerning pairs,
// ligatures) nor the line-breaking rules look.
constexpr int context = 8;

// Text whose line-break opportunities depend only on the characters beside them: letters of
// the Latin blocks, ASCII digits, spaces and sentence punctuation. Quotes, brackets, dashes,
// tabs and every other script may tie a break to characters further away.
bool plain(const QString &text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u' ' || (u >= u'0' && u <= u'9') || u == u'.' || u == u',' || u == u';' ||
            u == u':' || u == u'!' || u == u'?')
            continue;
        if (u < 0x250 && c.isLetter() && c.category() != QChar::Letter_Modifier)
            continue;
        return false;
    }
    return true;
}

// A place where a line may start on its own: a letter after a space.
bool wordStart(const QString &text, int at) {
    return at > 0 && at < text.size() && text.at(at - 1) == QLatin1Char(' ') &&
           text.at(at).isLetter();
}

} // namespace

std::vector<bool> unsafeBreaks(const QString &paragraph, const TextAttrs &attrs) {
    const int size = int(paragraph.size());
    std::vector<bool> unsafe(std::size_t(size) + 1, false);
    if (size == 0)
        return unsafe;
    const auto shaped = TextShaping::shapeLine(paragraph, {{0, size, attrs.font, attrs.kern == 0}});
    for (const TextShaping::Item &item : shaped->items)
        for (const TextShaping::Glyph &g : item.glyphs)
            if (g.unsafeToBreak)
                unsafe[std::size_t(item.cluster(g))] = true;
    return unsafe;
}

std::optional<Rewrapped> rewrap(const QString &was, const ParagraphLayoutCache::Lines &before,
                                const std::vector<bool> &wasUnsafe, const QString &paragraph,
                                const TextAttrs &attrs, double wrapWidth) {
    const std::size_t n = before.lines.size();
    if (n < 2 || before.widths.size() != n || was == paragraph || !plain(was) ||
        !plain(paragraph) || wasUnsafe.size() != std::size_t(was.size()) + 1)
        return std::nullopt;
    // The old lines' starts; they must cover the old text exactly.
    std::vector<int> starts(n + 1, 0);
    for (std::size_t i = 0; i < n; ++i)
        starts[i + 1] = starts[i] + int(before.lines[i].size());
    if (starts[n] != was.size())
        return std::nullopt;
    const int oldSize = int(was.size()), newSize = int(paragraph.size());
    int prefix = 0;
    while (prefix < std::min(oldSize, newSize) && was.at(prefix) == paragraph.at(prefix))
        ++prefix;
    int suffix = 0;
    while (suffix < std::min(oldSize, newSize) - prefix &&
           was.at(oldSize - 1 - suffix) == paragraph.at(newSize - 1 - suffix))
        ++suffix;
    const int delta = newSize - oldSize;
    // Where the old shaping may not be cut: a line start there would shape otherwise alone.
    const std::vector<bool> &unsafe = wasUnsafe;
    // A line start of the old text that the new text has at the same words, and where a line
    // set from there is set as within the paragraph.
    const auto sound = [&](std::size_t line) {
        const int at = starts[line];
        return wordStart(was, at) && !unsafe[std::size_t(at)];
    };
    // The last line set again from: the line before the edit's may take back a word, so the
    // one before that keeps its words and the line after the restart ends at a word start
    // well before the edit.
    std::size_t from = 0;
    for (std::size_t i = n - 1; i >= 1; --i)
        if (starts[i + 1] + context <= prefix && sound(i) && sound(i + 1)) {
            from = i;
            break;
        }
    if (from == 0)
        return std::nullopt;
    // The first old line, well past the edit, from which the old lines may be kept: set again
    // up to the end of the line after it, the new lines must start there as well.
    std::size_t keep = n;
    for (std::size_t i = from + 1; i + 1 < n; ++i)
        if (starts[i] >= oldSize - suffix + context && sound(i) && sound(i + 1) &&
            wordStart(paragraph, starts[i + 1] + delta)) {
            keep = i;
            break;
        }
    const int begin = starts[from];
    const auto setAgain = [&](int end) {
        return TextLineSetting::wrap(paragraph.mid(begin, end - begin), attrs, wrapWidth, true);
    };
    Rewrapped result;
    ParagraphLayoutCache::Lines &out = result.lines;
    // The new marks: the old ones before the lines set again and after them (moved by the
    // edit), those of the lines' own shaping between.
    const auto mark = [&](int end) {
        std::vector<bool> &u = result.unsafe;
        u.assign(std::size_t(newSize) + 1, false);
        std::copy(unsafe.begin(), unsafe.begin() + begin, u.begin());
        const std::vector<bool> set = unsafeBreaks(paragraph.mid(begin, end - begin), attrs);
        std::copy(set.begin(), set.end() - 1, u.begin() + begin);
        std::copy(unsafe.begin() + (end - delta), unsafe.end(), u.begin() + end);
    };
    const auto take = [&](std::size_t upTo) {
        out.lines.assign(before.lines.begin(), before.lines.begin() + std::ptrdiff_t(upTo));
        out.widths.assign(before.widths.begin(), before.widths.begin() + std::ptrdiff_t(upTo));
    };
    if (keep < n) {
        const TextLineSetting::WrappedParagraph set = setAgain(starts[keep + 1] + delta);
        const auto meets =
            std::find(set.starts.begin(), set.starts.end(), starts[keep] + delta - begin);
        if (meets != set.starts.end()) {
            const auto k = std::size_t(meets - set.starts.begin());
            take(from);
            out.lines.insert(out.lines.end(), set.lines.begin(), set.lines.begin() + long(k));
            out.widths.insert(out.widths.end(), set.widths.begin(), set.widths.begin() + long(k));
            out.lines.insert(out.lines.end(), before.lines.begin() + long(keep),
                             before.lines.end());
            out.widths.insert(out.widths.end(), before.widths.begin() + long(keep),
                              before.widths.end());
            mark(starts[keep + 1] + delta);
            return result;
        }
    }
    // The lines did not line up again: everything from the restart is set again.
    const TextLineSetting::WrappedParagraph set = setAgain(newSize);
    take(from);
    out.lines.insert(out.lines.end(), set.lines.begin(), set.lines.end());
    out.widths.insert(out.widths.end(), set.widths.begin(), set.widths.end());
    mark(newSize);
    return result;
}

} // namespace pictavo::ParagraphRewrap
