/*
 * Builds the replies to the text-area and cell-size reports from cell metrics multiplied by the
 * backing scale, height before width.
 */
#include "terminal/view/WindowReports.h"

#include <cmath>

namespace pictavo::term {

std::optional<std::string> WindowReports::answer(const WindowManipulationCommand &command,
                                                 const UICacheSnapshot &ui, std::int64_t cols,
                                                 std::int64_t rows, const std::string &csi) {
    // Written as a negated test so that NaN metrics are refused along with zero and negative ones.
    if (!(ui.cellWidth > 0 && ui.cellHeight > 0))
        return std::nullopt;
    const double w = ui.cellWidth * ui.backingScale;
    const double h = ui.cellHeight * ui.backingScale;
    switch (command.kind) {
    case WindowManipulationCommand::Kind::reportTextAreaPixelDimension:
        // The whole product is rounded, not the cell: a width of 8.4 pixels over 80 columns
        // reports 672, while the cell report below truncates to 8.
        return csi + "4;" + std::to_string(std::llround(h * double(rows))) + ";" +
               std::to_string(std::llround(w * double(cols))) + "t";
    case WindowManipulationCommand::Kind::reportCellSizeInPixels:
        return csi + "6;" + std::to_string(std::int64_t(std::trunc(h))) + ";" +
               std::to_string(std::int64_t(std::trunc(w))) + "t";
    default:
        return std::nullopt;
    }
}

} // namespace pictavo::term
