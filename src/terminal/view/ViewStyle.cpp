/*
 * Keeps the view's colour map and cell styles in step with the terminal's palette and default
 * colours. Each change runs in the same order: the colour map is updated, the styles derived from
 * it are reset, and then the redraw callback runs if there is one.
 */
#include "terminal/view/ViewStyle.h"

#include "terminal/core/Terminal.h"
#include "terminal/core/TerminalState.h"
#include "terminal/host/HostLock.h"
#include "terminal/view/ViewColor.h"

namespace pictavo::term {

ViewStyle::ViewStyle(Terminal &terminal, HostLock &lock, std::function<void()> requestFullRedraw)
    : terminal_(terminal), lock_(lock), requestFullRedraw_(std::move(requestFullRedraw)) {
    // Palette slots are read on first use, under the host lock the parser writes them under.
    colors_.setPaletteSource(
        [this] { return lock_.withLock([&] { return terminal_.palette().ansiColors; }); });
}

void ViewStyle::installColors(const std::vector<Color> &colors) {
    if (colors.size() == 16) {
        // Both steps share one hold of the lock, so no other holder sees the new base colours
        // beside the old palette.
        lock_.withLock([&] {
            terminal_.palette().installedColors = colors;
            terminal_.rebuildAnsiPalette(false);
        });
    }
    colors_.clearPalette();
    styles_.reset();
    if (requestFullRedraw_)
        requestFullRedraw_();
}

void ViewStyle::colorChanged(std::optional<std::int64_t> index) {
    // A report without an index is passed on as none, not as slot 0.
    colors_.clearPalette(index ? std::optional<int>(int(*index)) : std::nullopt);
    styles_.reset();
    if (requestFullRedraw_)
        requestFullRedraw_();
}

void ViewStyle::setForegroundColor(const Color &color) {
    colors_.setNativeForeground(ViewColor::fromTerminal(color));
    styles_.reset();
    if (requestFullRedraw_)
        requestFullRedraw_();
}

void ViewStyle::setBackgroundColor(const Color &color) {
    colors_.setNativeBackground(ViewColor::fromTerminal(color));
    styles_.reset();
    if (requestFullRedraw_)
        requestFullRedraw_();
}

} // namespace pictavo::term
