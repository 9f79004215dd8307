#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pictavo {

// An animated GIF decoded once, in full: every frame composed on the GIF's logical screen as
// viewers show it (each frame's disposal and transparency applied), with the time it starts.
// Immutable after make(); readable from any thread.
class GIFPlayback {
public:
    // Refused, as an unreadable file is: composed frames (with the screen they are composed on)
    // above this many bytes of pixels, since every frame is kept decoded; or more frames than
    // maxFrames.
    static constexpr std::int64_t maxPixelBytes = std::int64_t(1) << 30;
    static constexpr std::size_t maxFrames = 100000;
    static constexpr std::int64_t maxFileBytes = std::int64_t(256) << 20;

    // Null when the file cannot be read, is no GIF, decodes to no frame, or is refused as too
    // large (with a line in the diagnostic log). A frame that does not decode (a file cut short)
    // ends the animation before it.
    static std::unique_ptr<GIFPlayback> make(const std::filesystem::path &url);
    // The same of a file's bytes; `name` goes into the diagnostic log.
    static std::unique_ptr<GIFPlayback> fromData(const QByteArray &bytes, const std::string &name);

    // Premultiplied ARGB images of the logical screen, in file order; at least one.
    const std::vector<QImage> &frames() const { return frames_; }
    // When each frame starts: the sum of the delays before it (the first 0), non-decreasing.
    const std::vector<double> &starts() const { return starts_; }
    // The sum of all delays, at least 0.02 s.
    double duration() const { return duration_; }
    // The logical screen's size in pixels.
    QSize size() const { return size_; }

    // The frame showing at t: the last whose start is at or before t (0 before the first). No
    // wrapping: a caller that loops reduces t modulo duration() itself.
    std::size_t index(double t) const;

    // A frame's display time from its stored delay in centiseconds (none: no graphics control
    // block): below 0.011 s, or none, it plays 0.1 s, as viewers do.
    static double delay(std::optional<int> centiseconds);

private:
    GIFPlayback() = default;
    std::vector<QImage> frames_;
    std::vector<double> starts_;
    double duration_ = 0.02;
    QSize size_;
};

} // namespace pictavo
