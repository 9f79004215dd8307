/*
 * Finds the frame showing at a time in run_, a window of consecutively decoded frames, and feeds
 * that window from the decoder when it falls short. shown() lets reach() choose between the frames
 * kept, decoding on and a seek, then decodes until a frame lies past the target; after() steps one
 * frame on from a kept one. Both end in answer(), which makes the image. They change the run and
 * the decoder's position without a lock, so calls must not overlap.
 */
#include "video/playback/ExactFrames.h"

#include <QColorSpace>

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/pixdesc.h>
}

#include <cmath>

namespace pictavo {

namespace {

bool isCancelled(const ExactFrames::Watch *watch) {
    return watch && watch->cancelled && watch->cancelled();
}

bool hasAlpha(const AVFrame *frame) {
    const AVPixFmtDescriptor *desc = av_pix_fmt_desc_get(AVPixelFormat(frame->format));
    // An unknown format counts as having alpha, so its image goes on being blended.
    return !desc || (desc->flags & AV_PIX_FMT_FLAG_ALPHA);
}

// The same pixels as an opaque image: the converter writes full alpha for a source without any.
// The view keeps a copy of `image` (and so its pixels) alive.
QImage opaqueView(const QImage &image) {
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        return image;
    // Copying a QImage shares its pixels and constBits() does not detach, so only a small object
    // is allocated here.
    auto *kept = new QImage(image);
    QImage view(
        kept->constBits(), kept->width(), kept->height(), kept->bytesPerLine(),
        QImage::Format_RGB32, [](void *owner) { delete static_cast<QImage *>(owner); }, kept);
    if (view.isNull()) {
        delete kept;
        return image;
    }
    view.setColorSpace(image.colorSpace());
    view.setDevicePixelRatio(image.devicePixelRatio());
    return view;
}

} // namespace

ExactFrames::ExactFrames(std::unique_ptr<MovieDecoder> decoder, std::size_t maxBytes, double slack)
    : decoder_(std::move(decoder)), maxBytes_(maxBytes), slack_(slack) {}

bool ExactFrames::append(double pts, AVFramePtr frame) {
    if (!run_.empty() && pts < run_.back().pts)
        return false; // a stray timestamp would break the run's order
    std::size_t bytes = 0;
    // Counts the whole buffers the frame holds, padding included, as that is the memory it keeps
    // in use.
    for (const AVBufferRef *buf : frame->buf)
        if (buf)
            bytes += buf->size;
    bytes_ += bytes;
    run_.push_back({pts, std::move(frame), bytes});
    // Two frames stay whatever their size: shown() stops at the first frame past its target and
    // answers with the one before it.
    while (bytes_ > maxBytes_ && run_.size() > 2) {
        bytes_ -= run_.front().bytes;
        run_.pop_front();
    }
    return true;
}

std::optional<QImage> ExactFrames::frame(double seconds) {
    std::optional<Shown> s = shown(seconds);
    if (!s)
        return std::nullopt;
    return std::move(s->image);
}

std::optional<ExactFrames::Shown> ExactFrames::answer(std::size_t index) {
    const Decoded &d = run_[index];
    Shown out;
    out.pts = d.pts;
    if (index > 0)
        out.previous = run_[index - 1].pts;
    // lastImage_ outlives seeks and dropped frames, so a frame decoded a second time still gives
    // its earlier image.
    if (lastImage_ && lastImage_->first == d.pts) {
        out.image = lastImage_->second;
        return out;
    }
    std::optional<QImage> image = imageOf(*decoder_, d.frame.get());
    if (!image)
        return std::nullopt;
    lastImage_ = std::make_pair(d.pts, *image);
    out.image = std::move(*image);
    return out;
}

std::optional<QImage> ExactFrames::imageOf(MovieDecoder &decoder, const AVFrame *frame) const {
    std::optional<QImage> image = decoder.image(frame);
    if (image && opaqueImages_ && !hasAlpha(frame))
        image = opaqueView(*image);
    return image;
}

ExactFrames::Reach ExactFrames::reach(double seconds) const {
    const double target = seconds + slack_;
    const bool startsBefore = !run_.empty() && run_.front().pts <= target;
    // A frame past the target proves which one shows before it; at the movie's end the last frame
    // holds for any later time.
    if (startsBefore && (run_.back().pts > target || decoder_->ended()))
        return Reach::kept;
    // With frames from 4.0 to 5.0 kept and the default slack, 6.9 decodes on, while 7.5 seeks
    // unless the last seek was for 7.5 or later. That exception lets a decode stopped far before
    // its goal go on instead of starting over from the keyframe.
    if (startsBefore && (target - run_.back().pts <= forwardWindow || seconds <= seekedFor_))
        return Reach::onward;
    return Reach::seek;
}

bool ExactFrames::seeksFor(double seconds) const {
    return decoder_ && std::isfinite(seconds) && reach(seconds) == Reach::seek;
}

std::optional<ExactFrames::Shown> ExactFrames::shown(double seconds, const Watch *watch) {
    if (!decoder_ || !std::isfinite(seconds))
        return std::nullopt;
    const double target = seconds + slack_;
    const Reach how = reach(seconds);
    if (how != Reach::kept) {
        bool sought = false;
        if (how == Reach::seek) {
            decoder_->seek(seconds);
            // The frames kept no longer adjoin what the decoder gives next, and run_ must stay
            // consecutive.
            run_.clear();
            bytes_ = 0;
            ++seeks_;
            seekedFor_ = seconds;
            sought = true;
        }
        double pts = 0;
        while (AVFramePtr f = decoder_->next(&pts)) {
            append(pts, std::move(f));
            if (pts > target)
                break;
            // Asked once the frame is in run_, so a cancelled decode leaves its work for the next
            // call to go on from.
            if (isCancelled(watch))
                return std::nullopt;
            // The keyframe before a far time: a picture close by while the rest decodes.
            if (sought && run_.size() == 1 && watch && watch->preview) {
                if (std::optional<Shown> first = answer(0))
                    watch->preview(*first);
            }
        }
    }
    if (run_.empty())
        return std::nullopt;
    // Stays 0 when even the oldest frame is later than the target, as for a time before the
    // movie's first frame.
    std::size_t index = 0;
    for (std::size_t k = 0; k < run_.size(); ++k) {
        if (run_[k].pts > target)
            break;
        index = k;
    }
    return answer(index);
}

std::optional<ExactFrames::Shown> ExactFrames::after(double pts, const Watch *watch) {
    if (!decoder_ || isCancelled(watch))
        return std::nullopt;
    std::size_t k = 0;
    // Compared exactly, so pts must be a value taken from an earlier answer, not a computed time.
    while (k < run_.size() && run_[k].pts != pts)
        ++k;
    if (k == run_.size())
        return std::nullopt;
    if (k + 1 == run_.size()) {
        double next = 0;
        AVFramePtr f = decoder_->next(&next);
        if (!f)
            return std::nullopt;
        // append() accepts an equal time, so a repeated timestamp is refused here: it would not
        // move forward.
        if (next <= pts || !append(next, std::move(f)))
            return std::nullopt;
        // The oldest frames may have gone to make room: the new one is the last.
        return answer(run_.size() - 1);
    }
    return answer(k + 1);
}

} // namespace pictavo
