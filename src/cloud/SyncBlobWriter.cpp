/*
 * Appends JSON to the caller's string piece by piece, with comma_ as the only state: whether the
 * next piece needs a comma before it. Keys, values and opening braces go through separate(), which
 * writes that comma and arms the next one; key() and beginObject() disarm it again. The two static
 * append functions leave commas alone and can be used without a writer.
 */
#include "cloud/SyncBlobWriter.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace pictavo {

// For {"a":1,"b":2}: "{" disarms the comma, key a writes none and disarms it after the colon, the
// 1 arms it, and key b writes it.
void SyncBlobWriter::separate() {
    if (comma_)
        out_ += ',';
    comma_ = true;
}

void SyncBlobWriter::beginObject() {
    separate();
    out_ += '{';
    comma_ = false;
}

// No separate() here, or a comma would stand before the brace. Arming the comma afterwards serves
// the next sibling, also when the object was empty.
void SyncBlobWriter::endObject() {
    out_ += '}';
    comma_ = true;
}

void SyncBlobWriter::key(std::string_view name) {
    separate();
    appendString(out_, name);
    out_ += ':';
    comma_ = false;
}

void SyncBlobWriter::boolean(bool v) {
    separate();
    out_ += v ? "true" : "false";
}

void SyncBlobWriter::integer(std::int64_t v) {
    separate();
    // The longest value, the lowest 64-bit integer, takes 20 characters. to_chars writes no
    // terminator, so the end comes from r.ptr.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, r.ptr);
}

bool SyncBlobWriter::number(double v) {
    // Tested before separate(), so a refused number leaves no stray comma. A key written before it
    // stays in the text.
    if (!std::isfinite(v))
        return false;
    separate();
    return appendNumber(out_, v);
}

void SyncBlobWriter::string(std::string_view utf8) {
    separate();
    appendString(out_, utf8);
}

void SyncBlobWriter::appendString(std::string &out, std::string_view utf8) {
    out += '"';
    for (const char ch : utf8) {
        // As a signed char, a UTF-8 byte from 0x80 up would be below 0x20 and wrongly escaped.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '/':
            out += "\\/";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += ch;
            }
        }
    }
    out += '"';
}

bool SyncBlobWriter::appendNumber(std::string &out, double v) {
    if (!std::isfinite(v))
        return false;
    // Zero is written apart to keep its sign: -0.0 gives "-0".
    if (v == 0) {
        out += std::signbit(v) ? "-0" : "0";
        return true;
    }
    // The shortest digits that read back exactly, as d.ddde±x; then laid out plainly for
    // 1e-4 <= |v| < 1e16, as the other writers do.
    char sci[40];
    // -1234.5 comes out as "-1.2345e+03", which is taken apart into the sign, the digits "12345"
    // and the exponent 3.
    const auto r = std::to_chars(sci, sci + sizeof sci, v, std::chars_format::scientific);
    const std::string_view text(sci, static_cast<std::size_t>(r.ptr - sci));
    const std::size_t e = text.find('e');
    const bool negative = text[0] == '-';
    std::string digits;
    for (char c : text.substr(negative ? 1 : 0, e - (negative ? 1 : 0)))
        if (c != '.')
            digits += c;
    int exponent = 0;
    // from_chars accepts a minus but no plus, so the plus is stepped over.
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(),
                    exponent);
    if (negative)
        out += '-';
    // Exponent form with a sign and at least two exponent digits: 1e16 is "1e+16", 1.5e-7 is
    // "1.5e-07".
    if (exponent >= 16 || exponent < -4) {
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += 'e';
        out += exponent < 0 ? '-' : '+';
        const int mag = exponent < 0 ? -exponent : exponent;
        if (mag < 10)
            out += '0';
        out += std::to_string(mag);
        return true;
    }
    // 0.00012 has the digits "12" and exponent -4, so three zeros go in after "0.".
    if (exponent < 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
        return true;
    }
    // Exponent 3 means four digits before the point: "12345" becomes "1234.5". With fewer digits
    // zeros fill up: 1e5 has the digit "1" and gets five zeros.
    const std::size_t intDigits = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= intDigits) {
        out += digits;
        out.append(intDigits - digits.size(), '0');
    } else {
        out.append(digits, 0, intDigits);
        out += '.';
        out.append(digits, intDigits);
    }
    return true;
}

} // namespace pictavo
