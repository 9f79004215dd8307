#pragma once

#include "editor/video/AudioPreviewPlayer.h"

#include <filesystem>
#include <functional>
#include <memory>

namespace pictavo {

// The preview players over the sound engine: each reads its file with an AudioReader, keeps the
// pitch through the rate stage (AudioTempo) and is summed with the others into one output (a
// QAudioSink on the default device). The mixing runs on a thread of its own that reads only the
// players' own commands and files, never the model; the main thread posts to it. Without a sound
// device the mix runs into nothing at the pace of the steady clock, so positions and meters
// still move. Players must go before their engine.
class AudioPreviewEngine {
public:
    using Clock = std::function<double()>;
    explicit AudioPreviewEngine(Clock now = {});
    ~AudioPreviewEngine();
    AudioPreviewEngine(const AudioPreviewEngine &) = delete;
    AudioPreviewEngine &operator=(const AudioPreviewEngine &) = delete;

    // A player over `file`'s first audio stream; null when it cannot be read.
    std::unique_ptr<AudioPreviewPlayer> open(const std::filesystem::path &file);
    bool hasDevice() const;

    struct Impl;

private:
    std::shared_ptr<Impl> d;
};

} // namespace pictavo
