#include "document/text/TextLineSetting.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <algorithm>

Q_GUI_EXPORT int qt_defaultDpiY();

namespace pictavo::TextLineSetting {

namespace {

// Qt's font engines round pixel sizes to whole pixels, which would make a 37.5 pt text 38
// pixels tall. Lines are therefore set at 32 times the size, where that rounding is negligible,
// and every length is scaled back.
constexpr double layoutScale = 32;

QFont layoutFont(QFont font, double kern) {
    font.setPointSizeF(font.pointSizeF() * layoutScale);
    if (kern != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, kern * layoutScale);
    return font;
}

// Qt's default distance between tab stops, in device-independent pixels. The engine applies it
// in layout units, where it would shrink by the layout scale and tabs would all but vanish.
constexpr double tabStopDistance = 80;

QTextOption scaledOption() {
    QTextOption option;
    option.setTabStopDistance(tabStopDistance * layoutScale);
    return option;
}

QTextOption singleLineOption() {
    QTextOption option = scaledOption();
    option.setWrapMode(QTextOption::NoWrap);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    return option;
}

void appendRuns(SetLine &out, const QList<QGlyphRun> &runs, double obliqueness,
                const std::optional<Color> &color) {
    for (const QGlyphRun &run : runs) {
        SetGlyphRun r;
        r.font = run.rawFont();
        r.font.setPixelSize(r.font.pixelSize() / layoutScale);
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        const QList<QPointF> advances = r.font.advancesForGlyphIndexes(glyphs);
        r.glyphs.assign(glyphs.begin(), glyphs.end());
        for (const QPointF &p : positions)
            r.positions.push_back(p / layoutScale);
        for (const QPointF &a : advances)
            r.advances.push_back(a.x());
        r.obliqueness = obliqueness;
        r.color = color;
        out.runs.push_back(std::move(r));
    }
}

} // namespace

double pixelSize(const QFont &font) {
    const int dpi = qt_defaultDpiY() > 0 ? qt_defaultDpiY() : 96;
    if (font.pointSizeF() > 0)
        return font.pointSizeF() * dpi / 72.0;
    return font.pixelSize();
}

double ascender(const QFont &font) {
    return QFontMetricsF(layoutFont(font, 0)).ascent() / layoutScale;
}

double descender(const QFont &font) {
    return -QFontMetricsF(layoutFont(font, 0)).descent() / layoutScale;
}

double leading(const QFont &font) {
    return QFontMetricsF(layoutFont(font, 0)).leading() / layoutScale;
}

SetLine setLine(const StyledLine &line, const TextAttrs &base) {
    SetLine out;
    QTextLayout layout(line.text, layoutFont(base.font, base.kern));
    layout.setTextOption(singleLineOption());
    QList<QTextLayout::FormatRange> formats;
    for (const StyledRange &r : line.ranges) {
        QTextLayout::FormatRange f;
        f.start = r.start;
        f.length = r.length;
        f.format.setFont(layoutFont(r.attrs.font, r.attrs.kern),
                         QTextCharFormat::FontPropertiesAll);
        formats.append(f);
    }
    layout.setFormats(formats);
    // The engine ends a line at a line separator (U+2028) even without wrapping; the pieces are
    // set one after the other on the same baseline, so that no text after it is lost.
    layout.beginLayout();
    while (layout.createLine().isValid()) {
    }
    layout.endLayout();
    if (layout.lineCount() == 0)
        return out;
    double x = 0;
    for (int i = 0; i < layout.lineCount(); ++i) {
        QTextLine textLine = layout.lineAt(i);
        textLine.setPosition(QPointF(x, 0));
        x += textLine.naturalTextWidth();
    }
    out.width = x / layoutScale;
    // Glyphs are collected range by range so that each run knows the style of its text.
    int at = 0;
    auto gap = [&](int until) {
        if (until > at)
            appendRuns(out, layout.glyphRuns(at, until - at), base.obliqueness, std::nullopt);
    };
    for (const StyledRange &r : line.ranges) {
        const int start = std::clamp(r.start, 0, int(line.text.size()));
        const int end = std::clamp(r.start + r.length, start, int(line.text.size()));
        gap(start);
        if (end > start)
            appendRuns(out, layout.glyphRuns(start, end - start), r.attrs.obliqueness, r.color);
        at = std::max(at, end);
    }
    gap(int(line.text.size()));
    return out;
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

std::vector<int> wrapStarts(const QString &paragraph, const TextAttrs &attrs, double maxWidth) {
    std::vector<int> starts{0};
    const int length = int(paragraph.size());
    if (length == 0)
        return starts;
    QTextLayout layout(paragraph, layoutFont(attrs.font, attrs.kern));
    QTextOption option = scaledOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    std::vector<int> cuts;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::clamp(maxWidth, 0.0, 1e6) * layoutScale);
        cuts.push_back(line.textStart() + line.textLength());
    }
    layout.endLayout();
    // Every line takes at least one whole grapheme cluster, and no cut splits one (the
    // engine's suggestion is a floor, not a licence to cut a surrogate pair or an emoji
    // sequence).
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, paragraph);
    auto nextBoundary = [&](int from) {
        finder.setPosition(from);
        const int n = finder.toNextBoundary();
        return n <= from ? length : n;
    };
    auto onBoundary = [&](int at) {
        finder.setPosition(at);
        return at == 0 || at == length || finder.isAtBoundary();
    };
    int at = 0;
    std::size_t ci = 0;
    while (at < length) {
        while (ci < cuts.size() && cuts[ci] <= at)
            ++ci;
        int cut = ci < cuts.size() ? cuts[ci++] : length;
        while (!onBoundary(cut))
            cut = nextBoundary(cut);
        cut = std::min(cut, length);
        if (cut < length)
            starts.push_back(cut);
        at = cut;
    }
    return starts;
}

} // namespace pictavo::TextLineSetting
