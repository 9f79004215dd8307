#include "video/playback/ExactFrames.h"

extern "C" {
#include <libavutil/buffer.h>
}

namespace pictavo {

ExactFrames::ExactFrames(std::unique_ptr<MovieDecoder> decoder, std::size_t maxBytes)
    : decoder_(std::move(decoder)), maxBytes_(maxBytes) {}

void ExactFrames::append(double pts, AVFramePtr frame) {
    if (!run_.empty() && pts < run_.back().pts)
        return; // a stray timestamp would break the run's order
    std::size_t bytes = 0;
    for (const AVBufferRef *buf : frame->buf)
        if (buf)
            bytes += buf->size;
    bytes_ += bytes;
    run_.push_back({pts, std::move(frame), bytes});
    while (bytes_ > maxBytes_ && run_.size() > 2) {
        bytes_ -= run_.front().bytes;
        run_.pop_front();
    }
}

std::optional<QImage> ExactFrames::frame(double seconds) {
    if (!decoder_ || !std::isfinite(seconds))
        return std::nullopt;
    const double target = seconds + tolerance;
    const bool startsBefore = !run_.empty() && run_.front().pts <= target;
    const bool covered = startsBefore && (run_.back().pts > target || decoder_->ended());
    if (!covered) {
        const bool onward = startsBefore && target - run_.back().pts <= forwardWindow;
        if (!onward) {
            decoder_->seek(seconds);
            run_.clear();
            bytes_ = 0;
            ++seeks_;
        }
        double pts = 0;
        while (AVFramePtr f = decoder_->next(&pts)) {
            append(pts, std::move(f));
            if (pts > target)
                break;
        }
    }
    if (run_.empty())
        return std::nullopt;
    const Decoded *shown = &run_.front();
    for (const Decoded &d : run_) {
        if (d.pts > target)
            break;
        shown = &d;
    }
    if (lastImage_ && lastImage_->first == shown->pts)
        return lastImage_->second;
    std::optional<QImage> image = decoder_->image(shown->frame.get());
    if (image)
        lastImage_ = std::make_pair(shown->pts, *image);
    return image;
}

} // namespace pictavo
