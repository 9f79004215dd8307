/*
 * Builds a double-quoted Exec argument byte by byte: a dollar sign gains two backslashes in front,
 * one backslash becomes four, and a percent sign becomes two.
 */
#include "platform/DesktopEntry.h"

namespace pictavo::DesktopEntry {

std::string execQuoted(const std::string &program) {
    std::string out = "\"";
    for (char c : program) {
        if (c == '\n' || c == '\r')
            continue;
        if (c == '\\')
            out += "\\\\\\\\";
        else if (c == '"' || c == '`' || c == '$')
            out += std::string("\\\\") + c;
        else if (c == '%')
            out += "%%";
        else
            out += c;
    }
    return out + "\"";
}

} // namespace pictavo::DesktopEntry
