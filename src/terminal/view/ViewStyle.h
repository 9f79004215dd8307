#pragma once

#include "terminal/buffer/Color.h"
#include "terminal/view/CellStyleMapper.h"
#include "terminal/view/ColorMap.h"
#include "terminal/view/RowBuilder.h"

#include <functional>
#include <optional>
#include <vector>

namespace pictavo::term {

class HostLock;
class Terminal;

// The view's drawing state around one terminal: its colour map, cell styles and row builder,
// kept in step with the palette and default colours the program or the user changes. Every
// change empties the affected caches and asks for a full redraw.
class ViewStyle {
public:
    ViewStyle(Terminal &terminal, HostLock &lock, std::function<void()> requestFullRedraw);

    ColorMap &colors() { return colors_; }
    CellStyleMapper &styles() { return styles_; }
    RowBuilder &rows() { return rows_; }

    // A 16-colour base palette; any other length leaves the terminal's palette alone but still
    // flushes the view's colours.
    void installColors(const std::vector<Color> &colors);

    // The terminal's colour reports (main thread).
    void colorChanged(std::optional<std::int64_t> index);
    void setForegroundColor(const Color &color);
    void setBackgroundColor(const Color &color);

private:
    Terminal &terminal_;
    HostLock &lock_;
    std::function<void()> requestFullRedraw_;
    ColorMap colors_;
    CellStyleMapper styles_{colors_};
    RowBuilder rows_{colors_, styles_};
};

} // namespace pictavo::term
