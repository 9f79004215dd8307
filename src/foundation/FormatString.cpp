/*
 * Expands printf-style placeholders without using the C library's formatter, so neither the locale
 * nor a mismatched argument can upset it. formatString scans the text once, reads each placeholder
 * into a Spec, converts the next argument to the kind the conversion needs and hands it to
 * formatInteger or formatDouble, or uses its text. pad then applies the width. Arguments are taken
 * strictly in order, and a placeholder that is copied as it stands uses none up.
 */
#include "foundation/FormatString.h"

#include <charconv>
#include <cmath>
#include <string>

namespace pictavo {

namespace {

// Width and precision are capped so that a stray "%999999999d" cannot exhaust memory.
constexpr int kMaxField = 1024;

// One parsed placeholder. -1 means that no width or precision was written, which differs from a
// written 0: "%.0f" shows no decimals, while "%f" shows six.
struct Spec {
    bool left = false, plus = false, space = false, zero = false, alt = false;
    int width = -1;
    int precision = -1;
    QChar conversion;
};

QString pad(QString body, const Spec &s, bool numeric) {
    if (s.width < 0 || body.size() >= s.width)
        return body;
    const int fill = s.width - static_cast<int>(body.size());
    if (s.left)
        return body + QString(fill, QLatin1Char(' '));
    // Left alignment was handled above, so '-' wins over '0'. With width 6 and the zero flag,
    // "-42" lacks three characters and becomes "-00042". Text passes `numeric` as false and is
    // filled with spaces.
    if (s.zero && numeric) {
        // Zeros go after the sign.
        int signLen = (!body.isEmpty() && (body[0] == '-' || body[0] == '+' || body[0] == ' '));
        return body.left(signLen) + QString(fill, QLatin1Char('0')) + body.mid(signLen);
    }
    return QString(fill, QLatin1Char(' ')) + body;
}

// A minus comes first, then '+' wins over the space flag. `digits` must come without a sign.
QString withSign(std::string digits, bool negative, const Spec &s) {
    std::string out;
    if (negative)
        out = "-";
    else if (s.plus)
        out = "+";
    else if (s.space)
        out = " ";
    out += digits;
    return QString::fromStdString(out);
}

QString formatInteger(long long v, const Spec &s) {
    const QChar c = s.conversion;
    char buf[80];
    // These conversions show the 64-bit pattern without a sign, so -1 with "%x" gives sixteen f's.
    // The plus and space flags have no effect on them.
    if (c == 'x' || c == 'X' || c == 'o' || c == 'u') {
        const auto u = static_cast<unsigned long long>(v);
        const int base = (c == 'o') ? 8 : (c == 'u' ? 10 : 16);
        auto r = std::to_chars(buf, buf + sizeof buf, u, base);
        std::string d(buf, r.ptr);
        if (c == 'X')
            for (auto &ch : d)
                ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (s.precision >= 0 && static_cast<int>(d.size()) < s.precision)
            d.insert(0, static_cast<size_t>(s.precision) - d.size(), '0');
        // The prefix goes in after the precision zeros, so it stands in front of them: 10 with
        // "%#.4x" gives "0x000a". Zero gets no prefix.
        if (s.alt && u != 0 && base == 16)
            d.insert(0, c == 'X' ? "0X" : "0x");
        return QString::fromStdString(d);
    }
    const bool negative = v < 0;
    // The magnitude is computed in unsigned arithmetic because negating the smallest long long
    // would overflow.
    const unsigned long long mag =
        negative ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    auto r = std::to_chars(buf, buf + sizeof buf, mag);
    std::string d(buf, r.ptr);
    // Precision is the least number of digits and does not count the sign: -7 with "%.3d" gives
    // "-007".
    if (s.precision >= 0 && static_cast<int>(d.size()) < s.precision)
        d.insert(0, static_cast<size_t>(s.precision) - d.size(), '0');
    return withSign(d, negative, s);
}

QString formatDouble(double v, const Spec &s) {
    if (!std::isfinite(v)) {
        std::string d = std::isnan(v) ? "nan" : "inf";
        if (s.conversion.isUpper())
            d = std::isnan(v) ? "NAN" : "INF";
        // A NaN is shown without a minus even when its sign bit is set.
        return withSign(d, std::signbit(v) && !std::isnan(v), s);
    }
    const int precision = s.precision < 0 ? 6 : s.precision;
    const char c = static_cast<char>(s.conversion.toLower().toLatin1());
    std::chars_format fmt = std::chars_format::fixed;
    if (c == 'e')
        fmt = std::chars_format::scientific;
    else if (c == 'g')
        fmt = std::chars_format::general;
    // The largest double has 309 digits before the point, so 400 characters beyond the precision
    // leave room for them, the point and an exponent.
    std::string buf(static_cast<size_t>(precision) + 400, '\0');
    // Only the magnitude is written here; the sign comes from signbit below, which keeps the minus
    // of -0.0. For 'g' a precision of 0 counts as one significant digit, as in printf.
    auto r = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(v), fmt,
                           c == 'g' && precision == 0 ? 1 : precision);
    std::string d(buf.data(), r.ptr);
    if (c == 'e') {
        // printf writes at least two exponent digits.
        const auto e = d.find('e');
        if (e != std::string::npos && e + 2 < d.size() + 1) {
            std::string exp = d.substr(e + 2);
            if (exp.size() < 2)
                d = d.substr(0, e + 2) + std::string(2 - exp.size(), '0') + exp;
        }
    }
    if (s.conversion.isUpper())
        for (auto &ch : d)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return withSign(d, std::signbit(v), s);
}

QString argAsText(const FormatArg &a) {
    if (const auto *t = std::get_if<QString>(&a))
        return *t;
    if (const auto *i = std::get_if<long long>(&a))
        return QString::number(*i);
    char buf[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same double:
    // 0.1 gives "0.1" and 2.0 gives "2".
    auto r = std::to_chars(buf, buf + sizeof buf, std::get<double>(a));
    return QString::fromLatin1(buf, static_cast<qsizetype>(r.ptr - buf));
}

long long argAsInteger(const FormatArg &a, bool &ok) {
    ok = true;
    if (const auto *i = std::get_if<long long>(&a))
        return *i;
    if (const auto *d = std::get_if<double>(&a)) {
        // Casting a double outside the range of long long is undefined, so the bound sits just
        // under 2^63 (about 9.223e18). The cast cuts toward zero: -2.7 gives -2.
        if (std::isfinite(*d) && std::fabs(*d) < 9.2e18)
            return static_cast<long long>(*d);
        ok = false;
        return 0;
    }
    bool parsed = false;
    // Text counts as an integer when all of it is one, apart from outer spaces: " 42 " gives 42,
    // while "4x" leaves `ok` false.
    const long long v = std::get<QString>(a).trimmed().toLongLong(&parsed);
    ok = parsed;
    return v;
}

} // namespace

QString formatString(const QString &format, std::span<const FormatArg> args) {
    QString out;
    out.reserve(format.size() + 16);
    size_t next = 0;
    const qsizetype n = format.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar ch = format[i];
        if (ch != '%') {
            out += ch;
            ++i;
            continue;
        }
        // `start` stays on the percent sign so that the whole placeholder can be copied back if it
        // cannot be filled.
        const qsizetype start = i++;
        if (i < n && format[i] == '%') {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        Spec s;
        for (; i < n; ++i) {
            const QChar f = format[i];
            if (f == '-')
                s.left = true;
            else if (f == '+')
                s.plus = true;
            else if (f == ' ')
                s.space = true;
            else if (f == '0')
                s.zero = true;
            else if (f == '#')
                s.alt = true;
            else
                break;
        }
        auto readNumber = [&](int &target) {
            int v = 0;
            bool any = false;
            while (i < n && format[i].isDigit() && format[i].unicode() < 128) {
                // Capping at each digit also keeps the sum from overflowing: "5000" runs 5, 50,
                // 500, 1024, and further digits leave it at 1024.
                v = std::min(kMaxField, v * 10 + (format[i].unicode() - '0'));
                any = true;
                ++i;
            }
            if (any)
                target = v;
        };
        readNumber(s.width);
        if (i < n && format[i] == '.') {
            ++i;
            // A point with no digits after it means precision 0, as in printf.
            s.precision = 0;
            readNumber(s.precision);
        }
        // Length modifiers are skipped, since integers already arrive as long long: "%lld" and
        // "%d" give the same.
        while (i < n && QStringView(u"hlqLzjt").contains(format[i]))
            ++i;
        const QString raw = format.mid(start, (i < n ? i + 1 : i) - start);
        // The format ended inside a placeholder, as in "100%", so the tail is kept as text.
        if (i >= n) {
            out += raw;
            break;
        }
        s.conversion = format[i++];
        const char16_t c = s.conversion.unicode();
        const bool known = QStringView(u"@sdiuxXofFeEgGc").contains(s.conversion);
        // This test comes before `next` moves on: "%y %d" with the argument 5 gives "%y 5".
        if (!known || next >= args.size()) {
            out += raw;
            continue;
        }
        const FormatArg &arg = args[next++];
        switch (c) {
        case '@':
        case 's': {
            QString t = argAsText(arg);
            // Precision shortens the text for "%s" but is ignored for "%@".
            if (s.precision >= 0 && c == 's')
                t.truncate(s.precision);
            out += pad(t, s, false);
            break;
        }
        case 'c': {
            bool ok = false;
            const long long v = argAsInteger(arg, ok);
            const char32_t cp = static_cast<char32_t>(v);
            // A number in the Unicode range is taken as a code point, so 65 gives "A". Otherwise
            // the first character of the argument's text is used.
            QString t =
                ok && v > 0 && v <= 0x10FFFF ? QString::fromUcs4(&cp, 1) : argAsText(arg).left(1);
            out += pad(t, s, false);
            break;
        }
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G': {
            double v = 0;
            if (const auto *d = std::get_if<double>(&arg))
                v = *d;
            else if (const auto *iv = std::get_if<long long>(&arg))
                v = static_cast<double>(*iv);
            else {
                bool ok = false;
                v = std::get<QString>(arg).trimmed().toDouble(&ok);
                if (!ok) {
                    // Text that is no number is shown unchanged, padded with spaces, and the break
                    // leaves the switch before formatDouble.
                    out += pad(std::get<QString>(arg), s, false);
                    break;
                }
            }
            out += pad(formatDouble(v, s), s, true);
            break;
        }
        default: { // integers
            bool ok = false;
            const long long v = argAsInteger(arg, ok);
            if (!ok) {
                out += pad(argAsText(arg), s, false);
                break;
            }
            Spec is = s;
            // A precision switches off zero filling, as in printf: 7 with "%08.3d" gives five
            // spaces and "007".
            if (s.precision >= 0)
                is.zero = false;
            out += pad(formatInteger(v, is), is, true);
            break;
        }
        }
    }
    return out;
}

} // namespace pictavo
