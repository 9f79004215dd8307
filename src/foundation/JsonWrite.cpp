#include "foundation/JsonWrite.h"

#include <charconv>
#include <cmath>
#include <nlohmann/detail/conversions/to_chars.hpp>
#include <nlohmann/json.hpp>
#include <simdjson.h>
#include <string>

namespace pictavo::jsonwrite {

double finite(double value, std::string_view key) {
    if (!std::isfinite(value))
        throw EncodeError(std::string(key));
    return value;
}

void TextWriter::integer(std::int64_t v) {
    separate();
    char buffer[24];
    const char *end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
    out_.append(buffer, static_cast<std::size_t>(end - buffer));
}

void TextWriter::number(double v, std::string_view key) {
    finite(v, key);
    separate();
    // The very formatter dump() uses, so the digits and the exponent form are the same.
    char buffer[64];
    const char *end = nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, v);
    out_.append(buffer, static_cast<std::size_t>(end - buffer));
}

void TextWriter::string(const QString &text) {
    const QByteArray utf8 = text.toUtf8();
    string(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

void TextWriter::quoted(std::string_view s) {
    bool nonAscii = false;
    for (const char c : s)
        nonAscii |= static_cast<unsigned char>(c) >= 0x80;
    if (nonAscii && !simdjson::validate_utf8(s.data(), s.size())) {
        // dump() refuses such text with a type error naming the first bad byte; let it say so.
        (void)nlohmann::json(std::string(s)).dump();
    }
    out_.push_back('"');
    std::size_t plain = 0; // start of the run not yet copied
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out_.append(s.data() + plain, i - plain);
        plain = i + 1;
        out_.push_back('\\');
        switch (c) {
        case '"':
            out_.push_back('"');
            break;
        case '\\':
            out_.push_back('\\');
            break;
        case '\b':
            out_.push_back('b');
            break;
        case '\t':
            out_.push_back('t');
            break;
        case '\n':
            out_.push_back('n');
            break;
        case '\f':
            out_.push_back('f');
            break;
        case '\r':
            out_.push_back('r');
            break;
        default: {
            static constexpr char hex[] = "0123456789abcdef";
            const char escape[] = {'u', '0', '0', hex[c >> 4], hex[c & 0xf]};
            out_.append(escape, sizeof escape);
        }
        }
    }
    out_.append(s.data() + plain, s.size() - plain);
    out_.push_back('"');
}

} // namespace pictavo::jsonwrite
