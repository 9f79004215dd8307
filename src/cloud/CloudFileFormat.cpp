#include "cloud/CloudFileFormat.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>
#include <utility>

namespace pictavo::CloudFiles {

std::string mimeType(const std::filesystem::path &file) {
    std::string ext = file.extension().string();
    if (!ext.empty())
        ext.erase(0, 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    static const std::pair<const char *, const char *> kinds[] = {
        {"png", "image/png"},  {"jpg", "image/jpeg"},  {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},  {"webp", "image/webp"}, {"tiff", "image/tiff"},
        {"tif", "image/tiff"}, {"heic", "image/heic"}, {"mov", "video/quicktime"},
        {"mp4", "video/mp4"},  {"webm", "video/webm"},
    };
    for (const auto &[extension, kind] : kinds)
        if (ext == extension)
            return kind;
    return "application/octet-stream";
}

namespace {
// A fixed-point figure with a point whatever LC_NUMERIC says (QCoreApplication sets the user's
// locale, and printf would then write a comma in many languages), rounded as printf rounds.
std::string fixed(double value, int precision) {
    char out[64];
    const auto result =
        std::to_chars(out, out + sizeof out, value, std::chars_format::fixed, precision);
    return std::string(out, result.ptr);
}
} // namespace

QString fmtBytes(std::int64_t bytes) {
    const double n = double(bytes);
    std::string text;
    if (bytes < 1024)
        text = std::to_string(bytes) + " B";
    else if (bytes < 1024 * 1024)
        text = fixed(n / 1024, 0) + " KB";
    else if (bytes < 1024LL * 1024 * 1024)
        text = fixed(n / 1024 / 1024, 1) + " MB";
    else
        text = fixed(n / 1024 / 1024 / 1024, 2) + " GB";
    return QString::fromStdString(text);
}

} // namespace pictavo::CloudFiles
