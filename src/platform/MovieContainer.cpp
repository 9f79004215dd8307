/*
 * Maps each container to its muxer, extension and muxer flags, and an extension back to its
 * container.
 */
#include "platform/MovieContainer.h"

#include <string>

namespace pictavo {

const char *movieMuxerName(MovieContainer c) {
    switch (c) {
    case MovieContainer::mpeg4:
        return "mp4";
    case MovieContainer::m4v:
        return "ipod";
    case MovieContainer::quickTime:
        // Leaves the switch for the shared return, so that a value outside the enum also gets a
        // string.
        break;
    }
    return "mov";
}

const char *movieExtension(MovieContainer c) {
    switch (c) {
    case MovieContainer::mpeg4:
        return "mp4";
    case MovieContainer::m4v:
        return "m4v";
    case MovieContainer::quickTime:
        break;
    }
    return "mov";
}

const char *movieMuxerFlags(MovieContainer c) {
    return c == MovieContainer::quickTime ? "" : "+faststart";
}

std::optional<MovieContainer> movieContainerOfExtension(std::string_view extension) {
    // Drops one dot only, and the loop below lowers just ASCII letters, whatever the locale:
    // ".MP4" becomes "mp4", while "..mp4" matches nothing.
    if (!extension.empty() && extension.front() == '.')
        extension.remove_prefix(1);
    std::string lower(extension);
    for (char &ch : lower)
        if (ch >= 'A' && ch <= 'Z')
            ch = char(ch - 'A' + 'a');
    if (lower == "mov")
        return MovieContainer::quickTime;
    if (lower == "mp4")
        return MovieContainer::mpeg4;
    if (lower == "m4v")
        return MovieContainer::m4v;
    return std::nullopt;
}

} // namespace pictavo
