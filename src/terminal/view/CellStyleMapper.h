#pragma once

#include "terminal/buffer/Attribute.h"
#include "terminal/view/TextRunStyle.h"

#include <unordered_map>

namespace pictavo::term {

class ColorMap;

// Maps a cell attribute to the style its text is drawn with, cached per attribute and link flag.
// Shares the colour map's lock: the caches are read by both drawing paths.
class CellStyleMapper {
public:
    explicit CellStyleMapper(ColorMap &colors) : colors_(colors) {}

    // `useBrightColors` on: bold text in palette colours 0-6 takes the bright entries; off:
    // entries 8-15 are drawn with entries 0-7 in the bold face.
    void setUseBrightColors(bool on);
    bool useBrightColors() const { return useBrightColors_; }

    // The cached style; inside a link the text is underlined dashed in its foreground colour.
    TextRunStyle style(const Attribute &attribute, bool withLink);
    // Uncached, with given colours (the caret's): exchanged for inverse video; no dimming, no
    // bright-colour face and no link underline.
    TextRunStyle styleWithColors(const Attribute &attribute, const QColor &foreground,
                                 const QColor &background);

    // Empties both caches (palette, default colour or font changes).
    void reset();

private:
    TextRunStyle build(const Attribute &attribute, bool withLink);

    ColorMap &colors_;
    bool useBrightColors_ = true;
    std::unordered_map<Attribute, TextRunStyle> plain_;
    std::unordered_map<Attribute, TextRunStyle> linked_;
};

} // namespace pictavo::term
