#pragma once

#include <QString>
#include <filesystem>

namespace pictavo {

// A file path as Qt text and back. Paths on this system are UTF-8 byte strings; Qt keeps text as
// UTF-16, so the conversion goes through UTF-8 both ways.
inline std::filesystem::path toPath(const QString &s) {
    return std::filesystem::path(s.toStdString());
}
inline QString toQString(const std::filesystem::path &p) {
    return QString::fromStdString(p.string());
}

} // namespace pictavo
