#pragma once

#include <string>

// Pieces of freedesktop.org desktop entries (.desktop files) that this program writes itself.
namespace pictavo::DesktopEntry {

// The desktop entry the package installs (share/applications), which is also the program's
// desktop-file name: the login item and the pictavo:// handler go by it.
inline constexpr const char *installedName = "com.zantrel.Pictavo.desktop";

// `program` quoted as one argument of an Exec line: inside double quotes ", `, $ and \ take a
// backslash, the entry's own string escaping then doubles every backslash, and "%" (the
// field-code sign) is doubled. Line breaks, which would end the entry's line, are dropped.
std::string execQuoted(const std::string &program);

} // namespace pictavo::DesktopEntry
