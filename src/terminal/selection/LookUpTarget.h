#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pictavo::term {

class SelectionService;
class Terminal;

// What Look Up shows for a point of the terminal view: the selected text when there is a
// selection, else the link under the point, else the word under it; placed at the cell where
// the text starts (`displayRow` counts from the top of the screen and may lie above it). The
// caller holds the terminal host's lock around these reads.
struct LookUpTarget {
    std::string text;
    std::int64_t col = 0;
    std::int64_t displayRow = 0;
    bool operator==(const LookUpTarget &) const = default;
};

// The view's measures: cell size, its bounds height (origin bottom-left), and the normal font's
// descent plus leading, which lifts the baseline above the row's bottom.
struct LookUpGeometry {
    double cellWidth = 0;
    double cellHeight = 0;
    double viewHeight = 0;
    double descentAndLeading = 0;
};

// The word (letters, numbers, "." "_" "-") under a screen cell, followed across soft wraps;
// `left` and `displayRow` name its first character's cell.
struct DisplayWord {
    std::string word;
    std::int64_t left = 0;
    std::int64_t displayRow = 0;
    bool operator==(const DisplayWord &) const = default;
};
std::optional<DisplayWord> wordAtDisplay(Terminal &terminal, std::int64_t col, std::int64_t row,
                                         std::int64_t cols);

// The target under a point of the view (x, y from the bottom-left corner).
std::optional<LookUpTarget> quickLookTarget(Terminal &terminal, SelectionService *selection,
                                            double x, double y, const LookUpGeometry &geometry);

// The text laid out so that each glyph sits centred on its cells: drawn from the target's cell
// moved right by `lead`, each character followed by its kerning.
struct QuickLookLayout {
    struct Sequence {
        std::u32string text; // one composed character sequence
        bool wide = false;
        double kerning = 0; // 0: none
    };
    std::vector<Sequence> sequences;
    double lead = 0;
};
// The advance of a sequence's glyph in the font it is drawn with (the wide font for wide ones
// when the view has one).
using GlyphAdvance = std::function<double(std::u32string_view sequence, bool wide)>;
QuickLookLayout quickLookAttributed(std::string_view text, double cellWidth,
                                    const GlyphAdvance &advance);

// The target with its baseline point (without the lead) as a map: "text", "x", "y", "col" and
// "row" (the unclamped display row); none without a usable cell size or a target.
std::optional<nlohmann::json> quickLookTargetForTest(Terminal &terminal,
                                                     SelectionService *selection, double x,
                                                     double y, const LookUpGeometry &geometry);

} // namespace pictavo::term
