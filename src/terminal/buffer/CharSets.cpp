/*
 * Builds the replacement tables for the 94-character sets and looks them up by designator byte.
 * The first lookup runs initAll once through a function-local static, and later calls read that
 * same map. A found table is returned as a pointer into the map, so nothing is copied and callers
 * can keep the pointer while the map lives. Bytes that a set leaves unchanged have no entry in its
 * table.
 */
#include "terminal/buffer/CharSets.h"

#include <initializer_list>
#include <utility>

namespace pictavo::term {

namespace {

using Entry = std::pair<std::uint8_t, const char *>;

// If a byte is listed twice, emplace keeps the first text and ignores the later one. The key order
// in the list does not matter, because the map sorts it.
CharSets::Table table(std::initializer_list<Entry> entries) {
    CharSets::Table t;
    for (const auto &[byte, text] : entries)
        t.emplace(byte, text);
    return t;
}

// VT100 DEC Special Graphics (line drawing), 0x60-0x7E.
CharSets::Table decSpecialGraphics() {
    // Lower-case letters turn into lines and corners: 'l' (0x6C), 'q' (0x71) and 'k' (0x6B) give
    // "┌", "─" and "┐", the top edge of a box.
    return table({{0x60, "◆"}, {0x61, "▒"}, {0x62, "␉"}, {0x63, "␌"}, {0x64, "␍"}, {0x65, "␊"},
                  {0x66, "°"}, {0x67, "±"}, {0x68, "␤"}, {0x69, "␋"}, {0x6A, "┘"}, {0x6B, "┐"},
                  {0x6C, "┌"}, {0x6D, "└"}, {0x6E, "┼"}, {0x6F, "⎺"}, {0x70, "⎻"}, {0x71, "─"},
                  {0x72, "⎼"}, {0x73, "⎽"}, {0x74, "├"}, {0x75, "┤"}, {0x76, "┴"}, {0x77, "┬"},
                  {0x78, "│"}, {0x79, "≤"}, {0x7A, "≥"}, {0x7B, "π"}, {0x7C, "≠"}, {0x7D, "£"},
                  {0x7E, "·"}});
}

} // namespace

// Several designators share a set by copying a table that is already filled. Such a copy must stay
// below its source: operator[] creates a missing entry, so copying too early would silently store
// an empty table.
std::map<std::uint8_t, CharSets::Table> CharSets::initAll() {
    std::map<std::uint8_t, Table> all;
    all['0'] = decSpecialGraphics();
    all['2'] = all['0'];
    all['A'] = table({{0x23, "£"}});
    // The empty table makes 'B' a known designator: find returns a table with no replacements for
    // it, not null.
    all['B'] = Table{};
    all['4'] = table({{0x23, "£"},
                      {0x40, "¾"},
                      {0x5B, "ĳ"},
                      {0x5C, "½"},
                      {0x5D, "|"},
                      {0x7B, "¨"},
                      {0x7C, "f"},
                      {0x7D, "¼"},
                      {0x7E, "´"}});
    all['5'] = table({{0x5B, "Ä"},
                      {0x5C, "Ö"},
                      {0x5D, "Å"},
                      {0x5E, "Ü"},
                      {0x60, "é"},
                      {0x7B, "ä"},
                      {0x7C, "ö"},
                      {0x7D, "å"},
                      {0x7E, "ü"}});
    all['C'] = all['5'];
    all['R'] = table({{0x23, "£"},
                      {0x40, "à"},
                      {0x5B, "°"},
                      {0x5C, "ç"},
                      {0x5D, "§"},
                      {0x7B, "é"},
                      {0x7C, "ù"},
                      {0x7D, "è"},
                      {0x7E, "¨"}});
    all['Q'] = table({{0x40, "à"},
                      {0x5B, "â"},
                      {0x5C, "ç"},
                      {0x5D, "ê"},
                      {0x5E, "î"},
                      {0x60, "ô"},
                      {0x7B, "é"},
                      {0x7C, "ù"},
                      {0x7D, "è"},
                      {0x7E, "û"}});
    all['K'] = table({{0x40, "§"},
                      {0x5B, "Ä"},
                      {0x5C, "Ö"},
                      {0x5D, "Ü"},
                      {0x7B, "ä"},
                      {0x7C, "ö"},
                      {0x7D, "ü"},
                      {0x7E, "ß"}});
    all['Y'] = table({{0x23, "£"},
                      {0x40, "§"},
                      {0x5B, "°"},
                      {0x5C, "ç"},
                      {0x5D, "é"},
                      {0x60, "ù"},
                      {0x7B, "à"},
                      {0x7C, "ò"},
                      {0x7D, "è"},
                      {0x7E, "ì"}});
    all['6'] = table({{0x40, "Ä"},
                      {0x5B, "Æ"},
                      {0x5C, "Ø"},
                      {0x5D, "Å"},
                      {0x5E, "Ü"},
                      {0x60, "ä"},
                      {0x7B, "æ"},
                      {0x7C, "ø"},
                      {0x7D, "å"},
                      {0x7E, "ü"}});
    all['E'] = all['6'];
    all['Z'] = table({{0x23, "£"},
                      {0x40, "§"},
                      {0x5B, "¡"},
                      {0x5C, "Ñ"},
                      {0x5D, "¿"},
                      {0x7B, "°"},
                      {0x7C, "ñ"},
                      {0x7D, "ç"}});
    // Matches the table of '5' except for the extra entry at 0x40, so it cannot simply be a copy
    // of it.
    all['7'] = table({{0x40, "É"},
                      {0x5B, "Ä"},
                      {0x5C, "Ö"},
                      {0x5D, "Å"},
                      {0x5E, "Ü"},
                      {0x60, "é"},
                      {0x7B, "ä"},
                      {0x7C, "ö"},
                      {0x7D, "å"},
                      {0x7E, "ü"}});
    all['H'] = all['7'];
    // The only table that replaces 0x5F, the underscore.
    all['='] = table({{0x23, "ù"},
                      {0x40, "à"},
                      {0x5B, "é"},
                      {0x5C, "ç"},
                      {0x5D, "ê"},
                      {0x5E, "î"},
                      {0x5F, "è"},
                      {0x60, "ô"},
                      {0x7B, "ä"},
                      {0x7C, "ö"},
                      {0x7D, "ü"},
                      {0x7E, "û"}});
    return all;
}

const std::map<std::uint8_t, CharSets::Table> &CharSets::all() {
    // Initialisation of a local static is thread-safe, and the map is const afterwards, so
    // concurrent readers need no lock.
    static const std::map<std::uint8_t, Table> tables = initAll();
    return tables;
}

const CharSets::Table *CharSets::find(std::uint8_t designator) {
    const auto &a = all();
    const auto it = a.find(designator);
    // Looks up without inserting, which operator[] would do. 'B' gives a pointer to an empty
    // table, while 'X' has no entry and gives null.
    return it == a.end() ? nullptr : &it->second;
}

} // namespace pictavo::term
