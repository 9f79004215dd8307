/*
 * Formats a time for use in a file name through ICU, and turns the same date pattern into a
 * regular expression that recognises such names. The two sides have to agree, so matchExpression
 * puts its literals through the same safeChar that fileNameSafe applies to formatted text: a slash
 * becomes a hyphen in both. format itself leaves slashes in, so its result has to pass through
 * fileNameSafe before it becomes a name. No state is kept between calls.
 */
#include "document/library/FilenameDate.h"

#include <QString>
#include <unicode/udat.h>
#include <unicode/ustring.h>

#include <vector>

namespace pictavo::FilenameDate {

std::optional<std::string> format(std::string_view pattern, double millis,
                                  std::string_view timeZone) {
    const QString p = QString::fromUtf8(pattern.data(), static_cast<qsizetype>(pattern.size()));
    const QString tz = QString::fromUtf8(timeZone.data(), static_cast<qsizetype>(timeZone.size()));
    UErrorCode status = U_ZERO_ERROR;
    UDateFormat *fmt = udat_open(
        UDAT_PATTERN, UDAT_PATTERN, "en_US_POSIX",
        tz.isEmpty() ? nullptr : reinterpret_cast<const UChar *>(tz.utf16()),
        tz.isEmpty() ? 0 : static_cast<int32_t>(tz.size()),
        reinterpret_cast<const UChar *>(p.utf16()), static_cast<int32_t>(p.size()), &status);
    if (U_FAILURE(status) || !fmt) {
        if (fmt)
            udat_close(fmt);
        return std::nullopt;
    }
    std::vector<UChar> buf(128);
    status = U_ZERO_ERROR;
    int32_t len =
        udat_format(fmt, millis, buf.data(), static_cast<int32_t>(buf.size()), nullptr, &status);
    // On overflow ICU returns the length it needs, so one retry with that length plus a terminator
    // is enough. The status is reset first because ICU calls do nothing when handed a failing
    // status.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        buf.resize(static_cast<size_t>(len) + 1);
        status = U_ZERO_ERROR;
        len = udat_format(fmt, millis, buf.data(), static_cast<int32_t>(buf.size()), nullptr,
                          &status);
    }
    udat_close(fmt);
    if (U_FAILURE(status))
        return std::nullopt;
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(buf.data()), len).toStdString();
}

namespace {

bool isNumericField(char letter, size_t count) {
    switch (letter) {
    case 'y':
    case 'Y':
    case 'u':
    case 'd':
    case 'D':
    case 'F':
    case 'H':
    case 'h':
    case 'k':
    case 'K':
    case 'm':
    case 's':
    case 'S':
    case 'w':
    case 'W':
    case 'g':
    case 'A':
    case 'r':
        return true;
    case 'M':
    case 'L':
    case 'e':
    case 'c':
    case 'Q':
    case 'q':
        // Up to two letters print a number and longer runs print text: for March, MM gives 03 but
        // MMM gives Mar.
        return count <= 2;
    default:
        return false;
    }
}

char safeChar(char c) {
    return c == '/' || c == '\0' ? '-' : c;
}

void appendLiteral(std::string &out, char raw) {
    const char c = safeChar(raw);
    static const std::string_view special = "\\^$.|?*+()[]{}";
    if (special.find(c) != std::string_view::npos)
        out += '\\';
    out += c;
}

} // namespace

std::string fileNameSafe(std::string_view text) {
    std::string out(text);
    for (char &c : out)
        c = safeChar(c);
    return out;
}

// Walks the pattern once, taking quoted text, runs of one letter and other characters in turn. For
// example, yyyy-MM 'at' HH.mm becomes [0-9]+-[0-9]+ at [0-9]+\.[0-9]+, with the dot escaped so
// that it matches only itself.
std::string matchExpression(std::string_view pattern) {
    std::string out;
    size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (c == '\'') {
            if (i + 1 < pattern.size() && pattern[i + 1] == '\'') { // '' is one quote
                out += '\'';
                i += 2;
                continue;
            }
            ++i;
            // A quote left open runs to the end of the pattern, and everything after it counts as
            // literal.
            while (i < pattern.size()) {
                if (pattern[i] == '\'') {
                    if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
                        out += '\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                appendLiteral(out, pattern[i++]);
            }
            continue;
        }
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            size_t count = 0;
            while (i < pattern.size() && pattern[i] == c) {
                ++count;
                ++i;
            }
            out += isNumericField(c, count) ? "[0-9]+" : ".+?";
            continue;
        }
        appendLiteral(out, c);
        ++i;
    }
    return out;
}

} // namespace pictavo::FilenameDate
