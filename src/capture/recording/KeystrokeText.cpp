/*
 * Turns a key press into display text with two constant tables: one maps modifier bits to symbols,
 * the other names keys whose character would be unreadable or absent. format() collects the
 * matches and asks xkbcommon for the character of a key not in the table.
 */
#include "capture/recording/KeystrokeText.h"

#include <QStringList>
#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon.h>

namespace pictavo::KeystrokeText {

namespace {

struct KeystrokeModifier {
    std::uint64_t flag;
    const char *symbol;
};
// control, option, shift, command
constexpr KeystrokeModifier kKeystrokeModifiers[] = {
    {0x40000, "⌃"}, {0x80000, "⌥"}, {0x20000, "⇧"}, {0x100000, "⌘"}};

struct KeystrokeName {
    std::uint32_t keysym;
    const char *text;
};
constexpr KeystrokeName kKeystrokeNames[] = {
    {XKB_KEY_Return, "⏎"},       {XKB_KEY_KP_Enter, "⏎"},  {XKB_KEY_Tab, "⇥"},
    {XKB_KEY_ISO_Left_Tab, "⇥"}, {XKB_KEY_space, "Space"}, {XKB_KEY_BackSpace, "⌫"},
    {XKB_KEY_Escape, "esc"},     {XKB_KEY_Delete, "⌦"},    {XKB_KEY_Left, "←"},
    {XKB_KEY_Right, "→"},        {XKB_KEY_Down, "↓"},      {XKB_KEY_Up, "↑"},
};

} // namespace

QString format(std::uint32_t keysym, std::uint64_t flags) {
    QStringList parts;
    // The table's order, not the bits' values, sets the order of the symbols: flags 0x120000 with
    // the keysym of s give "⇧ ⌘ S".
    for (const KeystrokeModifier &m : kKeystrokeModifiers)
        if (flags & m.flag)
            parts << QString::fromUtf8(m.symbol);
    QString key;
    for (const KeystrokeName &n : kKeystrokeNames)
        if (n.keysym == keysym)
            key = QString::fromUtf8(n.text);
    // Space must come from the table: its code point 0x20 would pass the test below and show as a
    // blank.
    if (key.isEmpty() && keysym) {
        const std::uint32_t cp = xkb_keysym_to_utf32(keysym);
        // Control characters and keys without a character (F1, Home) add nothing.
        if (cp >= 0x20 && cp != 0x7F)
            key = QString::fromUcs4(reinterpret_cast<const char32_t *>(&cp), 1).toUpper();
    }
    if (!key.isEmpty())
        parts << key;
    return parts.join(QLatin1Char(' '));
}

} // namespace pictavo::KeystrokeText
