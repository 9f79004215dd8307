#include "foundation/JsonWrite.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <simdjson.h>
#include <string>

namespace pictavo::jsonwrite {

double finite(double value, std::string_view key) {
    if (!std::isfinite(value))
        throw EncodeError(std::string(key));
    return value;
}

namespace {
// Bytes that a string's text does not copy as they are: controls, the quote and the backslash
// (escaped) and the bytes of multi-byte UTF-8 sequences (validated first).
constexpr std::array<bool, 256> kNotPlain = [] {
    std::array<bool, 256> t{};
    for (std::size_t c = 0; c < t.size(); ++c)
        t[c] = c < 0x20 || c == '"' || c == '\\' || c >= 0x80;
    return t;
}();
} // namespace

TextWriter::Key::Key(std::string_view name) {
    TextWriter w(text_);
    w.string(name);
    text_.push_back(':');
    size_ = text_.size();
    text_.resize((size_ + kKeyBlock - 1) / kKeyBlock * kKeyBlock, '\0');
}

void TextWriter::put(std::string_view s) {
    if (s.size() > kPieceBytes) {
        spill();
        out_.append(s);
        return;
    }
    std::memcpy(room(s.size()), s.data(), s.size());
    used_ += s.size();
}

void TextWriter::integer(std::int64_t v) {
    separate();
    char *begin = room(24);
    used_ += static_cast<std::size_t>(std::to_chars(begin, begin + 24, v).ptr - begin);
    completed();
}

namespace {
// The shortest digits that read back as `v` (std::to_chars: Ryu), laid out as dump() lays out
// numbers: plain decimals while the decimal point falls within 15 digits of the first digit and
// at most 4 places after the point ("0.0001"), otherwise "d.ddde+XX" with at least two exponent
// digits, which is std::to_chars's own scientific form. dump()'s formatter (Grisu2) finds the
// same digits for nearly every number; where it does not, its digits are one longer or differ in
// the last place, and both read back to the same double.
char *shortestNumber(char *begin, char *end, double v) {
    char *const stop = std::to_chars(begin, end, v, std::chars_format::scientific).ptr;
    char *const first = begin + (*begin == '-'); // the first digit
    // The exponent has two digits, or three from 1e100 and below 1e-99.
    char *const mark = stop[-4] == 'e' ? stop - 4 : stop - 5;
    int exponent = 0;
    for (const char *p = mark + 2; p < stop; ++p)
        exponent = exponent * 10 + (*p - '0');
    if (mark[1] == '-')
        exponent = -exponent;
    // The decimal point's place counted from the first digit.
    const int point = exponent + 1;
    constexpr int kMinPoint = -4, kMaxPoint = 15;
    if (point <= kMinPoint || point > kMaxPoint)
        return stop;
    const int count = static_cast<int>(mark - first) - (mark - first > 1); // without the point
    if (point > 0 && point < count) {
        // "d.dddd" becomes "dd.ddd" in place: the digits before the point move over it.
        std::memmove(first + 1, first + 2, static_cast<std::size_t>(point - 1));
        first[point] = '.';
        return mark;
    }
    char digits[20];
    digits[0] = *first;
    if (count > 1)
        std::copy(first + 2, mark, digits + 1); // past the point after the first digit
    char *out = first;
    if (point <= 0) {
        *out++ = '0';
        *out++ = '.';
        for (int i = point; i < 0; ++i)
            *out++ = '0';
        out = std::copy(digits, digits + count, out);
    } else {
        // Whole: the caller writes those below 10^15 itself, but the form is complete here.
        out = std::copy(digits, digits + count, out);
        for (int i = count; i < point; ++i)
            *out++ = '0';
        *out++ = '.';
        *out++ = '0';
    }
    return out;
}
} // namespace

void TextWriter::number(double v, std::string_view key) {
    if (!std::isfinite(v)) [[unlikely]]
        finite(v, key); // throws
    separate();
    constexpr std::size_t kRoom = 64;
    char *const begin = room(kRoom);
    char *end;
    const double magnitude = std::fabs(v);
    // Converted only below 10^15, where the integer holds it exactly if it is whole.
    const auto whole = magnitude < 1e15 ? static_cast<std::int64_t>(magnitude) : -1;
    if (static_cast<double>(whole) == magnitude) {
        // A whole number below 10^15 is exactly its integer digits (no shorter digits lie within
        // its rounding interval), written with ".0" behind them, "-0.0" for minus zero: integer
        // formatting gives the same bytes for a fraction of the cost.
        char *p = begin;
        if (std::signbit(v))
            *p++ = '-';
        p = std::to_chars(p, begin + kRoom, whole).ptr;
        *p++ = '.';
        *p++ = '0';
        end = p;
    } else {
        end = shortestNumber(begin, begin + kRoom, v);
    }
    used_ += static_cast<std::size_t>(end - begin);
    completed();
}

void TextWriter::string(const QString &text) {
    // Plain ASCII text is copied unit by unit, without a UTF-8 copy of its own.
    const auto n = static_cast<std::size_t>(text.size());
    if (n + 2 <= kPieceBytes) {
        const auto *units = text.utf16();
        std::size_t i = 0;
        while (i < n && units[i] < 0x80 && !kNotPlain[units[i]])
            ++i;
        if (i == n) {
            separate();
            char *p = room(n + 2);
            *p++ = '"';
            for (i = 0; i < n; ++i)
                *p++ = static_cast<char>(units[i]);
            *p = '"';
            used_ += n + 2;
            completed();
            return;
        }
    }
    const QByteArray utf8 = text.toUtf8();
    string(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

void TextWriter::quoted(std::string_view s) {
    // Keys and most texts are plain ASCII: one look at each byte, then one copy.
    std::size_t run = 0;
    while (run < s.size() && !kNotPlain[static_cast<unsigned char>(s[run])])
        ++run;
    if (run == s.size() && s.size() + 2 <= kPieceBytes) {
        char *p = room(s.size() + 2);
        *p++ = '"';
        std::memcpy(p, s.data(), s.size());
        p[s.size()] = '"';
        used_ += s.size() + 2;
        return;
    }
    escaped(s);
}

void TextWriter::escaped(std::string_view s) {
    bool nonAscii = false;
    for (const char c : s)
        nonAscii |= static_cast<unsigned char>(c) >= 0x80;
    if (nonAscii && !simdjson::validate_utf8(s.data(), s.size())) {
        // dump() refuses such text with a type error naming the first bad byte; let it say so.
        (void)nlohmann::json(std::string(s)).dump();
    }
    put('"');
    std::size_t plain = 0; // start of the run not yet copied
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        put(s.substr(plain, i - plain));
        plain = i + 1;
        switch (c) {
        case '"':
            put("\\\"");
            break;
        case '\\':
            put("\\\\");
            break;
        case '\b':
            put("\\b");
            break;
        case '\t':
            put("\\t");
            break;
        case '\n':
            put("\\n");
            break;
        case '\f':
            put("\\f");
            break;
        case '\r':
            put("\\r");
            break;
        default: {
            static constexpr char hex[] = "0123456789abcdef";
            const char escape[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xf]};
            put(std::string_view(escape, sizeof escape));
        }
        }
    }
    put(s.substr(plain));
    put('"');
}

} // namespace pictavo::jsonwrite
