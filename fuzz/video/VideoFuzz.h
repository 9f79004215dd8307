#pragma once

// One fuzz input for the video project reader and one for the GIF decoder, shared by the
// libFuzzer targets and the bounded runs in the unit tests (kept in this header so both build
// it without further wiring).
//
// The project reader must return a project or throw VideoProjectError or DecodeError, nothing
// else; a project it returns must write and read back to the same text. The GIF decoder must
// return nothing or a playback whose frames, starts and duration keep their promises.

#include "foundation/DecodeError.h"
#include "foundation/Error.h"
#include "video/model/VideoProjectError.h"
#include "video/model/VideoProjectStore.h"
#include "video/sources/GIFPlayback.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace pictavo::fuzz {

namespace detail {
[[noreturn]] inline void videoDie(const char *what) {
    std::fprintf(stderr, "video fuzz: %s\n", what);
    std::abort();
}
} // namespace detail

inline int decodeProject(const std::uint8_t *data, std::size_t size) {
    const QByteArray input =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    std::optional<VideoProject> project;
    try {
        project = VideoProjectStore::decode(input);
    } catch (const VideoProjectError &) {
        return 0;
    } catch (const DecodeError &) {
        return 0;
    }
    try {
        const std::string once = project->toJsonText();
        const std::string again =
            VideoProjectStore::decode(QByteArray::fromStdString(once)).toJsonText();
        if (again != once)
            detail::videoDie("write -> read -> write of an accepted project is not stable");
    } catch (const Error &e) {
        std::fprintf(stderr, "%s\n", e.what());
        detail::videoDie("an accepted project failed to round-trip");
    }
    return 0;
}

inline int loadGif(const std::uint8_t *data, std::size_t size) {
    const QByteArray input =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto gif = GIFPlayback::fromData(input, "fuzz.gif");
    if (!gif)
        return 0;
    const auto &frames = gif->frames();
    const auto &starts = gif->starts();
    if (frames.empty() || frames.size() != starts.size() || starts.front() != 0)
        detail::videoDie("frames and starts disagree");
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (frames[i].size() != gif->size())
            detail::videoDie("a frame is not of the screen's size");
        if (i > 0 && starts[i] < starts[i - 1])
            detail::videoDie("starts decrease");
    }
    if (!(gif->duration() >= 0.02) || gif->index(gif->duration()) != frames.size() - 1)
        detail::videoDie("duration or index wrong");
    return 0;
}

} // namespace pictavo::fuzz
