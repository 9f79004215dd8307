#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace pictavo {

// Whether "openVideo" may hand the file to an editor: none when it opens as video, else the
// English reason. A GIF (any case of the extension) must hold at least one decodable image, a
// blank video project file must decode with a usable blank base, anything else must have a video
// stream. Reads the file; call it off the main thread.
std::optional<std::string> probeOpenableVideo(const std::filesystem::path &path);

} // namespace pictavo
