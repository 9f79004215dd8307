// Pauses of an audio file found by their energy.
#include "media/Transcriber.h"

#include "platform/AudioReader.h"

#include <algorithm>
#include <cmath>

namespace pictavo {

std::vector<Transcriber::Segment> Transcriber::detectSilences(const std::filesystem::path &audio,
                                                              double minDuration) {
    std::vector<Segment> out;
    const auto reader = AudioReader::open(audio);
    if (!reader)
        return out;
    constexpr int rate = AudioReader::sampleRate;
    constexpr int channels = AudioReader::channels;
    constexpr std::size_t window = std::max(1, int(rate * 0.05));

    // One root-mean-square value per whole window of the first channel; the file streams
    // through in one-second blocks and a partial window at the end is dropped.
    std::vector<double> rms;
    std::vector<float> block(std::size_t(rate) * channels);
    double sum = 0;
    std::size_t inWindow = 0;
    for (;;) {
        const std::size_t frames = reader->read(block.data(), rate);
        for (std::size_t f = 0; f < frames; ++f) {
            const double s = block[f * channels];
            sum += s * s;
            if (++inWindow == window) {
                rms.push_back(std::sqrt(sum / double(window)));
                sum = 0;
                inWindow = 0;
            }
        }
        if (frames < std::size_t(rate))
            break;
    }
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
