// Select Graphic Rendition: the attribute that printed characters receive.
#include "terminal/core/Terminal.h"
#include "terminal/support/Diagnostics.h"

#include <algorithm>

namespace pictavo::term {

namespace {

using AColor = Attribute::Color;

// `consumed` counts the parameters used from the selector on, without the 38, 48 or 58 before it.
// It is set even when `color` is empty, so the caller knows how far to skip.
struct ExtendedColor {
    std::optional<AColor> color;
    std::int64_t consumed = 0;
};

// Out-of-range values are clamped rather than wrapped by the cast: 300 becomes 255, not 44.
std::uint8_t component(std::int64_t v) {
    return std::uint8_t(std::clamp<std::int64_t>(v, 0, 255));
}

// Reads 5;n or 2;r;g;b (or their colon forms, where 2 may carry a colour-space identifier)
// starting at the selector `s`.
ExtendedColor parseExtendedColor(std::span<const std::int64_t> p,
                                 const std::vector<std::uint8_t> &sep, std::size_t s,
                                 bool usesColon) {
    const std::size_t n = p.size();
    if (s >= n)
        return {std::nullopt, 0};
    const std::int64_t selector = p[s];
    // With semicolons nothing marks where the colour ends, so its length follows from the
    // selector: 2 parameters for 5;n and 4 for 2;r;g;b. If too few follow, only the selector is
    // used up and the rest are read as attributes: 38;2;1;3 sets bold and italic.
    if (!usesColon) {
        if (selector == 5)
            return s + 1 < n ? ExtendedColor{AColor::ansi256(component(p[s + 1])), 2}
                             : ExtendedColor{std::nullopt, 1};
        if (selector == 2)
            return s + 3 < n
                       ? ExtendedColor{AColor::trueColor(component(p[s + 1]), component(p[s + 2]),
                                                         component(p[s + 3])),
                                       4}
                       : ExtendedColor{std::nullopt, 1};
        return {std::nullopt, 1};
    }
    // `sep[k]` stands between `p[k]` and `p[k + 1]`, so the run of colons from `s` gives the size
    // of the group. The whole group is consumed, even when it yields no colour.
    std::size_t e = s;
    if (s + 1 < n)
        while (e < sep.size() && sep[e] == ':')
            ++e;
    const std::int64_t f = std::int64_t(e - s + 1);
    if (selector == 5)
        return {f >= 2 ? std::optional(AColor::ansi256(component(p[s + 1]))) : std::nullopt, f};
    if (selector == 2) {
        // Five or more fields mean that a colour space follows the selector and is skipped: in
        // 38:2:0:10:20:30 `f` is 5 and the components are 10, 20 and 30. With four fields they
        // start right after the selector.
        if (f >= 5)
            return {
                AColor::trueColor(component(p[s + 2]), component(p[s + 3]), component(p[s + 4])),
                f};
        if (f == 4)
            return {
                AColor::trueColor(component(p[s + 1]), component(p[s + 2]), component(p[s + 3])),
                f};
        return {std::nullopt, f};
    }
    return {std::nullopt, f};
}

} // namespace

// Applies the parameters from left to right to local copies of the current attribute, and stores
// the result once at the end. Parameters not named in the list leave the rest of the attribute as
// it was.
void Terminal::cmdCharAttributes(std::span<const std::int64_t> pars, ByteSpan collect) {
    if (!collect.empty())
        return;
    // This also guarantees at least one parameter below, where `pars.size() - 1` would otherwise
    // wrap around.
    if (pars.empty() || (pars.size() == 1 && pars[0] == 0)) {
        pen_.curAttr = Attribute::plainDefault;
        return;
    }
    // The numbers alone do not tell 4:3 from 4;3, so the separators are collected from the
    // parameter text.
    const std::vector<std::uint8_t> &txt = parser_._parsTxt;
    const bool colons = std::find(txt.begin(), txt.end(), std::uint8_t(':')) != txt.end();
    std::vector<std::uint8_t> sep;
    if (colons) {
        for (std::uint8_t c : txt)
            if (c == ';' || c == ':')
                sep.push_back(c);
        // There can be no more separators than gaps between parameters. `parseExtendedColor`
        // relies on this: its colon run then cannot lead past the last parameter.
        if (sep.size() > pars.size() - 1)
            sep.resize(pars.size() - 1);
    }

    AColor fg = pen_.curAttr.fg(), bg = pen_.curAttr.bg();
    CharacterStyle style = pen_.curAttr.style();
    UnderlineStyle underline = pen_.curAttr.underlineStyle();
    std::optional<AColor> underlineColor = pen_.curAttr.underlineColor();
    auto add = [&](CharacterStyle s) { style = style | s; };
    auto remove = [&](CharacterStyle s) { style = style.subtracting(s); };
    auto colonAfter = [&](std::size_t i) { return colons && i < sep.size() && sep[i] == ':'; };

    std::size_t i = 0;
    while (i < pars.size()) {
        const std::int64_t v = pars[i];
        // Cases that take further parameters move `next` on, so that those are not read as
        // attributes themselves.
        std::size_t next = i + 1;
        switch (v) {
        case 0:
            style = CharacterStyle::none;
            fg = bg = AColor::defaultColor();
            underline = UnderlineStyle::none;
            underlineColor.reset();
            break;
        case 1:
            add(CharacterStyle::bold);
            break;
        case 2:
            add(CharacterStyle::dim);
            break;
        case 3:
            add(CharacterStyle::italic);
            break;
        case 4:
            // Only a colon makes the next number an underline style: 4:3 is a curly underline,
            // while 4;3 is a single underline and then italic.
            if (colonAfter(i) && i + 1 < pars.size()) {
                static constexpr UnderlineStyle styles[] = {
                    UnderlineStyle::none,  UnderlineStyle::single, UnderlineStyle::double_,
                    UnderlineStyle::curly, UnderlineStyle::dotted, UnderlineStyle::dashed};
                const std::int64_t k = pars[i + 1];
                if (k == 0) {
                    remove(CharacterStyle::underline);
                    underline = UnderlineStyle::none;
                } else {
                    add(CharacterStyle::underline);
                    // The table is indexed only for 1 to 5; other non-zero styles fall back to a
                    // single underline.
                    underline = k >= 1 && k <= 5 ? styles[k] : UnderlineStyle::single;
                }
                next = i + 2;
            } else {
                add(CharacterStyle::underline);
                underline = UnderlineStyle::single;
            }
            break;
        case 5:
            add(CharacterStyle::blink);
            break;
        case 7:
            add(CharacterStyle::inverse);
            break;
        case 8:
            add(CharacterStyle::invisible);
            break;
        case 9:
            add(CharacterStyle::crossedOut);
            break;
        case 21:
            add(CharacterStyle::underline);
            // The style flag and the underline kind are separate values, and every case that
            // changes the underline has to set both.
            underline = UnderlineStyle::double_;
            break;
        case 22:
            // Bold and dim have no separate code to end them, so both go together.
            remove(CharacterStyle::bold | CharacterStyle::dim);
            break;
        case 23:
            remove(CharacterStyle::italic);
            break;
        case 24:
            remove(CharacterStyle::underline);
            underline = UnderlineStyle::none;
            break;
        case 25:
            remove(CharacterStyle::blink);
            break;
        case 27:
            remove(CharacterStyle::inverse);
            break;
        case 28:
            remove(CharacterStyle::invisible);
            break;
        case 29:
            remove(CharacterStyle::crossedOut);
            break;
        case 38:
        case 48:
        case 58: {
            // The separator right after the 38, 48 or 58 decides which form is read.
            const ExtendedColor c = parseExtendedColor(pars, sep, i + 1, colonAfter(i));
            if (c.color) {
                if (v == 38)
                    fg = *c.color;
                else if (v == 48)
                    bg = *c.color;
                else
                    underlineColor = c.color;
            }
            // At least one parameter is skipped after the code, even when none was there; `next`
            // may then lie past the end, which ends the loop. For 38;5;196 at `i` = 0, `consumed`
            // is 2 and `next` is 3.
            next = i + 1 + std::size_t(std::max<std::int64_t>(c.consumed, 1));
            break;
        }
        case 39:
            fg = AColor::defaultColor();
            break;
        case 49:
            bg = AColor::defaultColor();
            break;
        case 59:
            underlineColor.reset();
            break;
        default:
            // 30 to 37 and 40 to 47 map to palette entries 0 to 7, and 90 to 97 and 100 to 107 to
            // the bright entries 8 to 15: 91 - 82 = 9. Other codes are logged and skipped, and the
            // parameters after them still apply.
            if (v >= 30 && v <= 37)
                fg = AColor::ansi256(std::uint8_t(v - 30));
            else if (v >= 40 && v <= 47)
                bg = AColor::ansi256(std::uint8_t(v - 40));
            else if (v >= 90 && v <= 97)
                fg = AColor::ansi256(std::uint8_t(v - 82));
            else if (v >= 100 && v <= 107)
                bg = AColor::ansi256(std::uint8_t(v - 92));
            else
                log("Unknown SGR attribute: " + std::to_string(v) + " " + paramListText(pars));
            break;
        }
        i = next;
    }
    pen_.curAttr = Attribute(fg, bg, style, underline, underlineColor);
}

} // namespace pictavo::term
