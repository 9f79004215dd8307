// Pauses of an audio file found by their energy.
#include "media/Transcriber.h"

#include "media/SpeechAudio.h"
#include "platform/AudioReader.h"

#include <algorithm>
#include <cmath>

namespace pictavo {

namespace {

// Root-mean-square values of whole 0.05 s windows of one channel; a partial window at the end
// is dropped.
class WindowLevels {
public:
    explicit WindowLevels(int rate) : window_(std::size_t(std::max(1, int(rate * 0.05)))) {}
    void add(double sample) {
        sum_ += sample * sample;
        if (++inWindow_ == window_) {
            levels.push_back(std::sqrt(sum_ / double(window_)));
            sum_ = 0;
            inWindow_ = 0;
        }
    }
    std::vector<double> levels;

private:
    std::size_t window_;
    double sum_ = 0;
    std::size_t inWindow_ = 0;
};

// The levels of a file: a speech WAV at its own rate, anything else decoded through the sound
// reader (its first channel), streamed in one-second blocks.
std::vector<double> levelsOf(const std::filesystem::path &audio) {
    if (const auto samples = SpeechAudio::readSpeechWav(audio)) {
        WindowLevels levels(SpeechAudio::sampleRate);
        for (const std::int16_t s : *samples)
            levels.add(s / 32768.0);
        return std::move(levels.levels);
    }
    const auto reader = AudioReader::open(audio);
    if (!reader)
        return {};
    constexpr int rate = AudioReader::sampleRate;
    constexpr int channels = AudioReader::channels;
    WindowLevels levels(rate);
    std::vector<float> block(std::size_t(rate) * channels);
    for (;;) {
        const std::size_t frames = reader->read(block.data(), rate);
        for (std::size_t f = 0; f < frames; ++f)
            levels.add(block[f * channels]);
        if (frames < std::size_t(rate))
            break;
    }
    return std::move(levels.levels);
}

} // namespace

std::vector<Transcriber::Segment> Transcriber::detectSilences(const std::filesystem::path &audio,
                                                              double minDuration) {
    std::vector<Segment> out;
    const std::vector<double> rms = levelsOf(audio);
    if (rms.empty())
        return out;
    const double loudest = *std::max_element(rms.begin(), rms.end());
    if (!(loudest > 0))
        return out;

    const double threshold = std::max(0.015 * loudest, 0.0008);
    const auto at = [](std::size_t w) { return std::round(double(w) * 0.05 * 100) / 100; };
    std::size_t w = 0;
    while (w < rms.size()) {
        if (rms[w] >= threshold) {
            ++w;
            continue;
        }
        const std::size_t w0 = w;
        while (w < rms.size() && rms[w] < threshold)
            ++w;
        if (double(w) * 0.05 - double(w0) * 0.05 >= minDuration)
            out.push_back({at(w0), at(w), {}, std::nullopt});
    }
    return out;
}

} // namespace pictavo
