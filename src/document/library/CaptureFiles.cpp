/*
 * Splits, builds and classifies capture file names, and finds the hidden companion files stored
 * beside a capture. The name functions work on text alone; only sidecarURLs looks at the disk.
 * Classification compares exact lower-case extensions, so names go through lowerExtension first.
 */
#include "document/library/CaptureFiles.h"

#include "platform/Utf8.h"

#include <algorithm>

namespace pictavo::CaptureFiles {

namespace fs = std::filesystem;

std::string lowerExtension(std::string_view fileName) {
    const size_t dot = fileName.rfind('.');
    // A leading dot marks a hidden name, not an extension: ".png" yields nothing, while "a.tar.GZ"
    // yields "gz".
    if (dot == std::string_view::npos || dot == 0)
        return {};
    std::string ext(fileName.substr(dot + 1));
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

std::string baseName(std::string_view fileName) {
    const size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return std::string(fileName);
    return std::string(fileName.substr(0, dot));
}

std::string fittedName(std::string_view base, std::string_view tail, std::size_t limit) {
    // The tail is kept whole and the base gives way: a limit of 10 with a 4-byte tail leaves 6
    // bytes. The comparison keeps the unsigned subtraction from wrapping when the tail is longer.
    const std::size_t room = limit > tail.size() ? limit - tail.size() : 0;
    return std::string(utf8PrefixBytes(base, room)) + std::string(tail);
}

std::string numberedName(std::string_view base, int n, std::string_view extension,
                         std::size_t limit) {
    std::string tail = " " + std::to_string(n);
    if (!extension.empty())
        tail += "." + std::string(extension);
    return fittedName(base, tail, limit);
}

// Expects an extension already in lower case and without its dot.
bool isVideoExtension(std::string_view lowerExt) {
    return std::find(videoExtensions.begin(), videoExtensions.end(), lowerExt) !=
           videoExtensions.end();
}

bool isCaptureName(std::string_view fileName) {
    if (fileName.empty() || fileName.front() == '.')
        return false;
    const std::string ext = lowerExtension(fileName);
    return std::find(imageExtensions.begin(), imageExtensions.end(), ext) !=
               imageExtensions.end() ||
           isVideoExtension(ext) || ext == blankVideoProjectExtension;
}

std::string sidecarName(std::string_view fileName, std::string_view suffix) {
    return "." + std::string(fileName) + "." + std::string(suffix);
}

std::vector<fs::path> sidecarURLs(const fs::path &file) {
    std::vector<fs::path> out;
    const std::string name = file.filename().string();
    for (const auto suffix : sidecarSuffixes) {
        const fs::path p = file.parent_path() / sidecarName(name, suffix);
        std::error_code ec;
        // Checks the entry itself without following links, so a sidecar that is a dangling
        // symbolic link is still listed.
        if (fs::exists(fs::symlink_status(p, ec)))
            out.push_back(p);
    }
    return out;
}

} // namespace pictavo::CaptureFiles
