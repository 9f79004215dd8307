#pragma once

#include <memory>
#include <vector>

namespace pictavo {

// Changes the speed of 48 kHz stereo float sound while keeping its pitch (FFmpeg's atempo
// filter, chained for factors below 0.5 or above 2). One thread at a time.
class AudioTempo {
public:
    // Null for a factor that is not finite and positive, or when the filter cannot be built.
    static std::unique_ptr<AudioTempo> make(double factor);
    ~AudioTempo();
    AudioTempo(const AudioTempo &) = delete;
    AudioTempo &operator=(const AudioTempo &) = delete;

    double factor() const { return factor_; }
    // Feeds `frames` stereo frames (interleaved) and appends what comes out to `out`; about
    // frames / factor frames over time. False when the filter fails.
    bool process(const float *in, int frames, std::vector<float> &out);

private:
    AudioTempo() = default;
    struct Graph;
    std::unique_ptr<Graph> graph_;
    double factor_ = 1;
    long long nextPts_ = 0;
};

} // namespace pictavo
