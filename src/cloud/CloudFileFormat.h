#pragma once

#include <QString>
#include <cstdint>
#include <filesystem>
#include <string>

namespace pictavo::CloudFiles {

// The content type the cloud is told for a local file, by its extension in any case;
// "application/octet-stream" for any other or none.
std::string mimeType(const std::filesystem::path &file);

// A byte count as the cloud's texts show it, 1024-based: "1023 B", "1 KB", "1.0 MB", "1.00 GB".
// Always with a point, whatever the user's locale.
QString fmtBytes(std::int64_t bytes);

} // namespace pictavo::CloudFiles
