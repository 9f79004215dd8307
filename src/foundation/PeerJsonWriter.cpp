#include "foundation/PeerJsonWriter.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace pictavo {

void PeerJsonWriter::separate() {
    if (comma_)
        out_ += ',';
    comma_ = true;
}

void PeerJsonWriter::open(char c) {
    separate();
    out_ += c;
    comma_ = false;
}

void PeerJsonWriter::close(char c) {
    out_ += c;
    comma_ = true;
}

void PeerJsonWriter::key(std::string_view name) {
    separate();
    appendString(out_, name);
    out_ += ':';
    comma_ = false;
}

void PeerJsonWriter::null() {
    separate();
    out_ += "null";
}

void PeerJsonWriter::boolean(bool v) {
    separate();
    out_ += v ? "true" : "false";
}

void PeerJsonWriter::integer(std::int64_t v) {
    separate();
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, r.ptr);
}

void PeerJsonWriter::unsignedInteger(std::uint64_t v) {
    separate();
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, r.ptr);
}

bool PeerJsonWriter::number(double v) {
    if (!std::isfinite(v))
        return false;
    separate();
    return appendNumber(out_, v, numbers_);
}

void PeerJsonWriter::string(std::string_view utf8) {
    separate();
    appendString(out_, utf8);
}

void PeerJsonWriter::appendString(std::string &out, std::string_view utf8) {
    out += '"';
    // Runs of bytes that need no escape are copied whole.
    std::size_t plain = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0x20 && c != '"' && c != '\\' && c != '/')
            continue;
        out.append(utf8, plain, i - plain);
        plain = i + 1;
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
        default: {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        }
        }
    }
    out.append(utf8, plain, std::string_view::npos);
    out += '"';
}

bool PeerJsonWriter::appendNumber(std::string &out, double v, Numbers numbers) {
    if (!std::isfinite(v))
        return false;
    if (numbers == Numbers::controlReply) {
        if (v == std::floor(v) && std::fabs(v) < 1e15) {
            // Whole numbers below 1e15 are exact as integers; -0 is written as 0.
            out += std::to_string(static_cast<std::int64_t>(v));
            return true;
        }
        char buf[64];
        char *end = nlohmann::detail::to_chars(buf, buf + sizeof buf, v);
        out.append(buf, end);
        return true;
    }
    if (v == 0) {
        out += std::signbit(v) ? "-0" : "0";
        return true;
    }
    // The shortest digits that read back exactly, as d.ddde±x; then laid out plainly for
    // 1e-4 <= |v| < 1e16, as the other writers do.
    char sci[40];
    const auto r = std::to_chars(sci, sci + sizeof sci, v, std::chars_format::scientific);
    const std::string_view text(sci, static_cast<std::size_t>(r.ptr - sci));
    const std::size_t e = text.find('e');
    const bool negative = text[0] == '-';
    std::string digits;
    for (char c : text.substr(negative ? 1 : 0, e - (negative ? 1 : 0)))
        if (c != '.')
            digits += c;
    int exponent = 0;
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(),
                    exponent);
    if (negative)
        out += '-';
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
    if (exponent < 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
        return true;
    }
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
