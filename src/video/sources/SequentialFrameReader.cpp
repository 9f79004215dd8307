/*
 * Finds the frame showing at a source time by decoding forward, holding at most two decoded
 * frames: the one showing and one read ahead. frame() and decoded() both go through advance(), so
 * a time asked of one moves the other on as well. frame() then converts the showing frame and
 * keeps the resulting image for repeats. Nothing here decodes backwards, so an earlier time gets
 * the frame already reached.
 */
#include "video/sources/SequentialFrameReader.h"

#include "video/sources/FrameImage.h"
#include "video/sources/MovieDecoder.h"

#include <QSize>

#include <algorithm>
#include <cmath>

namespace pictavo {

// Held by the reader's state (outside an anonymous namespace for that reason).
namespace framereader {
using FramePtr = AVFramePtr;

struct Timed {
    double pts = 0;
    FramePtr frame;
};
} // namespace framereader

using framereader::FramePtr;
using framereader::Timed;

struct SequentialFrameReader::Impl {
    std::unique_ptr<MovieDecoder> decoder;
    double rangeEnd = 0; // source seconds; frames after it end the range

    std::optional<Timed> pending; // decoded ahead, not due yet
    std::optional<Timed> lastPB;  // the frame showing
    // The last image made, keyed by its frame's time.
    std::optional<std::pair<double, QImage>> lastCG;
    bool finished = false;
};

SequentialFrameReader::SequentialFrameReader() : d(std::make_unique<Impl>()) {}
SequentialFrameReader::~SequentialFrameReader() = default;

std::unique_ptr<SequentialFrameReader> SequentialFrameReader::make(const std::filesystem::path &url,
                                                                   double from, double to) {
    if (!std::isfinite(from) || !std::isfinite(to))
        return nullptr;
    std::unique_ptr<SequentialFrameReader> reader(new SequentialFrameReader);
    Impl &i = *reader->d;
    i.decoder = MovieDecoder::open(url);
    if (!i.decoder)
        return nullptr;
    const double start = std::max(from, 0.0);
    // From 2 to 5 the end is 2 + 3 + 0.5 = 5.5; an empty or reversed range still gets 0.55 s, so 2
    // to 2 ends at 2.55.
    i.rangeEnd = start + std::max(to - start, 0.05) + 0.5;
    // The seek can land on a keyframe before the start; the first advance() then decodes through
    // the frames in between.
    if (start > 0)
        i.decoder->seek(start);
    return reader;
}

bool SequentialFrameReader::advance(double t) {
    Impl &i = *d;
    // A time that is no number reads nothing further.
    const double horizon = std::isnan(t) ? -INFINITY : t + tolerance;
    // Each round promotes the pending frame or decodes one more. With frames at 0, 0.04 and 0.08
    // and t = 0.03, the horizon is 0.047: 0.04 ends up showing and 0.08 waits in pending.
    while (!i.finished) {
        if (i.pending) {
            if (horizon >= i.pending->pts) {
                i.lastPB = std::move(i.pending);
                // A moved-from optional still counts as holding a value, so without the reset the
                // loop would promote the emptied frame.
                i.pending.reset();
                continue;
            }
            break;
        }
        double pts = 0;
        FramePtr f = i.decoder->next(&pts);
        if (!f) {
            i.finished = true;
            break;
        }
        if (pts > i.rangeEnd) {
            i.finished = true;
            break;
        }
        if (pts > horizon) {
            i.pending = Timed{pts, std::move(f)};
            break;
        }
        i.lastPB = Timed{pts, std::move(f)};
    }
    return i.lastPB.has_value();
}

AVFramePtr SequentialFrameReader::decoded(double t) {
    if (!advance(t))
        return nullptr;
    // The clone refers to the same buffers, so the caller's frame stays valid after later advances
    // replace lastPB.
    return AVFramePtr(av_frame_clone(d->lastPB->frame.get()));
}

std::optional<QImage> SequentialFrameReader::frame(double t) {
    Impl &i = *d;
    if (!advance(t))
        return std::nullopt;
    if (i.lastCG && i.lastCG->first == i.lastPB->pts)
        return i.lastCG->second;
    FramePtr bgra = i.decoder->bgra(i.lastPB->frame.get());
    std::optional<QImage> image = bgra ? cgImage(bgra.get(), zeroCopy) : std::nullopt;
    // A failed conversion is not remembered, so asking again tries again.
    if (image)
        i.lastCG = std::make_pair(i.lastPB->pts, *image);
    return image;
}

std::optional<double> SequentialFrameReader::shownTime() const {
    if (!d->lastPB)
        return std::nullopt;
    return d->lastPB->pts;
}

std::optional<QImage> SequentialFrameReader::cgImage(const AVFrame *bgra, bool zeroCopy) {
    return zeroCopy ? FrameImage::shared(bgra) : FrameImage::copied(bgra);
}

QColorSpace SequentialFrameReader::bufferColorSpace(const AVFrame *frame) {
    return FrameImage::colorSpace(frame);
}

} // namespace pictavo
