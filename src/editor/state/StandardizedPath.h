#pragma once

#include <filesystem>
#include <string>

namespace pictavo {

// The form file keys and file look-ups compare: absolute, "." and ".." resolved lexically.
std::string standardizedPath(const std::filesystem::path &path);

} // namespace pictavo
