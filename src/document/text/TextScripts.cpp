/*
 * Finds scripts two ways that agree on ASCII text: one pass that answers for the whole string, or
 * a lookup per character followed by a second pass that fills neutral units from their neighbours.
 */
#include "document/text/TextScripts.h"

namespace pictavo::TextScripts {

std::optional<hb_script_t> ofAscii(const QString &text) {
    const char16_t *units = reinterpret_cast<const char16_t *>(text.utf16());
    char16_t any = 0;
    bool letter = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        any |= units[i];
        // Setting bit 0x20 folds case: 'Q' (0x51) becomes 0x71 and gives 16, while '@' gives -1,
        // which wraps to 0xFFFF and fails.
        letter |= char16_t((units[i] | 0x20) - 'a') < 26;
    }
    if (any >= 0x80)
        return std::nullopt;
    return letter ? HB_SCRIPT_LATIN : HB_SCRIPT_COMMON;
}

void perUnit(const QString &text, std::vector<hb_script_t> &held) {
    hb_unicode_funcs_t *ufuncs = hb_unicode_funcs_get_default();
    auto neutral = [](hb_script_t s) {
        return s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN;
    };
    held.assign(std::size_t(text.size()), HB_SCRIPT_COMMON);
    // Written through a plain pointer: the held array lives in thread-local storage, whose
    // address would otherwise be looked up again for every unit.
    hb_script_t *out = held.data();
    hb_script_t first = HB_SCRIPT_COMMON;
    for (int i = 0; i < text.size();) {
        const int at = i;
        char32_t c = text.at(i++).unicode();
        if (QChar::isHighSurrogate(c) && i < text.size() && text.at(i).isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), text.at(i++).unicode());
        const hb_script_t s = c >= 0x80            ? hb_unicode_script(ufuncs, c)
                              : QChar::isLetter(c) ? HB_SCRIPT_LATIN
                                                   : HB_SCRIPT_COMMON;
        out[std::size_t(at)] = s;
        // Both halves of a surrogate pair get the script, keeping the array parallel to the UTF-16
        // units.
        if (i - at > 1)
            out[std::size_t(at) + 1] = s;
        if (neutral(first) && !neutral(s))
            first = s;
    }
    // Starting from the first real script covers leading neutrals: "1aб2" becomes Latin, Latin,
    // Cyrillic, Cyrillic. With no real script, every unit ends up common.
    hb_script_t current = first;
    for (hb_script_t &s : held) {
        if (neutral(s))
            s = current;
        else
            current = s;
    }
}

} // namespace pictavo::TextScripts
