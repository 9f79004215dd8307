#pragma once

// Values drawn from a fuzz input, front to back; past its end every value is its smallest.
// Times and texts favour the values that break writers: non-finite and huge times, line
// breaks, blank lines, arrows, digits and colons, characters XML forbids and lone surrogates.
#include <QString>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace pictavo::fuzz {

class FuzzBytes {
public:
    FuzzBytes(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::uint16_t word() { return std::uint16_t(byte() | (byte() << 8)); }
    bool flag() { return byte() & 1; }

    double time() {
        const std::uint8_t kind = byte();
        switch (kind % 12) {
        case 0:
            return std::numeric_limits<double>::quiet_NaN();
        case 1:
            return std::numeric_limits<double>::infinity();
        case 2:
            return -1;
        case 3:
            return 0;
        case 4:
            return 1e300;
        case 5:
            return 9.0e14 + word();
        case 6:
            return -double(word());
        default:
            return word() / 64.0;
        }
    }

    QString text(int most = 48) {
        static const char16_t pieces[] = {u'\n',  u'\r',  u' ',   u'\t',  u'-',   u'>',
                                          u'0',   u'7',   u':',   u',',   u'a',   u'<',
                                          u'&',   u'"',   u'\'',  0x2060, 0x00A0, 0x2028,
                                          0x3000, 0xD800, 0xDC00, 0x0001, 0xFFFE};
        const int length = byte() % (most + 1);
        QString out;
        for (int i = 0; i < length; ++i) {
            const std::uint8_t pick = byte();
            if (pick < 2 * std::size(pieces))
                out += QChar(pieces[pick % std::size(pieces)]);
            else if (pick < 240)
                out += QChar(char16_t(u'a' + pick % 26));
            else
                out += QChar(char16_t(word()));
        }
        return out;
    }

private:
    const std::uint8_t *data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

} // namespace pictavo::fuzz
