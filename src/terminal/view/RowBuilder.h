#pragma once

#include "terminal/core/RenderSnapshot.h"
#include "terminal/view/SelectionSnapshot.h"
#include "terminal/view/ViewLineInfo.h"

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <unordered_map>

namespace pictavo::term {

class CellStyleMapper;
class ColorMap;

// When hyperlinks are underlined: under the pointer, under the pointer while the modifier is
// held, always, or always while the modifier is held.
enum class LinkHighlightMode : std::uint8_t {
    hover,
    hoverWithModifier,
    always,
    alwaysWithModifier
};

// The columns of one row of the link under the pointer.
struct LinkRowRange {
    std::int64_t row = 0;
    std::int64_t start = 0;
    std::int64_t end = 0; // exclusive
};

// Columns of a row to build, `to` exclusive.
struct ColumnSpan {
    std::int64_t from = 0;
    std::int64_t to = std::numeric_limits<std::int64_t>::max();
};

// Turns a row of resolved cells into styled runs grouped by cell width, plus the cells drawn as
// custom glyphs and the image-placeholder cells. Called by both drawing paths; holds the colour
// map's lock for the whole row.
class RowBuilder {
public:
    using SelectionSource = std::function<std::optional<SelectionSnapshot>()>;

    RowBuilder(ColorMap &colors, CellStyleMapper &styles) : colors_(colors), styles_(styles) {}

    // The drawing settings the view forwards.
    bool customBlockGlyphs = true;
    bool hasWideFont = false;
    LinkHighlightMode linkHighlightMode = LinkHighlightMode::hoverWithModifier;
    std::optional<std::vector<LinkRowRange>> linkHighlight;
    bool commandActive = false;
    QColor selectedTextBackground = QColor::fromRgbF(0.0f, 166.0f / 255, 178.0f / 255);
    QColor selectedTextForeground = Qt::black;
    // The live selection; `selectionOverride`, when present, is drawn instead (a frozen frame).
    SelectionSource liveSelection;
    std::optional<SelectionSnapshot> selectionOverride;

    // `row` numbers lines of the active buffer like selection positions and link ranges.
    // Only the cells of `span` are built when every cell before it is one printable ASCII
    // character: each of those sets one glyph in one slot, so the runs from `span.from` on put
    // their glyphs in the columns the whole row's runs would. Otherwise the row is built from
    // its first cell. Its runs may end at `span.to`.
    ViewLineInfo build(std::int64_t row, const std::vector<RenderCell> &cells,
                       std::optional<BufferLine::Images> images, std::int64_t cols,
                       ColumnSpan span = {});

    std::optional<std::pair<std::int64_t, std::int64_t>> selectedColumns(std::int64_t row,
                                                                         std::int64_t cols);
    // The selection rows are drawn with: the override, else the live one.
    std::optional<SelectionSnapshot> selection() const;

private:
    bool isLinked(const RenderCell &cell, std::int64_t row, std::int64_t col,
                  std::int64_t span) const;
    bool prefersTextPresentation(const std::u32string &character);

    ColorMap &colors_;
    CellStyleMapper &styles_;
    std::unordered_map<char32_t, bool> textPresentation_;
    std::array<std::int8_t, 128> asciiTextPresentation_ = makeUnknown(); // -1 not looked up yet

    static std::array<std::int8_t, 128> makeUnknown() {
        std::array<std::int8_t, 128> unknown;
        unknown.fill(-1);
        return unknown;
    }
};

} // namespace pictavo::term
