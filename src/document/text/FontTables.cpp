/*
 * Decodes big-endian fields from raw font table bytes the caller has already extracted. The two
 * readers fetch fixed-offset fields through one bounds-checked helper, so truncated bytes end as
 * an empty optional. Strings are decoded by a second helper that checks nothing itself and relies
 * on its caller's range test.
 */
#include "document/text/FontTables.h"

#include <QtEndian>

namespace pictavo::FontTables {

namespace {
std::optional<std::uint16_t> u16(const QByteArray &t, qsizetype at) {
    if (at < 0 || at + 2 > t.size())
        return std::nullopt;
    return qFromBigEndian<quint16>(t.constData() + at);
}

// Precondition: the range lies within `t`. An odd last byte is dropped, so a length of 5 gives two
// code units.
QString utf16be(const QByteArray &t, qsizetype at, qsizetype length) {
    QString s;
    s.reserve(length / 2);
    for (qsizetype i = 0; i + 1 < length; i += 2)
        s.append(QChar(qFromBigEndian<quint16>(t.constData() + at + i)));
    return s;
}
} // namespace

std::optional<Os2> readOs2(const QByteArray &table) {
    const auto weight = u16(table, 4), width = u16(table, 6), cls = u16(table, 30),
               selection = u16(table, 62);
    // The field at 62 is the furthest, so a table under 64 bytes gives nothing.
    if (!weight || !width || !cls || !selection)
        return std::nullopt;
    Os2 o;
    o.weightClass = *weight;
    o.widthClass = *width;
    o.familyClass = (*cls >> 8) & 0xFF;
    o.fsSelection = *selection;
    return o;
}

std::optional<QString> readName(const QByteArray &table, int nameId,
                                const std::vector<int> &languages) {
    const auto count = u16(table, 2), storage = u16(table, 4);
    if (!count || !storage)
        return std::nullopt;
    struct Record {
        int platform, language;
        QString text;
    };
    std::vector<Record> found;
    for (int i = 0; i < *count; ++i) {
        const qsizetype at = 6 + 12 * i;
        const auto platform = u16(table, at), encoding = u16(table, at + 2),
                   language = u16(table, at + 4), id = u16(table, at + 6),
                   length = u16(table, at + 8), offset = u16(table, at + 10);
        // `platform` is the record's first field and `offset` its last: when both fit, so do those
        // between. A truncated record abandons the whole look-up, even after matches.
        if (!platform || !offset)
            return std::nullopt;
        if (*id != nameId)
            continue;
        const qsizetype start = qsizetype(*storage) + *offset;
        // A string outside the table costs only its own record.
        if (start + *length > table.size())
            continue;
        // Unicode platform, or Windows Unicode BMP / full repertoire: UTF-16BE.
        const bool unicode =
            *platform == 0 || (*platform == 3 && (*encoding == 1 || *encoding == 10));
        if (!unicode)
            continue;
        found.push_back({*platform, *language, utf16be(table, start, *length)});
    }
    auto nonEmpty = [](const Record &r) { return !r.text.isEmpty(); };
    if (!languages.empty()) {
        for (int lang : languages)
            for (const Record &r : found)
                if (r.platform == 3 && r.language == lang && nonEmpty(r))
                    return r.text;
        // An explicit language list has no fallback to other records.
        return std::nullopt;
    }
    for (const Record &r : found)
        if (r.platform == 3 && r.language == 0x0409 && nonEmpty(r))
            return r.text;
    for (const Record &r : found)
        if (nonEmpty(r))
            return r.text;
    return std::nullopt;
}

} // namespace pictavo::FontTables
