/*
 * Measures an annotation's text into a TextMetrics: lines, widths, line height, padding and block
 * size. computeTextMetrics resolves the font, splits the text at newlines and then takes one of
 * three branches: vertical columns, plain text wrapped through the paragraph cache, or rich text
 * built from style runs. In the rich branch runFonts must come before styledLines, which looks up
 * each run's font by the run's index. The only state kept here is a per-thread memory of the last
 * font key.
 */
#include "document/text/TextLayout.h"

#include "document/Annotation.h"
#include "document/text/AnnotationFont.h"
#include "document/text/ParagraphLayoutCache.h"
#include "document/text/ResolvedFont.h"
#include "document/text/TextLineSetting.h"

#include <algorithm>
#include <cmath>

namespace pictavo::TextLayout {

using TextLineSetting::ascender;
using TextLineSetting::descender;
using TextLineSetting::pixelSize;

TextAttrs textAttrs(const QFont &font, double kern, double obliqueness) {
    return TextAttrs{font, kern, obliqueness};
}

// descender() is negative, so the subtraction adds the two extents. With a 20 px font, ascender
// 19, descender -5 and a multiplier of 1.2, the natural height is min(26.8, 24) = 24 and the
// result ceil(28.8) = 29.
double lineHeight(const QFont &font, double lineSpacingMul) {
    const double natural = std::ceil(
        std::min(lineHeightCapFactor * pixelSize(font), ascender(font) - descender(font)));
    const double h = std::ceil(lineSpacingMul * natural);
    // An infinite or NaN product falls back to the minimum, so block sizes computed from the
    // height stay usable.
    return std::isfinite(h) ? std::max(minimumLineHeight, h) : minimumLineHeight;
}

std::vector<QString> paragraphs(const QString &text) {
    // A text of one paragraph (the usual case) is shared, not copied.
    std::vector<QString> out;
    qsizetype from = 0;
    for (qsizetype at; (at = text.indexOf(QLatin1Char('\n'), from)) >= 0; from = at + 1)
        out.push_back(text.mid(from, at - from));
    // The rest after the last newline is added even when empty: "a\n" gives "a" and "". `from` is
    // still 0 only if no newline was found.
    out.push_back(from == 0 ? text : text.mid(from));
    return out;
}

std::vector<QString> wrapParagraph(const QString &paragraph, const QFont &font, double maxWidth,
                                   double kern) {
    if (paragraph.isEmpty())
        return {QString()};
    const std::vector<int> starts =
        TextLineSetting::wrap(paragraph, textAttrs(font, kern), maxWidth).starts;
    std::vector<QString> lines;
    lines.reserve(starts.size());
    for (std::size_t i = 0; i < starts.size(); ++i) {
        // Each line runs up to the start of the next, so the pieces joined give the paragraph
        // back: starts 0 and 6 cut "Hello world" into "Hello " and "world".
        const int end = i + 1 < starts.size() ? starts[i + 1] : int(paragraph.size());
        lines.push_back(paragraph.mid(starts[i], end - starts[i]));
    }
    return lines;
}

// The result is parallel to `runs`: fonts[k] belongs to runs[k]. Sizes below 1 are raised to 1.
std::vector<QFont> runFonts(const Annotation &a, const std::vector<TextStyleRun> &runs) {
    std::vector<QFont> fonts;
    fonts.reserve(runs.size());
    for (const TextStyleRun &r : runs)
        fonts.push_back(AnnotationFont::make(a.fontFamily, r.weight.value_or(a.fontWeight),
                                             r.italic.value_or(a.isItalic),
                                             std::max(1.0, r.fontSize.value_or(a.fontSize))));
    return fonts;
}

// Run lengths count UTF-16 units of the whole text, newlines included, so each run is shifted by
// the paragraph's offset and clipped to it. For "ab\ncd" with runs of 4 and 1, the second
// paragraph has offset 3 and gets the ranges 0..1 and 1..2.
std::vector<StyledLine> styledLines(const Annotation &a, const std::vector<QString> &paras,
                                    const std::vector<TextStyleRun> &runs,
                                    const std::vector<QFont> &fonts) {
    std::vector<StyledLine> out;
    std::int64_t offset = 0; // UTF-16 offset of the paragraph in the whole text
    for (const QString &para : paras) {
        StyledLine line{para, {}};
        std::int64_t runStart = 0;
        for (std::size_t k = 0; k < runs.size(); ++k) {
            const TextStyleRun &r = runs[k];
            const std::int64_t start = std::max<std::int64_t>(0, runStart - offset);
            const std::int64_t end =
                std::min<std::int64_t>(para.size(), runStart + r.length - offset);
            // Advanced before the skip below, since a run outside this paragraph still moves the
            // start of the runs after it.
            runStart += r.length;
            if (start >= end)
                continue;
            const bool italic = r.italic.value_or(a.isItalic);
            StyledRange range;
            range.start = int(start);
            range.length = int(end - start);
            range.attrs.font = fonts[k];
            range.attrs.kern = pixelSize(fonts[k]) * a.letterSpacing;
            // The slant is synthesised only when the font has no italic of its own; otherwise the
            // glyphs would lean twice.
            range.attrs.obliqueness = italic && !AnnotationFont::hasItalicTrait(fonts[k])
                                          ? syntheticItalicObliqueness
                                          : 0;
            // Fewer than three components leave the range without a colour; exactly three mean
            // opaque.
            if (r.color && r.color->size() >= 3) {
                const auto &c = *r.color;
                range.color = Color::rgba(c[0], c[1], c[2], c.size() == 3 ? 1.0 : c[3]);
            }
            line.ranges.push_back(std::move(range));
        }
        // The extra unit is the newline, which belongs to no paragraph but is counted by the runs.
        offset += para.size() + 1;
        out.push_back(std::move(line));
    }
    return out;
}

namespace {

// Here lineWidths holds column lengths: one lineH per grapheme, so three graphemes at 24 give 72.
// An empty column counts as one cell. The block is as tall as its longest column, and its width
// grows with the number of columns.
void verticalMetrics(TextMetrics &m, const Annotation &a, const std::vector<QString> &paras) {
    m.lines = paras;
    m.lineH = lineHeight(m.font, a.lineSpacingMul);
    double longest = 0;
    for (const QString &column : paras) {
        const double n = std::max<double>(1, TextLineSetting::graphemes(column).size());
        m.lineWidths.push_back(m.lineH * n);
        longest = std::max(longest, m.lineH * n);
    }
    m.blockH = std::max(m.lineH, longest);
    m.blockW = std::ceil(verticalColumnFactor * pixelSize(m.font)) * double(paras.size());
}

// The key of a font, built once for a run of layouts with the same font: QFont::key() writes
// out every attribute of the font, which is a noticeable part of laying out a short text.
// Fonts that compare equal have the same key.
const QString &fontKeyOf(const QFont &font) {
    // `taken` keeps a default-constructed font from matching before a key was stored. The returned
    // reference changes with the thread's next call for another font, so a caller that keeps the
    // key must copy it.
    thread_local struct {
        bool taken = false;
        QFont font;
        QString key;
    } last;
    if (!last.taken || !(last.font == font))
        last = {true, font, font.key()};
    return last.key;
}

// Rounded up to whole units and at least 1, so empty text still has a block with some width.
double blockWidthOf(const std::vector<double> &widths) {
    if (widths.empty())
        return 1;
    return std::max(1.0, std::ceil(*std::max_element(widths.begin(), widths.end())));
}

} // namespace

TextMetrics computeTextMetrics(const Annotation &a, std::optional<double> fontSize,
                               const std::optional<QString> &textOverride) {
    const double size = fontSize.value_or(a.fontSize);
    const QString text = textOverride.value_or(a.text);
    TextMetrics m;
    m.font = resolvedFont(a, size);
    // A negative padding means automatic, in proportion to the size: at size 20 that is 8 across
    // and 4.4 down.
    m.padX = a.textBoxPadX >= 0 ? a.textBoxPadX : autoPadXFactor * size;
    m.padY = a.textBoxPadY >= 0 ? a.textBoxPadY : autoPadYFactor * size;
    const std::vector<QString> paras = paragraphs(text);
    if (a.vertical) {
        verticalMetrics(m, a, paras);
        return m;
    }
    // Letter spacing is a fraction of the pixel size, so it scales with the text.
    const double kern = a.letterSpacing * pixelSize(m.font);
    m.kern = kern;
    const std::vector<TextStyleRun> runs = a.normalizedTextRuns();
    if (runs.empty()) {
        // Paragraphs laid out before (the ones a keystroke did not touch) are reused.
        const bool wraps = a.textWrapWidth > 1;
        const QString fontKey = fontKeyOf(m.font);
        for (const QString &p : paras) {
            const auto laid =
                ParagraphLayoutCache::lines(p, m.font, fontKey, wraps ? a.textWrapWidth : 0, kern);
            m.lines.insert(m.lines.end(), laid->lines.begin(), laid->lines.end());
            m.lineWidths.insert(m.lineWidths.end(), laid->widths.begin(), laid->widths.end());
        }
        m.lineH = lineHeight(m.font, a.lineSpacingMul);
        // Wrapped text takes the full wrap width even if its lines are shorter; unwrapped text
        // shrinks to its widest line.
        m.blockW = wraps ? a.textWrapWidth : blockWidthOf(m.lineWidths);
        m.blockH = std::max(m.lineH, m.lineH * double(m.lines.size()));
        return m;
    }
    // Rich text: paragraphs are not wrapped.
    m.lines = paras;
    const std::vector<QFont> fonts = runFonts(a, runs);
    m.ascent = ascender(m.font);
    m.lineH = lineHeight(m.font, a.lineSpacingMul);
    double tallest = ascender(m.font) - descender(m.font);
    // One ascent and one line height serve all lines, so the tallest run anywhere in the text sets
    // the spacing throughout.
    for (const QFont &f : fonts) {
        m.ascent = std::max(m.ascent, ascender(f));
        m.lineH = std::max(m.lineH, lineHeight(f, a.lineSpacingMul));
        tallest = std::max(tallest, ascender(f) - descender(f));
    }
    m.textH = std::ceil(tallest);
    std::vector<StyledLine> styled = styledLines(a, paras, runs, fonts);
    for (const StyledLine &line : styled)
        m.lineWidths.push_back(TextLineSetting::lineWidth(line, textAttrs(m.font)));
    // Moved only after the widths are measured, as `styled` must not be read afterwards.
    m.attrLines = std::move(styled);
    m.blockW = blockWidthOf(m.lineWidths);
    m.blockH = std::max(m.lineH, m.lineH * double(m.lines.size()));
    return m;
}

} // namespace pictavo::TextLayout
