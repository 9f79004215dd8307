/*
 * Resolves a cell attribute into the face, colours and line decorations of a text run. On a cache
 * miss style() calls build(), which gets its colours from the shared ColorMap and leaves underline
 * and strikethrough to addLines(); styleWithColors() takes its two colours from the caller and
 * stores nothing. The caches hold finished colours, so a change in the colour map reaches an
 * already cached style only after reset().
 */
#include "terminal/view/CellStyleMapper.h"

#include "terminal/view/ColorMap.h"
#include "terminal/view/ViewColor.h"

#include <mutex>

namespace pictavo::term {

namespace {

using ColorKind = Attribute::Color::Kind;

bool isDefault(Attribute::Color c) {
    return c.kind() == ColorKind::defaultColor || c.kind() == ColorKind::defaultInvertedColor;
}

RunFace faceOf(bool bold, bool italic) {
    if (bold)
        return italic ? RunFace::boldItalic : RunFace::bold;
    return italic ? RunFace::italic : RunFace::normal;
}

struct UnderlineEncoding {
    int mask;
    int style;
};

UnderlineEncoding encode(UnderlineStyle style) {
    switch (style) {
    // A cell flagged as underlined whose style is none still gets a single line.
    case UnderlineStyle::none:
    case UnderlineStyle::single:
        return {1, 1};
    case UnderlineStyle::double_:
        return {9, 2};
    case UnderlineStyle::curly:
        return {1, 3};
    case UnderlineStyle::dotted:
        return {0x101, 4};
    case UnderlineStyle::dashed:
        return {0x201, 5};
    }
    return {1, 1};
}

// The underline and strikethrough of the style flags, in the given foreground.
void addLines(TextRunStyle &style, const Attribute &attribute, std::optional<QColor> underline) {
    const CharacterStyle flags = attribute.style();
    if (flags.contains(CharacterStyle::underline)) {
        const UnderlineEncoding e = encode(attribute.underlineStyle());
        // The foreground is final by now, so a line without its own colour follows inverse video
        // and any dimming.
        style.underlineColor = underline.value_or(style.foreground);
        style.underlineMask = e.mask;
        style.underlineStyle = e.style;
    }
    if (flags.contains(CharacterStyle::crossedOut)) {
        style.strikethroughColor = style.foreground;
        style.strikethroughStyle = 1;
    }
}

} // namespace

void CellStyleMapper::setUseBrightColors(bool on) {
    std::lock_guard guard(colors_.lock());
    if (useBrightColors_ == on)
        return;
    useBrightColors_ = on;
    plain_.clear();
    linked_.clear();
}

void CellStyleMapper::reset() {
    std::lock_guard guard(colors_.lock());
    plain_.clear();
    linked_.clear();
}

TextRunStyle CellStyleMapper::style(const Attribute &attribute, bool withLink) {
    // Held until the result is copied out, because a clear on another thread would destroy the
    // entry; build() locks it again through the colour map.
    std::lock_guard guard(colors_.lock());
    auto &cache = withLink ? linked_ : plain_;
    if (const auto hit = cache.find(attribute); hit != cache.end())
        return hit->second;
    return cache.emplace(attribute, build(attribute, withLink)).first->second;
}

TextRunStyle CellStyleMapper::build(const Attribute &attribute, bool withLink) {
    const CharacterStyle flags = attribute.style();
    const bool bold = flags.contains(CharacterStyle::bold);
    const bool italic = flags.contains(CharacterStyle::italic);
    Attribute::Color fg = attribute.fg();
    Attribute::Color bg = attribute.bg();
    if (flags.contains(CharacterStyle::inverse)) {
        // Each default colour is drawn as the inverse of its own role's colour, not exchanged.
        const Attribute::Color newBg =
            isDefault(fg) ? Attribute::Color::defaultInvertedColor() : fg;
        // The old foreground is already saved in newBg. Default text on palette colour 1 becomes
        // colour 1 text on the inverse of the native background.
        fg = isDefault(bg) ? Attribute::Color::defaultInvertedColor() : bg;
        bg = newBg;
    }
    TextRunStyle style;
    const bool brightFace = !useBrightColors_ && fg.kind() == ColorKind::ansi256 && fg.code() >= 8;
    style.face = faceOf(bold || brightFace, italic);
    style.foreground = colors_.map(fg, true, bold, useBrightColors_);
    // These flags keep the palette index as it is: background 12 is drawn from slot 12 whatever
    // the bright colour setting.
    style.background = colors_.map(bg, false, false, true);
    const QColor nativeBackground = colors_.nativeBackground();
    // A translucent view gives its alpha to explicit cell backgrounds too, not only to the default
    // one.
    if (nativeBackground.alphaF() < 1)
        style.background.setAlphaF(nativeBackground.alphaF());
    // Dimming needs both final colours and must precede addLines(), which copies the foreground.
    if (flags.contains(CharacterStyle::dim))
        style.foreground = ViewColor::dimmed(style.foreground, style.background);

    std::optional<QColor> underline;
    if (const auto ul = attribute.underlineColor())
        underline = colors_.map(*ul, true, bold, useBrightColors_);
    addLines(style, attribute, underline);
    // Comes after addLines() so that the link's underline replaces the attribute's own; a
    // strikethrough stays.
    if (withLink) {
        style.underlineMask = 1;
        style.underlineColor = style.foreground;
        style.underlineStyle = rawValue(UnderlineStyle::dashed);
    }
    return style;
}

TextRunStyle CellStyleMapper::styleWithColors(const Attribute &attribute, const QColor &foreground,
                                              const QColor &background) {
    const CharacterStyle flags = attribute.style();
    TextRunStyle style;
    style.face =
        faceOf(flags.contains(CharacterStyle::bold), flags.contains(CharacterStyle::italic));
    const bool inverse = flags.contains(CharacterStyle::inverse);
    // The given colours are swapped directly, without the inverted defaults that build() uses.
    style.foreground = inverse ? background : foreground;
    style.background = inverse ? foreground : background;
    std::optional<QColor> underline;
    if (const auto ul = attribute.underlineColor())
        underline = colors_.map(*ul, true, flags.contains(CharacterStyle::bold), useBrightColors_);
    addLines(style, attribute, underline);
    return style;
}

} // namespace pictavo::term
