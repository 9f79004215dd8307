#include "document/text/TextLineSetting.h"

#include "document/text/GlyphFace.h"
#include "document/text/ParagraphLayoutCache.h"
#include "document/text/ScratchVector.h"
#include "document/text/TextShaping.h"

#include <QFontMetricsF>
#include <QHash>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <mutex>

Q_GUI_EXPORT int qt_defaultDpiY();

namespace pictavo::TextLineSetting {

namespace {

// Qt's font engines round pixel sizes and vertical metrics to whole pixels, which would make a
// 37.5 pt text 38 pixels tall. Vertical metrics are therefore read at 32 times the size, where
// that rounding is negligible, and scaled back.
constexpr double metricsScale = 32;

// Qt's default distance between tab stops, in device-independent pixels: a tab advances to the
// next multiple of it from the start of the line.
constexpr double tabStopDistance = 80;

constexpr char16_t lineSeparator = 0x2028;
constexpr char16_t paragraphSeparator = 0x2029;

struct VerticalMetrics {
    double ascent = 0, descent = 0, leading = 0;
};

std::mutex metricsMutex;
QHash<QString, VerticalMetrics> metricsCache;
constexpr qsizetype maxMetricsEntries = 1024;

std::atomic<quint64> metricsGeneration{1};

VerticalMetrics verticalMetrics(const QFont &font) {
    // The same font is measured many times in a row: each thread remembers its last one.
    thread_local struct {
        quint64 generation = 0;
        QFont font;
        VerticalMetrics metrics;
    } last;
    const quint64 now = metricsGeneration.load();
    if (last.generation == now && last.font == font)
        return last.metrics;
    const QString key = font.key();
    {
        std::lock_guard lock(metricsMutex);
        const auto it = metricsCache.constFind(key);
        if (it != metricsCache.constEnd()) {
            last = {now, font, *it};
            return *it;
        }
    }
    QFont scaled = font;
    scaled.setPointSizeF(font.pointSizeF() * metricsScale);
    const QFontMetricsF fm(scaled);
    const VerticalMetrics m{fm.ascent() / metricsScale, fm.descent() / metricsScale,
                            fm.leading() / metricsScale};
    {
        std::lock_guard lock(metricsMutex);
        if (metricsCache.size() >= maxMetricsEntries)
            metricsCache.clear();
        metricsCache.insert(key, m);
    }
    last = {now, font, m};
    return m;
}

bool isSeparator(QChar c) {
    return c == lineSeparator || c == paragraphSeparator;
}

// std::floor without the call into the maths library: the pen's loop over a line's glyphs
// calls this for tabs, and a call there makes the compiler keep the pen in memory for every
// glyph. Doubles of 2^52 and more (and infinities and NaN) are their own floor.
double floorOf(double v) {
    if (!(std::fabs(v) < 0x1p52))
        return v;
    const double t = double(static_cast<std::int64_t>(v));
    return t > v ? t - 1 : t;
}

double tabAdvance(double xInLine) {
    return (floorOf(xInLine / tabStopDistance) + 1) * tabStopDistance - xInLine;
}

struct SpanStyle {
    TextAttrs attrs;
    std::optional<Color> color;
    double size = 0; // pixelSize(attrs.font), asked for once per span rather than per line
};

// The spans of a styled line: its ranges with their own attributes, the text between them with
// the base attributes.
std::vector<SpanStyle> spansOf(const StyledLine &line, const TextAttrs &base,
                               std::vector<TextShaping::Span> &spans) {
    std::vector<SpanStyle> styles;
    const int length = int(line.text.size());
    int at = 0;
    auto add = [&](int start, int end, const TextAttrs &attrs, const std::optional<Color> &color) {
        if (end <= start)
            return;
        spans.push_back({start, end, attrs.font, attrs.kern == 0});
        styles.push_back({attrs, color, pixelSize(attrs.font)});
    };
    for (const StyledRange &r : line.ranges) {
        const int start = std::clamp(r.start, at, length);
        const int end = std::clamp(r.start + r.length, start, length);
        add(at, start, base, std::nullopt);
        add(start, end, r.attrs, r.color);
        at = std::max(at, end);
    }
    add(at, length, base, std::nullopt);
    return styles;
}

// Advance of each UTF-16 unit of a line set with one style (a cluster's advance on its first
// unit, letter spacing included); tabs are left at 0, as their width depends on where they
// fall.
void unitAdvances(const TextShaping::ShapedLine &shaped, int length, double size, double kern,
                  std::vector<double> &out) {
    out.assign(std::size_t(length), 0);
    for (const TextShaping::Item &item : shaped.items) {
        const double scale = size / item.face->unitsPerEm();
        for (std::size_t j = 0; j < item.glyphs.size(); ++j) {
            const TextShaping::Glyph &g = item.glyphs[j];
            const std::size_t at = std::size_t(item.cluster(g));
            out[at] += g.advance * scale;
            const bool last =
                j + 1 == item.glyphs.size() || item.glyphs[j + 1].cluster != g.cluster;
            if (last)
                out[at] += kern;
        }
    }
}

// Sets a line from its shaped text: every item in visual order, each glyph at the pen (tabs and
// line separators move the pen but print nothing). `styles` are the line's spans' styles.
// `onItem(item, style)` opens each item, `onGlyph(glyph, position, advance)` receives its glyphs
// and `onCluster(offset, x)` the pen where each cluster starts; returns the width.
template <typename OnItem, typename OnGlyph, typename OnCluster>
double placeShaped(QStringView text, const std::vector<SpanStyle> &styles,
                   const TextShaping::ShapedLine &shaped, OnItem onItem, OnGlyph onGlyph,
                   OnCluster onCluster) {
    double x = 0;
    double pieceStart = 0; // a line separator starts a new piece, and tabs count from there
    for (const TextShaping::Item &item : shaped.items) {
        const SpanStyle &style = styles[std::size_t(item.span)];
        onItem(item, style);
        const double scale = style.size / item.face->unitsPerEm();
        const double kern = style.attrs.kern;
        // The pen is a local of the glyph loop, which calls nothing when it only measures: kept
        // across the calls above, it would live in memory and every glyph would wait on it.
        double pen = x;
        double from = pieceStart;
        for (std::size_t j = 0; j < item.glyphs.size(); ++j) {
            const TextShaping::Glyph &g = item.glyphs[j];
            if (j == 0 || item.glyphs[j - 1].cluster != g.cluster)
                onCluster(item.cluster(g), pen);
            const QChar c = text.at(item.cluster(g));
            if (c == QLatin1Char('\t')) {
                pen += tabAdvance(pen - from);
                continue;
            }
            if (isSeparator(c)) {
                from = pen;
                continue;
            }
            const double advance = g.advance * scale;
            onGlyph(g.id, QPointF(pen + g.dx * scale, -g.dy * scale), advance);
            const bool last =
                j + 1 == item.glyphs.size() || item.glyphs[j + 1].cluster != g.cluster;
            pen += advance + (last ? kern : 0);
        }
        x = pen;
        pieceStart = from;
    }
    return x;
}

// The width of a shaped line. Not inlined: in a small function of its own the pen stays in a
// register, where in a large caller it was kept in memory and every glyph waited on it.
[[gnu::noinline]] double measureShaped(QStringView text, const std::vector<SpanStyle> &styles,
                                       const TextShaping::ShapedLine &shaped) {
    return placeShaped(
        text, styles, shaped, [](const TextShaping::Item &, const SpanStyle &) {},
        [](quint32, QPointF, double) {}, [](int, double) {});
}

// Sets a line, shaping its text (or finding it shaped); see placeShaped.
template <typename OnItem, typename OnGlyph, typename OnCluster>
double place(const StyledLine &line, const TextAttrs &base, OnItem onItem, OnGlyph onGlyph,
             OnCluster onCluster) {
    std::vector<TextShaping::Span> spans;
    const std::vector<SpanStyle> styles = spansOf(line, base, spans);
    const auto shaped = TextShaping::shapeLine(line.text, spans);
    return placeShaped(line.text, styles, *shaped, onItem, onGlyph, onCluster);
}

} // namespace

double pixelSize(const QFont &font) {
    const int screenDpi = qt_defaultDpiY();
    const int dpi = screenDpi > 0 ? screenDpi : 96;
    if (font.pointSizeF() > 0)
        return font.pointSizeF() * dpi / 72.0;
    return font.pixelSize();
}

double ascender(const QFont &font) {
    return verticalMetrics(font).ascent;
}

double descender(const QFont &font) {
    return -verticalMetrics(font).descent;
}

double leading(const QFont &font) {
    return verticalMetrics(font).leading;
}

SetLine setLine(const StyledLine &line, const TextAttrs &base) {
    SetLine out;
    SetGlyphRun *run = nullptr;
    out.width = place(
        line, base,
        [&](const TextShaping::Item &item, const SpanStyle &style) {
            SetGlyphRun &r = out.runs.emplace_back();
            r.face = item.face;
            r.size = style.size;
            r.obliqueness = style.attrs.obliqueness;
            r.color = style.color;
            r.glyphs.reserve(item.glyphs.size());
            r.positions.reserve(item.glyphs.size());
            r.advances.reserve(item.glyphs.size());
            run = &r;
        },
        [&](quint32 glyph, QPointF at, double advance) {
            run->glyphs.push_back(glyph);
            run->positions.push_back(at);
            run->advances.push_back(advance);
        },
        [](int, double) {});
    out.runs.erase(std::remove_if(out.runs.begin(), out.runs.end(),
                                  [](const SetGlyphRun &r) { return r.glyphs.empty(); }),
                   out.runs.end());
    return out;
}

double lineWidth(const StyledLine &line, const TextAttrs &base) {
    std::vector<TextShaping::Span> spans;
    const std::vector<SpanStyle> styles = spansOf(line, base, spans);
    return measureShaped(line.text, styles, *TextShaping::shapeLine(line.text, spans));
}

std::vector<double> caretOffsets(const StyledLine &line, const TextAttrs &base) {
    const std::size_t length = std::size_t(line.text.size());
    std::vector<double> out(length + 1, -1);
    out[length] = place(
        line, base, [](const TextShaping::Item &, const SpanStyle &) {},
        [](quint32, QPointF, double) {},
        [&](int cluster, double x) {
            if (out[std::size_t(cluster)] < 0)
                out[std::size_t(cluster)] = x;
        });
    if (length > 0 && out[0] < 0)
        out[0] = 0;
    // Units inside a cluster (the low half of a pair, a combining mark) share its pen.
    for (std::size_t i = 1; i < length; ++i)
        if (out[i] < 0)
            out[i] = out[i - 1];
    return out;
}

double lineWidth(const QString &text, const TextAttrs &attrs) {
    return lineWidth(StyledLine{text, {}}, attrs);
}

SetLine setLine(const QString &text, const TextAttrs &attrs) {
    return setLine(StyledLine{text, {}}, attrs);
}

std::vector<QString> graphemes(const QString &text) {
    std::vector<QString> out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int start = 0;
    while (start < text.size()) {
        finder.setPosition(start);
        int next = finder.toNextBoundary();
        if (next <= start)
            next = int(text.size());
        out.push_back(text.mid(start, next - start));
        start = next;
    }
    return out;
}

WrappedParagraph wrap(const QString &paragraph, const TextAttrs &attrs, double maxWidth,
                      bool withLines) {
    WrappedParagraph out;
    std::vector<int> &starts = out.starts;
    // About one line per dozen units or more where text wraps at all: the usual wrap does not
    // grow the array.
    starts.reserve(std::min<std::size_t>(std::size_t(paragraph.size()) / 12 + 2, 4096));
    starts.push_back(0);
    const int length = int(paragraph.size());
    if (length == 0) {
        if (withLines) {
            out.lines.push_back(paragraph);
            out.widths.push_back(0);
        }
        return out;
    }
    const double width = std::isnan(maxWidth) ? 0 : std::clamp(maxWidth, 0.0, 1e6);
    const auto shaped =
        TextShaping::shapeLine(paragraph, {{0, length, attrs.font, attrs.kern == 0}});
    struct Advances;
    ScratchVector<double, Advances> advanceHeld;
    const std::vector<double> &advance = *advanceHeld;
    const double size = pixelSize(attrs.font);
    unitAdvances(*shaped, length, size, attrs.kern, *advanceHeld);
    auto widthOf = [&](int from, int to, double startX) {
        double w = startX;
        for (int i = from; i < to; ++i)
            w += paragraph.at(i) == QLatin1Char('\t') ? tabAdvance(w)
                 : isSeparator(paragraph.at(i))       ? 0
                                                      : advance[std::size_t(i)];
        return w - startX;
    };
    // A word wider than a line is cut between grapheme clusters that are also glyph clusters
    // (a ligature is not cut either); found only when a word needs it.
    std::optional<QTextBoundaryFinder> clusters;
    std::vector<bool> glyphStart;
    auto nextCluster = [&](int from) {
        if (!clusters) {
            clusters.emplace(QTextBoundaryFinder::Grapheme, paragraph);
            glyphStart.assign(std::size_t(length) + 1, false);
            glyphStart[std::size_t(length)] = true;
            for (const TextShaping::Item &item : shaped->items)
                for (const TextShaping::Glyph &g : item.glyphs)
                    glyphStart[std::size_t(item.cluster(g))] = true;
        }
        int n = from;
        do {
            clusters->setPosition(n);
            const int next = int(clusters->toNextBoundary());
            n = next <= n ? length : next;
        } while (!glyphStart[std::size_t(n)]);
        return n;
    };
    double x = 0; // width of the current line so far, its trailing spaces included
    int lineStart = 0;
    auto startLine = [&](int at) {
        starts.push_back(at);
        lineStart = at;
        x = 0;
    };
    int segment = 0;
    for (const int end : shaped->breakOpportunities()) {
        // Trailing white space may hang past the width; the rest must fit.
        int ink = end;
        while (ink > segment && paragraph.at(ink - 1).isSpace() &&
               !isSeparator(paragraph.at(ink - 1)))
            --ink;
        double word = widthOf(segment, ink, x);
        if (lineStart < segment && x + word > width) {
            startLine(segment);
            word = widthOf(segment, ink, 0);
        }
        // Each line of a cut word takes as many clusters as fit, and at least one.
        int from = segment;
        while (lineStart == from && word > width && from < ink) {
            int cut = nextCluster(from);
            double used = widthOf(from, cut, 0);
            while (cut < ink) {
                const int next = nextCluster(cut);
                const double w = widthOf(cut, next, used);
                if (used + w > width)
                    break;
                used += w;
                cut = next;
            }
            if (cut >= ink) {
                word = used;
                break;
            }
            from = cut;
            startLine(cut);
            word = widthOf(from, ink, 0);
        }
        x += word + widthOf(ink, end, x + word);
        if (isSeparator(paragraph.at(end - 1)) && end < length)
            startLine(end);
        segment = end;
    }
    const std::vector<std::shared_ptr<const TextShaping::ShapedLine>> shared =
        TextShaping::shareLines(*shaped, {0, length, attrs.font, attrs.kern == 0}, starts);
    if (!withLines)
        return out;
    // A line that took its glyphs from the paragraph is measured from them (and keeps the text
    // it was stored under); any other is set on its own, as lineWidth would.
    const std::vector<SpanStyle> styles{{attrs, std::nullopt, size}};
    out.lines.reserve(starts.size());
    out.widths.reserve(starts.size());
    for (std::size_t k = 0; k < starts.size(); ++k) {
        const int end = k + 1 < starts.size() ? starts[k + 1] : length;
        const TextShaping::ShapedLine *lineShaped = k < shared.size() ? shared[k].get() : nullptr;
        if (starts.size() == 1)
            out.lines.push_back(paragraph);
        else if (lineShaped)
            out.lines.push_back(lineShaped->text);
        else
            out.lines.push_back(paragraph.mid(starts[k], end - starts[k]));
        out.widths.push_back(lineShaped ? measureShaped(out.lines.back(), styles, *lineShaped)
                                        : lineWidth(out.lines.back(), attrs));
    }
    return out;
}

void clearCaches() {
    ParagraphLayoutCache::clear();
    TextShaping::clearCache();
    GlyphFace::clearCache();
    ++metricsGeneration;
    std::lock_guard lock(metricsMutex);
    metricsCache.clear();
}

} // namespace pictavo::TextLineSetting
