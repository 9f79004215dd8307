/*
 * Converts between text indices and positions in the editor's view units, using lines that are
 * already laid out. The constructor works out where each line starts in the text, how long it is
 * and how far its alignment shifts it. The caret, selection and hit-test methods then share x(),
 * which adds the pen offsets that carets() computes on demand. An object is a snapshot of one
 * draft: a changed text or style needs a new one.
 */
#include "canvas/interaction/text/DecoTextLayout.h"

#include "document/text/AnnotationFont.h"
#include "document/text/TextGlyphOutlines.h"
#include "document/text/TextLayout.h"
#include "document/text/TextLineSetting.h"

#include <QTransform>
#include <algorithm>
#include <cmath>

namespace pictavo {

DecoTextLayout::DecoTextLayout(const Annotation &draft, const TextMetrics &m, double displayScale,
                               double lineHeight, QPointF inset)
    : draft_(draft), m_(m), d_(std::max(displayScale, 0.01)), inset_(inset), text_(draft.text) {
    // Without a fixed pitch the lines follow the font (scaled to view units), at least 4 high.
    lineH_ = lineHeight > 0
                 ? lineHeight
                 : TextLayout::lineHeight(AnnotationFont::sized(m.font, d_ * draft.fontSize),
                                          draft.lineSpacingMul);
    // `at` walks the text alongside the lines. For "ab\ncd" the starts are 0 and 3, because the
    // newline is skipped; for "abcd" wrapped after "ab" they are 0 and 2, because there is none to
    // skip.
    int at = 0;
    const int length = int(text_.size());
    // Sized before the loop, since carets() indexes this list when a line has no stored width.
    carets_.resize(m.lines.size());
    for (std::size_t i = 0; i < m.lines.size(); ++i) {
        // Cut to what is left of the text, so metrics longer than the text give no index past its
        // end.
        const int len = std::min(int(m.lines[i].size()), std::max(length - at, 0));
        starts_.push_back(at);
        lengths_.push_back(len);
        const double w = i < m.lineWidths.size() ? m.lineWidths[i] : carets(int(i)).back();
        x0_.push_back(textAlignOffset(draft.textAlign, m.blockW, w));
        at += len;
        if (at < length && text_.at(at) == QLatin1Char('\n'))
            ++at;
    }
    // Even without laid-out lines there is one empty line, so a caret has a place and the clamp in
    // indexAt has a valid range.
    if (starts_.empty()) {
        starts_.push_back(0);
        lengths_.push_back(0);
        carets_.push_back(std::vector<double>{0});
        x0_.push_back(textAlignOffset(draft.textAlign, m.blockW, 0));
    }
}

// Fills the cache from a const method. x() reads the last entry for columns past the end, so a
// line's list must not be empty.
const std::vector<double> &DecoTextLayout::carets(int line) const {
    std::optional<std::vector<double>> &c = carets_[std::size_t(line)];
    if (!c) {
        // Rich text is set as the painter sets it: each range with its own spacing.
        const TextAttrs attrs =
            m_.attrLines ? TextLayout::textAttrs(m_.font) : TextLayout::textAttrs(m_.font, m_.kern);
        const std::size_t i = std::size_t(line);
        const StyledLine styled = m_.attrLines && i < m_.attrLines->size()
                                      ? (*m_.attrLines)[i]
                                      : StyledLine{m_.lines[i], {}};
        c = TextLineSetting::caretOffsets(styled, attrs);
    }
    return *c;
}

int DecoTextLayout::lineEnd(int line) const {
    return starts_[std::size_t(line)] + lengths_[std::size_t(line)];
}

int DecoTextLayout::lineOf(int index) const {
    for (int i = lineCount() - 1; i > 0; --i)
        if (index >= starts_[std::size_t(i)])
            return i;
    return 0;
}

double DecoTextLayout::x(int line, int column) const {
    const std::vector<double> &c = carets(line);
    const std::size_t k = std::size_t(std::clamp(column, 0, int(c.size()) - 1));
    // The inset is already in view units and is not scaled: inset 8, scale 2, alignment offset 10
    // and pen 5 give 8 + 2 * 15 = 38.
    return inset_.x() + d_ * (x0_[std::size_t(line)] + c[k]);
}

QRectF DecoTextLayout::caretRect(int index) const {
    const int line = lineOf(index);
    const double top = inset_.y() + lineH_ * line;
    return QRectF(x(line, index - starts_[std::size_t(line)]), top, 0, lineH_);
}

std::vector<QRectF> DecoTextLayout::selectionRects(int from, int to) const {
    std::vector<QRectF> out;
    if (to < from)
        std::swap(from, to);
    for (int i = 0; i < lineCount(); ++i) {
        // Clips the range to this line. For "ab\ncd", 1 to 4 gives 1 to 2 on the first line and 3
        // to 4 on the second; the newline itself covers nothing.
        const int a = std::max(from, starts_[std::size_t(i)]);
        const int b = std::min(to, lineEnd(i));
        if (a >= b)
            continue;
        const double top = inset_.y() + lineH_ * i;
        const double x1 = x(i, a - starts_[std::size_t(i)]);
        const double x2 = x(i, b - starts_[std::size_t(i)]);
        // Ordered by min and max, so the rectangle keeps a positive width where the pen runs
        // backwards.
        out.emplace_back(QPointF(std::min(x1, x2), top), QPointF(std::max(x1, x2), top + lineH_));
    }
    return out;
}

std::vector<QRectF> DecoTextLayout::textSelectionRects(
    const QString &viewText, const std::vector<std::pair<int, int>> &ranges, bool composing) const {
    std::vector<std::pair<int, int>> selected;
    for (auto [a, b] : ranges)
        if (a != b)
            selected.emplace_back(std::min(a, b), std::max(a, b));
    if (composing || selected.empty())
        return {};
    // The line starts of the view's string, broken as the canvas breaks its text.
    std::vector<int> starts;
    int at = 0;
    // A draft with text runs is not wrapped here; it then gets a highlight only if its paragraphs
    // match the laid-out lines in number.
    const bool wraps = draft_.textWrapWidth > 1 && draft_.normalizedTextRuns().empty();
    for (const QString &paragraph : TextLayout::paragraphs(viewText)) {
        if (wraps && !paragraph.isEmpty()) {
            for (const QString &line :
                 TextLayout::wrapParagraph(paragraph, m_.font, draft_.textWrapWidth, m_.kern)) {
                starts.push_back(at);
                // Counts on wrapping to drop no character, so that the line lengths add up to the
                // paragraph's.
                at += int(line.size());
            }
        } else {
            starts.push_back(at);
            at += int(paragraph.size());
        }
        ++at; // the line feed
    }
    if (starts.size() != m_.lines.size())
        return {};
    std::vector<QRectF> out;
    for (int k = 0; k < lineCount(); ++k) {
        const int start = starts[std::size_t(k)];
        const int end = start + int(m_.lines[std::size_t(k)].size());
        for (auto [a, b] : selected) {
            const int from = std::max(a, start);
            const int to = std::min(b, end);
            if (from >= to)
                continue;
            const double x1 = x(k, from - start);
            const double x2 = x(k, to - start);
            const QRectF r(std::min(x1, x2), inset_.y() + lineH_ * k, std::abs(x2 - x1), lineH_);
            if (r.width() > 0.5)
                out.push_back(r);
        }
    }
    return out;
}

int DecoTextLayout::indexAt(QPointF p) const {
    const int line = std::clamp(int(std::floor((p.y() - inset_.y()) / lineH_)), 0, lineCount() - 1);
    int best = starts_[std::size_t(line)];
    double bestDistance = std::abs(p.x() - x(line, 0));
    // Tries each caret place instead of stopping at the first one past the point, so x need not
    // grow with the column. On a tie the lower index stays.
    for (int k = 1; k <= lengths_[std::size_t(line)]; ++k) {
        const double distance = std::abs(p.x() - x(line, k));
        if (distance < bestDistance) {
            bestDistance = distance;
            best = starts_[std::size_t(line)] + k;
        }
    }
    return best;
}

int DecoTextLayout::verticalMove(int index, int direction) const {
    const int line = lineOf(index) + direction;
    if (line < 0)
        return 0;
    if (line >= lineCount())
        return int(text_.size());
    const QRectF caret = caretRect(index);
    // Aims at the middle of the target line, so rounding cannot land on a neighbour.
    return indexAt(QPointF(caret.x(), inset_.y() + lineH_ * (line + 0.5)));
}

QPainterPath DecoTextLayout::glyphPath() const {
    const QPainterPath path = TextGlyphOutlines::textGlyphPath(draft_, QPointF(0, 0), m_);
    // Qt applies the last call first: points are scaled, then moved, which leaves the inset
    // unscaled. With scale 2 and inset 8, x = 10 goes to 28.
    QTransform t;
    t.translate(inset_.x(), inset_.y());
    t.scale(d_, d_);
    return t.map(path);
}

} // namespace pictavo
