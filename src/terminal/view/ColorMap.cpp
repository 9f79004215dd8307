/*
 * Converts terminal colours to QColor and remembers the results. A palette colour goes through
 * paletteSlot() to a slot that map() fills on first use, from the override if there is one, else
 * from the source. A filled slot outlives a change of palette until clearPalette() or reset()
 * empties it, whereas the native colours are read anew on each call.
 */
#include "terminal/view/ColorMap.h"

#include "terminal/view/ViewColor.h"

namespace pictavo::term {

ColorMap::ColorMap()
    : nativeForeground_(ViewColor::fromTerminal(Color::defaultForeground())),
      nativeBackground_(ViewColor::fromTerminal(Color::defaultBackground())) {}

void ColorMap::setPaletteSource(PaletteSource source) {
    std::lock_guard guard(lock_);
    paletteSource_ = std::move(source);
}

void ColorMap::setPaletteOverride(std::optional<std::vector<Color>> palette) {
    std::lock_guard guard(lock_);
    paletteOverride_ = std::move(palette);
}

int ColorMap::paletteSlot(int index, bool isBold, bool useBrightColors) {
    // With bright colours on, bold 1 moves to slot 9, while bold 7 and plain 1 stay where they
    // are.
    if (useBrightColors)
        return (isBold && index >= 0 && index <= 6) ? index + 8 : index;
    return index < 8 ? index : index - 8;
}

QColor ColorMap::map(Attribute::Color color, bool isForeground, bool isBold, bool useBrightColors) {
    std::lock_guard guard(lock_);
    switch (color.kind()) {
    case Attribute::Color::Kind::ansi256: {
        const int slot = paletteSlot(color.code(), isBold, useBrightColors);
        // The cache is keyed by the slot after remapping, so bold 1 and plain 9 share one entry.
        auto &cached = slots_[std::size_t(slot)];
        if (cached)
            return *cached;
        const std::vector<Color> palette =
            paletteOverride_ ? *paletteOverride_
                             : (paletteSource_ ? paletteSource_() : std::vector<Color>{});
        // A palette shorter than the slot (never the terminal's) draws the default foreground.
        const Color entry = std::size_t(slot) < palette.size() ? palette[std::size_t(slot)]
                                                               : Color::defaultForeground();
        // The fallback colour is cached as well, so a slot first used without a palette keeps it
        // until cleared.
        cached = ViewColor::fromTerminal(entry);
        return *cached;
    }
    case Attribute::Color::Kind::trueColor: {
        auto [it, inserted] = trueColors_.try_emplace(color);
        // Only a newly inserted value needs converting; a known one already holds its colour.
        if (inserted)
            it->second = QColor::fromRgb(color.red(), color.green(), color.blue());
        return it->second;
    }
    case Attribute::Color::Kind::defaultColor:
        return isForeground ? nativeForeground_ : nativeBackground_;
    case Attribute::Color::Kind::defaultInvertedColor:
        // Computed on each call, so it follows a new native colour without any cache being
        // emptied.
        return ViewColor::inverse(isForeground ? nativeForeground_ : nativeBackground_);
    }
    return nativeForeground_;
}

void ColorMap::clearPalette(std::optional<int> index) {
    std::lock_guard guard(lock_);
    if (!index) {
        slots_.fill(std::nullopt);
        return;
    }
    // An index outside the slots, such as -1 or 256, changes nothing.
    if (*index >= 0 && *index < int(slots_.size()))
        slots_[std::size_t(*index)].reset();
}

void ColorMap::reset() {
    std::lock_guard guard(lock_);
    // The palette source, the override and the native colours survive; only converted values go.
    slots_.fill(std::nullopt);
    trueColors_.clear();
}

QColor ColorMap::nativeForeground() const {
    std::lock_guard guard(lock_);
    return nativeForeground_;
}

QColor ColorMap::nativeBackground() const {
    std::lock_guard guard(lock_);
    return nativeBackground_;
}

void ColorMap::setNativeForeground(const QColor &color) {
    std::lock_guard guard(lock_);
    nativeForeground_ = color;
}

void ColorMap::setNativeBackground(const QColor &color) {
    std::lock_guard guard(lock_);
    nativeBackground_ = color;
}

bool ColorMap::slotFilled(int index) const {
    std::lock_guard guard(lock_);
    // The range tests come first so that a bad index yields false and is not used to read the
    // array.
    return index >= 0 && index < int(slots_.size()) && slots_[std::size_t(index)].has_value();
}

} // namespace pictavo::term
