/*
 * Reads and writes 16 kHz mono WAV files by hand, and produces such samples from other media. Both
 * the check and the reader go through one chunk walk, which validates the format and yields where
 * the samples lie, so they accept the same headers. Extraction pulls float stereo from the audio
 * reader in blocks of up to one second, passes them through a resampler that also mixes down to
 * mono, and finally drains it. Failures come back as none or false rather than as exceptions.
 */
#include "media/SpeechAudio.h"

#include "platform/AudioReader.h"

#include <QFile>

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace pictavo::SpeechAudio {

namespace {

constexpr int headerSize = 44;

void put16(char *p, std::uint16_t v) {
    p[0] = char(v & 0xff);
    p[1] = char(v >> 8);
}
void put32(char *p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = char((v >> (8 * i)) & 0xff);
}
std::uint32_t get32(const unsigned char *p) {
    // The top byte is widened to unsigned first: shifted as an int, a value of 0x80 or more would
    // reach the sign bit.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}
std::uint16_t get16(const unsigned char *p) {
    return std::uint16_t(p[0] | (p[1] << 8));
}

// The offset and size of the data chunk of a 16 kHz mono 16-bit PCM WAV file.
std::optional<std::pair<qint64, qint64>> speechData(QFile &f) {
    unsigned char riff[12];
    if (f.read(reinterpret_cast<char *>(riff), 12) != 12 || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0)
        return std::nullopt;
    bool formatOk = false;
    for (;;) {
        unsigned char chunk[8];
        if (f.read(reinterpret_cast<char *>(chunk), 8) != 8)
            return std::nullopt;
        // Held in 64 bits so that adding a chunk size near 4 GiB to the file position cannot
        // overflow.
        const qint64 size = get32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            unsigned char fmt[16];
            if (size < 16 || f.read(reinterpret_cast<char *>(fmt), 16) != 16)
                return std::nullopt;
            formatOk = get16(fmt) == 1 && get16(fmt + 2) == 1 && get32(fmt + 4) == sampleRate &&
                       get16(fmt + 14) == 16;
            // Skips any format extension and the pad byte that follows an odd-sized chunk: size 18
            // skips 2 more bytes, size 17 skips 1 + 1.
            if (!f.seek(f.pos() + size - 16 + (size & 1)))
                return std::nullopt;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // The format chunk has to come before the data, or the samples' layout is unknown.
            if (!formatOk)
                return std::nullopt;
            // A declared size beyond the end of the file is cut to the bytes present: 1000
            // declared with 600 left gives 600.
            return std::pair{f.pos(), std::min(size, f.size() - f.pos())};
        } else if (!f.seek(f.pos() + size + (size & 1))) {
            return std::nullopt;
        }
    }
}

} // namespace

bool isSpeechWav(const std::filesystem::path &path) {
    QFile f(QString::fromStdString(path.string()));
    return f.open(QIODevice::ReadOnly) && speechData(f).has_value();
}

std::optional<std::vector<std::int16_t>> readSpeechWav(const std::filesystem::path &path) {
    QFile f(QString::fromStdString(path.string()));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const auto data = speechData(f);
    if (!data)
        return std::nullopt;
    // An odd last byte is dropped: 7 bytes give 3 samples, and 6 bytes are read.
    std::vector<std::int16_t> samples(std::size_t(data->second / 2));
    const qint64 bytes = qint64(samples.size() * 2);
    if (!f.seek(data->first) || f.read(reinterpret_cast<char *>(samples.data()), bytes) != bytes)
        return std::nullopt;
    return samples;
}

bool writeSpeechWav(const std::filesystem::path &path, const std::vector<std::int16_t> &samples) {
    const std::uint32_t bytes = std::uint32_t(samples.size() * 2);
    char h[headerSize];
    std::memcpy(h, "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes, hence 44 - 8 = 36 plus the data; 16000
    // samples give 32036.
    put32(h + 4, 36 + bytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);
    put16(h + 20, 1); // PCM
    put16(h + 22, 1); // mono
    put32(h + 24, sampleRate);
    put32(h + 28, sampleRate * 2);
    put16(h + 32, 2);
    put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    put32(h + 40, bytes);
    QFile f(QString::fromStdString(path.string()));
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           f.write(h, headerSize) == headerSize &&
           f.write(reinterpret_cast<const char *>(samples.data()), bytes) == qint64(bytes);
}

std::optional<std::vector<std::int16_t>> extract(const std::filesystem::path &source, double from,
                                                 std::optional<double> to) {
    const auto reader = AudioReader::open(source);
    if (!reader)
        return std::nullopt;
    if (from > 0)
        reader->seek(from);
    constexpr int inRate = AudioReader::sampleRate;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    SwrContext *swr = nullptr;
    if (swr_alloc_set_opts2(&swr, &mono, AV_SAMPLE_FMT_S16, sampleRate, &stereo, AV_SAMPLE_FMT_FLT,
                            inRate, 0, nullptr) < 0 ||
        swr_init(swr) < 0) {
        swr_free(&swr);
        return std::nullopt;
    }
    // Frames still to read at 48 kHz; unbounded without an end.
    std::size_t left =
        to ? std::size_t(std::max(0.0, *to - std::max(from, 0.0)) * inRate + 0.5) : SIZE_MAX;
    std::vector<std::int16_t> out;
    std::vector<float> block(std::size_t(inRate) * AudioReader::channels);
    // One second of input gives about 16000 samples; the extra room takes output held back from
    // earlier calls.
    std::vector<std::int16_t> converted(std::size_t(sampleRate) + 256);
    for (;;) {
        // A range of 1 to 2.5 s is 72000 frames: passes of 48000 and 24000, then one wanting 0,
        // which ends the loop.
        const std::size_t want = std::min<std::size_t>(inRate, left);
        const std::size_t got = want ? reader->read(block.data(), want) : 0;
        left -= got;
        const auto *in = reinterpret_cast<const std::uint8_t *>(block.data());
        auto *dst = reinterpret_cast<std::uint8_t *>(converted.data());
        // With nothing read, the null input tells the resampler that the sound has ended, so it
        // starts to flush.
        const int n = swr_convert(swr, &dst, int(converted.size()), got ? &in : nullptr, int(got));
        if (n > 0)
            out.insert(out.end(), converted.begin(), converted.begin() + n);
        // A short read means the source ran out; a want of 0 means the range is complete.
        if (got < want || want == 0) {
            // Drain what the resampler holds back.
            while (true) {
                const int m = swr_convert(swr, &dst, int(converted.size()), nullptr, 0);
                if (m <= 0)
                    break;
                out.insert(out.end(), converted.begin(), converted.begin() + m);
            }
            break;
        }
    }
    swr_free(&swr);
    return out;
}

} // namespace pictavo::SpeechAudio
