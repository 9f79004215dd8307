#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// Readers of the few OpenType table fields the font catalogue needs. Every read is bounds
// checked: a short or malformed table gives absent.
namespace pictavo::FontTables {

struct Os2 {
    int weightClass = 400; // usWeightClass
    int widthClass = 5;    // usWidthClass, 5 = normal
    int familyClass = 0;   // high byte of sFamilyClass
    std::uint16_t fsSelection = 0;

    bool italic() const { return (fsSelection & 0x0201) != 0; } // ITALIC or OBLIQUE bit
};

std::optional<Os2> readOs2(const QByteArray &table);

// The first name record with `nameId` whose Windows language id is one of `languages`, tried in
// that order; with an empty list any Unicode or Windows record (US English first).
std::optional<QString> readName(const QByteArray &table, int nameId,
                                const std::vector<int> &languages = {});

} // namespace pictavo::FontTables
