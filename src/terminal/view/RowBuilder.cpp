#include "terminal/view/RowBuilder.h"

#include "terminal/support/UnicodeUtil.h"
#include "terminal/view/CellStyleMapper.h"
#include "terminal/view/ColorMap.h"

#include <algorithm>
#include <mutex>

namespace pictavo::term {

namespace {

bool isBoxDrawing(char32_t c) {
    return (c >= 0x2500 && c <= 0x257F) || (c >= 0xE0B0 && c <= 0xE0B7);
}

// Every character of the Block Elements range has a rectangle layout of its own.
bool isBlockElement(char32_t c) {
    return c >= 0x2580 && c <= 0x259F;
}

constexpr char16_t textPresentationSelector = 0xFE0E;

// A cell holding one printable ASCII character (a blank cell reads as a space).
bool isPlainAscii(const RenderCell &cell) {
    return cell.width == 1 && cell.character.size() == 1 && cell.character[0] >= 0x20 &&
           cell.character[0] < 0x7F;
}

// Where a build of the cells from `from` on may start: there, when every cell before it is
// plain ASCII, else the row's first cell.
std::int64_t buildStart(const std::vector<RenderCell> &cells, std::int64_t from) {
    if (from <= 0 || from >= std::int64_t(cells.size()))
        return 0;
    const auto end = cells.begin() + std::ptrdiff_t(from);
    return std::all_of(cells.begin(), end, isPlainAscii) ? from : 0;
}

// One row being assembled: the open segment and the text waiting to become a run.
struct RowAssembly {
    ViewLineInfo info;
    ViewLineSegment segment;
    bool open = false;
    QString pending;
    TextRunStyle pendingStyle;

    void flush() {
        if (pending.isEmpty() || !open)
            return;
        segment.runs.push_back(TextRun{pending, pendingStyle});
        pending.clear();
    }
    void closeSegment() {
        flush();
        if (open && !segment.runs.empty())
            info.segments.push_back(std::move(segment));
        segment = ViewLineSegment{};
        open = false;
    }
    void appendPiece(const QString &text, const TextRunStyle &style) {
        flush();
        segment.runs.push_back(TextRun{text, style});
    }
    // A cell of several code points as a segment of its own, so that its marks stay in its
    // slot; the next cell opens a new segment.
    void appendCluster(std::int64_t column, std::int64_t columnWidth, const QString &text,
                       const TextRunStyle &style) {
        closeSegment();
        info.segments.push_back(ViewLineSegment{column, columnWidth, {TextRun{text, style}}, true});
    }
};

} // namespace

std::optional<SelectionSnapshot> RowBuilder::selection() const {
    return selectionOverride ? selectionOverride : (liveSelection ? liveSelection() : std::nullopt);
}

std::optional<std::pair<std::int64_t, std::int64_t>>
RowBuilder::selectedColumns(std::int64_t row, std::int64_t cols) {
    const std::optional<SelectionSnapshot> current = selection();
    if (!current)
        return std::nullopt;
    return current->columnsOn(row, cols);
}

bool RowBuilder::isLinked(const RenderCell &cell, std::int64_t row, std::int64_t col,
                          std::int64_t span) const {
    auto hovered = [&] {
        if (!linkHighlight)
            return false;
        for (const LinkRowRange &range : *linkHighlight) {
            if (range.row != row)
                continue;
            return range.start < range.end && range.start < col + span && col < range.end;
        }
        return false;
    };
    switch (linkHighlightMode) {
    case LinkHighlightMode::hover:
        return hovered();
    case LinkHighlightMode::hoverWithModifier:
        return commandActive && hovered();
    case LinkHighlightMode::always:
        return cell.hasPayload;
    case LinkHighlightMode::alwaysWithModifier:
        return cell.hasPayload && commandActive;
    }
    return false;
}

bool RowBuilder::prefersTextPresentation(const std::u32string &character) {
    if (character.size() != 1)
        return UnicodeUtil::prefersTextPresentation(character);
    // Most cells are ASCII: looked up by index, not hashed.
    if (character[0] < asciiTextPresentation_.size()) {
        std::int8_t &known = asciiTextPresentation_[character[0]];
        if (known < 0)
            known = UnicodeUtil::prefersTextPresentation(character) ? 1 : 0;
        return known == 1;
    }
    auto [it, inserted] = textPresentation_.try_emplace(character[0]);
    if (inserted)
        it->second = UnicodeUtil::prefersTextPresentation(character);
    return it->second;
}

ViewLineInfo RowBuilder::build(std::int64_t row, const std::vector<RenderCell> &cells,
                               std::optional<BufferLine::Images> images, std::int64_t cols,
                               ColumnSpan span) {
    std::lock_guard guard(colors_.lock());
    const std::int64_t n = std::min<std::int64_t>(std::int64_t(cells.size()), cols);
    const std::int64_t end = std::min(n, span.to);
    RowAssembly out;
    out.info.images = std::move(images);
    if (n < 1)
        return std::move(out.info);
    const auto selected = selectedColumns(row, n);
    const QColor nativeBackground = colors_.nativeBackground();

    struct Flags {
        Attribute attribute;
        bool link, selected, wide;
        bool operator==(const Flags &) const = default;
    };
    std::optional<Flags> previous;
    std::optional<KittyPlaceholderCell> previousPlaceholder;
    std::optional<Attribute> previousPlaceholderAttribute;

    // The style of the last attribute met: neighbouring cells mostly share one.
    std::optional<std::pair<Attribute, bool>> styled;
    TextRunStyle attributeStyle;
    // What the pending style was made from (the cell's flags and whether it takes the wide
    // face): a cell like the one before takes the same style, not a copy of its own.
    std::optional<std::pair<Flags, bool>> pendingFrom;
    for (std::int64_t c = buildStart(cells, std::min(span.from, n)); c < end;) {
        const RenderCell &cell = cells[std::size_t(c)];
        const std::int64_t s = std::max<std::int64_t>(cell.width, 1);
        const bool link = isLinked(cell, row, c, s);
        if (!styled || styled->first != cell.attribute || styled->second != link) {
            attributeStyle = styles_.style(cell.attribute, link);
            styled.emplace(cell.attribute, link);
        }
        if (!out.open || out.segment.columnWidth != s) {
            out.closeSegment();
            out.segment.column = c;
            out.segment.columnWidth = s;
            out.open = true;
        }
        const bool isSelected = selected && selected->first < c + s && c < selected->second;
        const char32_t code = char32_t(cell.code);
        const bool wide = s <= 1 && hasWideFont && code >= 0x2460 && code <= 0x24FF;
        const Flags flags{cell.attribute, link, isSelected, wide};
        if (!previous || *previous != flags) {
            out.flush();
            previous = flags;
        }
        const bool wideFace = hasWideFont && (wide || cell.width == 2);
        if (!pendingFrom || pendingFrom->first != flags || pendingFrom->second != wideFace) {
            TextRunStyle style = attributeStyle;
            if (isSelected) {
                QColor background = selectedTextBackground;
                if (nativeBackground.alphaF() < 1)
                    background.setAlphaF(nativeBackground.alphaF());
                style.selectionBackground = background;
                style.foreground = selectedTextForeground;
                if (style.underlineColor)
                    style.underlineColor = selectedTextForeground;
                if (style.strikethroughColor)
                    style.strikethroughColor = selectedTextForeground;
            }
            if (wideFace)
                style.face = RunFace::wide;
            out.pendingStyle = std::move(style);
            pendingFrom.emplace(flags, wideFace);
        }
        // Unchanged until the next cell: flushing and appending leave the pending style be.
        const TextRunStyle &style = out.pendingStyle;

        const bool box = customBlockGlyphs && isBoxDrawing(code);
        const bool block = customBlockGlyphs && isBlockElement(code);
        if (box || block) {
            const QColor foreground =
                style.foreground.isValid() ? style.foreground : colors_.nativeForeground();
            (box ? out.info.boxItems : out.info.blockItems)
                .push_back(CustomGlyphItem{c, s, code, foreground});
            out.appendPiece(QStringLiteral(" "), style);
            previousPlaceholder.reset();
            previousPlaceholderAttribute.reset();
            c += s;
            continue;
        }
        if (auto placeholder = KittyPlaceholderDecoder::decode(cell.character, cell.attribute, row,
                                                               c, previousPlaceholder,
                                                               previousPlaceholderAttribute)) {
            out.info.placeholders.push_back(*placeholder);
            out.appendPiece(QStringLiteral(" "), style);
            previousPlaceholder = std::move(placeholder);
            previousPlaceholderAttribute = cell.attribute;
        } else {
            const bool selector = prefersTextPresentation(cell.character);
            if (cell.character.size() == 1 && !selector && cell.character[0] < 0x10000 &&
                !QChar::isSurrogate(cell.character[0])) {
                // One code unit: appended as it is, without a string of its own per cell.
                out.pending += QChar(char16_t(cell.character[0]));
            } else {
                QString text =
                    QString::fromUcs4(cell.character.data(), qsizetype(cell.character.size()));
                if (selector)
                    text += QChar(textPresentationSelector);
                // Marks and selectors may be glyphs of their own, which must not take slots.
                if (cell.character.size() > 1 || selector)
                    out.appendCluster(c, s, text, style);
                else
                    out.pending += text;
            }
            previousPlaceholder.reset();
            previousPlaceholderAttribute.reset();
        }
        c += s;
    }
    out.closeSegment();
    return std::move(out.info);
}

} // namespace pictavo::term
