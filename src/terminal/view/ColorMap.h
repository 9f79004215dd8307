#pragma once

#include "terminal/buffer/Attribute.h"
#include "terminal/buffer/Color.h"

#include <QColor>
#include <array>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace pictavo::term {

// Maps cell colours to drawing colours: palette entries converted once per slot, direct colours
// once per value, and the view's native foreground and background for the default colours. The
// caches are shared by the main-thread and render-thread drawing, so every access holds `lock()`
// (recursive: the attribute mapping calls in while holding it).
class ColorMap {
public:
    using PaletteSource = std::function<std::vector<Color>()>;

    ColorMap();

    // Where palette entries come from (the terminal's palette, read when a slot is first used).
    void setPaletteSource(PaletteSource source);
    // When present, used instead of the palette source (the frame capture freezes a palette).
    void setPaletteOverride(std::optional<std::vector<Color>> palette);

    QColor map(Attribute::Color color, bool isForeground, bool isBold, bool useBrightColors);
    // The slot a palette colour is drawn from.
    static int paletteSlot(int index, bool isBold, bool useBrightColors);

    // Empties every palette slot, or only `index`.
    void clearPalette(std::optional<int> index = std::nullopt);
    // Empties every cache.
    void reset();

    QColor nativeForeground() const;
    QColor nativeBackground() const;
    void setNativeForeground(const QColor &color);
    void setNativeBackground(const QColor &color);

    bool slotFilled(int index) const;

    std::recursive_mutex &lock() const { return lock_; }

private:
    mutable std::recursive_mutex lock_;
    PaletteSource paletteSource_;
    std::optional<std::vector<Color>> paletteOverride_;
    std::array<std::optional<QColor>, 256> slots_;
    std::unordered_map<Attribute::Color, QColor> trueColors_;
    QColor nativeForeground_;
    QColor nativeBackground_;
};

} // namespace pictavo::term
