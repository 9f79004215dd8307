#include "video/playback/FrameFetcher.h"

#include "video/playback/DecodePriority.h"
#include "video/playback/ExactFrames.h"
#include "video/sources/MovieDecoder.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace pictavo {

std::unique_ptr<FrameFetcher> FrameFetcher::open(const std::filesystem::path &movie, double slack,
                                                 Deliver deliver) {
    std::unique_ptr<MovieDecoder> decoder;
    std::thread opener([&] {
        yieldToTheGUIThread();
        decoder = MovieDecoder::open(movie, decoderThreads);
    });
    opener.join();
    if (!decoder)
        return nullptr;
    auto frames = std::make_unique<ExactFrames>(std::move(decoder), keptBytes, slack);
    frames->setOpaqueImages(true); // only drawn: an opaque frame draws without blending
    // One thread of its own: its decoding runs on the thread that asks, which does not yield.
    auto quick = MovieDecoder::open(movie, 1);
    return std::make_unique<FrameFetcher>(std::move(frames), slack, std::move(deliver),
                                          std::move(quick));
}

FrameFetcher::FrameFetcher(std::unique_ptr<ExactFrames> frames, double slack, Deliver deliver,
                           std::unique_ptr<MovieDecoder> quick)
    : frames_(std::move(frames)), slack_(slack), deliver_(std::move(deliver)),
      quick_(std::move(quick)) {
    thread_ = std::thread([this] {
        yieldToTheGUIThread();
        run();
    });
    if (quick_)
        quickThread_ = std::thread([this] { runQuick(); });
}

FrameFetcher::~FrameFetcher() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    answered_.notify_all();
    quickWake_.notify_all();
    if (thread_.joinable())
        thread_.join();
    if (quickThread_.joinable())
        quickThread_.join();
}

std::uint64_t FrameFetcher::request(double seconds) {
    std::uint64_t id;
    {
        std::lock_guard lock(mutex_);
        id = ++requested_;
        pending_ = seconds;
    }
    wake_.notify_all();
    return id;
}

std::optional<FrameFetcher::Answer> FrameFetcher::ready(double seconds) {
    if (!std::isfinite(seconds))
        return std::nullopt;
    std::unique_lock lock(mutex_);
    const double target = seconds + slack_;
    std::optional<std::size_t> at;
    for (std::size_t k = 0; k < ready_.size() && ready_[k].pts <= target; ++k)
        at = k;
    // The last ready frame shows at a time only when the next one is known to come later.
    if (!at || (*at + 1 == ready_.size() && !readyEnds_))
        return std::nullopt;
    readPos_ = ready_[*at].pts;
    Answer out = ready_[*at];
    const bool wake = wantsAhead();
    lock.unlock();
    if (wake)
        wake_.notify_all();
    return out;
}

std::optional<FrameFetcher::Answer> FrameFetcher::awaitExact(std::uint64_t request, int timeoutMs) {
    std::unique_lock lock(mutex_);
    answered_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                       [&] { return quit_ || settled_ >= request; });
    if (lastExact_ && lastExact_->request >= request)
        return lastExact_;
    return std::nullopt;
}

std::uint64_t FrameFetcher::lastRequest() const {
    std::lock_guard lock(mutex_);
    return requested_;
}

int FrameFetcher::dropped() const {
    std::lock_guard lock(mutex_);
    return dropped_;
}

bool FrameFetcher::wantsAhead() const {
    if (ready_.empty() || readyEnds_ || aheadStuck_)
        return false;
    const auto ahead = std::count_if(ready_.begin(), ready_.end(),
                                     [&](const Answer &a) { return a.pts > readPos_; });
    return std::size_t(ahead) < aheadFrames;
}

void FrameFetcher::keep(const Answer &frame, std::optional<double> previous) {
    const bool follows = !ready_.empty() && previous && *previous == ready_.back().pts;
    const bool known = std::any_of(ready_.begin(), ready_.end(),
                                   [&](const Answer &a) { return a.pts == frame.pts; });
    if (known)
        return;
    if (!follows) {
        ready_.clear();
        readyEnds_ = false;
        aheadStuck_ = false;
    }
    ready_.push_back(frame);
    while (ready_.size() > behindFrames + 1 + aheadFrames && ready_.front().pts < readPos_)
        ready_.pop_front();
}

void FrameFetcher::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return quit_ || pending_ || wantsAhead(); });
        if (quit_)
            return;
        if (pending_)
            serve(lock);
        else
            decodeAhead(lock);
    }
}

// A decode for request `id` stops once a later request came (or the fetcher goes).
ExactFrames::Watch FrameFetcher::watchFor(std::uint64_t id) {
    ExactFrames::Watch watch;
    watch.cancelled = [this, id] {
        std::lock_guard guard(mutex_);
        return quit_ || requested_ != id;
    };
    return watch;
}

// Answers the latest request; lock held on entry and on return.
void FrameFetcher::serve(std::unique_lock<std::mutex> &lock) {
    const double seconds = *pending_;
    pending_.reset();
    const std::uint64_t id = requested_;
    const bool quick = quick_ && frames_->seeksFor(seconds);
    if (quick) {
        quickWanted_.emplace(id, seconds);
        quickWake_.notify_all();
    }
    lock.unlock();
    ExactFrames::Watch watch = watchFor(id);
    if (!quick_)
        watch.preview = [&](const ExactFrames::Shown &first) {
            deliver_(Answer{id, seconds, first.pts, first.image, false});
        };
    const std::optional<ExactFrames::Shown> shown = frames_->shown(seconds, &watch);
    lock.lock();
    // The first picture goes out before the exact one (it is quick: the wait is short).
    if (quick)
        answered_.wait(lock, [&] { return quit_ || quickDone(id); });
    if (requested_ != id) {
        ++dropped_;
        return;
    }
    if (!shown) {
        settled_ = id;
        answered_.notify_all();
        return;
    }
    const Answer exact{id, seconds, shown->pts, shown->image, true};
    readPos_ = shown->pts;
    keep(exact, shown->previous);
    lock.unlock();
    deliver_(exact); // before a waiter hears of it: every answer is out when awaitExact returns
    lock.lock();
    lastExact_ = exact;
    settled_ = std::max(settled_, id);
    answered_.notify_all();
}

bool FrameFetcher::quickDone(std::uint64_t id) const {
    return quickSettled_ >= id || requested_ != id;
}

// The keyframe before a far time, decoded at the GUI thread's priority while the exact frame
// decodes. Delivered under the lock, while the exact answer waits for it: never after it.
void FrameFetcher::runQuick() {
    std::unique_lock lock(mutex_);
    for (;;) {
        quickWake_.wait(lock, [&] { return quit_ || quickWanted_; });
        if (quit_)
            return;
        const auto [id, seconds] = *quickWanted_;
        quickWanted_.reset();
        lock.unlock();
        quick_->seek(seconds);
        double pts = 0;
        std::optional<QImage> image;
        if (AVFramePtr first = quick_->next(&pts); first && pts <= seconds + slack_)
            image = frames_->imageOf(*quick_, first.get());
        lock.lock();
        if (image && requested_ == id && !quit_)
            deliver_(Answer{id, seconds, pts, std::move(*image), false});
        quickSettled_ = std::max(quickSettled_, id);
        answered_.notify_all();
    }
}

// Decodes the frame after the last ready one; lock held on entry and on return.
void FrameFetcher::decodeAhead(std::unique_lock<std::mutex> &lock) {
    const double from = ready_.back().pts;
    const std::uint64_t id = requested_;
    lock.unlock();
    const ExactFrames::Watch watch = watchFor(id);
    const std::optional<ExactFrames::Shown> next = frames_->after(from, &watch);
    const bool ended = frames_->ended();
    lock.lock();
    if (requested_ != id || ready_.empty() || ready_.back().pts != from)
        return; // a request came: the ready frames are its own now
    if (!next) {
        if (ended)
            readyEnds_ = true;
        else
            aheadStuck_ = true;
        return;
    }
    keep(Answer{id, next->pts, next->pts, next->image, true}, next->previous);
}

} // namespace pictavo
