#pragma once

#include "platform/MovieContainer.h"

#include <QRect>
#include <QSize>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace pictavo {

// What a recording is asked to record.
struct RecordingConfig {
    QRect sourcePixels; // on the root window, pixels
    QSize outputSize;   // even sides
    int fps = 30;
    bool showCursor = true;
    bool systemAudio = false;
    bool microphone = false;
    std::filesystem::path url;                        // the temporary movie
    MovieContainer container = MovieContainer::mpeg4; // the file `url` names
};

// What a running recording reports; each may be called on any thread, at most one of
// `finished` and `failed`, and `streamStopped` while it records.
struct RecordingEvents {
    std::function<void()> finished;                         // the movie file is complete
    std::function<void(const std::string &)> failed;        // the movie cannot be completed
    std::function<void(const std::string &)> streamStopped; // the capture broke off
};

// One running recording: the capture of the screen and the movie it writes. Its identity is the
// recorder's key for the pending movie.
class RecordingStream {
public:
    virtual ~RecordingStream() = default;
    // Stops capturing; the movie's completion is reported later through the events. An error
    // when the capture could not be stopped cleanly.
    virtual std::optional<std::string> stop() = 0;
    // Whether the movie is recorded without the sound asked for because no server answered.
    virtual bool soundUnavailable() const { return false; }
};

// Starts a recording; throws Error when it cannot start (nothing is left behind then).
using RecordingStreamFactory =
    std::function<std::shared_ptr<RecordingStream>(const RecordingConfig &, RecordingEvents)>;

} // namespace pictavo
