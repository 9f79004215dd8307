#pragma once

#include <string_view>

// The desktop's clipboard (the CLIPBOARD selection on X11).
namespace pictavo::Clipboard {

inline constexpr const char *pngMimeType = "image/png";

// Replaces the clipboard's contents with the PNG bytes, offered as "image/png" exactly as given
// (not re-encoded). Main thread.
void copyPNG(std::string_view png);

} // namespace pictavo::Clipboard
