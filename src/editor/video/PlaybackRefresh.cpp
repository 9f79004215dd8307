/*
 * Drives the playhead between track frames and formats the time shown beside it. setLinkActive
 * starts a timer whose timeouts run playheadLinkTick, which reads its input through the hooks,
 * lets tick choose a head time, then passes that to the sink and logs it. tick carries state from
 * one call to the next: the last timebase sample, the anchor and the last time written as
 * timecode. Stopping the link drops the first two, so a restart begins from the track's time.
 */
#include "editor/video/PlaybackRefresh.h"

#include "platform/ScreenFrameRate.h"
#include "video/playback/HostClock.h"
#include "video/playback/TrackTimeline.h"

#include <QTimer>
#include <cmath>

namespace pictavo {

QString PlaybackRefresh::timecodeText(double seconds) {
    const double x = std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0;
    // std::llround rounds half away from zero; the clamp keeps a huge time from overflowing.
    const long long c = std::llround(std::min(x, 1e12) * 100);
    // Rounding comes before the split, so the seconds never show as 60: 59.996 s becomes 6000
    // hundredths and reads 01:00.00.
    const long long minutes = c / 6000;
    const long long secs = c / 100 - minutes * 60;
    return QString::asprintf("%02lld:%02lld.%02lld", minutes, secs, c % 100);
}

double PlaybackRefresh::timecodeTotal(const TrackTimeline &tl) {
    const double tail = std::max(tl.tailExtension, 0.0);
    if (tl.baseHidden)
        return std::max(tail, 0.01);
    return removedranges::keptLength(tl.trimIn, tl.trimOut, tl.removedRanges) + tail;
}

bool PlaybackRefresh::baseGap(const TrackTimeline &tl, double t) {
    if (tl.clips.size() >= 2)
        return false;
    // The 0.001 margins keep a time lying on a trim edge, give or take rounding, from counting as
    // a gap.
    return tl.baseHidden || (tl.tailExtension > 0.001 && t > tl.trimOut + 0.001) ||
           t < tl.trimIn - 0.001;
}

PlaybackRefresh::PlaybackRefresh(Hooks hooks, Clock clock)
    : hooks_(std::move(hooks)), clock_(std::move(clock)) {
    interval_ = primaryScreenFrameSeconds();
}

PlaybackRefresh::~PlaybackRefresh() = default;

double PlaybackRefresh::now() const {
    return clock_ ? clock_() : hostSeconds();
}

std::optional<PlaybackRefresh::Tick> PlaybackRefresh::tick(const TickInput &in) {
    const double target = in.target;
    double a = std::numeric_limits<double>::quiet_NaN();
    HeadSource source = HeadSource::anchor;
    // A real answer also becomes the anchor, so later extrapolation carries on from the GPU's
    // position.
    if (in.timebase && std::isfinite(*in.timebase)) {
        a = *in.timebase;
        lastSample_ = Sample{a, target, in.rate};
        anchor_ = lastSample_;
        source = HeadSource::timebase;
    } else if (lastSample_ && target - lastSample_->host < bridgeSeconds) {
        // The sample is not renewed here, so the bridging limit runs from the last real answer. A
        // sample of 10 s at host 100, rate 1, gives 10.1 for target 100.1.
        a = lastSample_->t + lastSample_->rate * (target - lastSample_->host);
        source = HeadSource::bridged;
    }
    const double host = now();
    // Tested after the other sources because a fresh hold overrides both. Forgetting the sample
    // keeps later ticks from bridging out of a time before the hold.
    if (in.hold && host - in.hold->second < holdSeconds) {
        lastSample_.reset();
        a = in.hold->first;
        source = HeadSource::held;
    }
    if (!std::isfinite(a)) {
        // An anchor that drifted (or was made of no number) follows the track's own time.
        if (!anchor_ || !(std::abs(anchor_->t + (host - anchor_->host) * anchor_->rate -
                                   in.trackTime) <= reanchorDrift))
            anchor_ = Sample{in.trackTime, host, in.rate};
        // Drift was measured at the present host time, but the head is placed at the target, when
        // the frame is due to show.
        a = anchor_->t + (target - anchor_->host) * anchor_->rate;
        source = HeadSource::anchor;
    }
    if (!std::isfinite(a))
        return std::nullopt;
    Tick out{a, source, false};
    // The stored time changes only on a write, so small moves add up: steps of 0.004 s write on
    // every third tick. The absolute difference catches backward jumps too.
    if (std::abs(a - lastLinkTimecodeT_) >= timecodeStep) {
        lastLinkTimecodeT_ = a;
        out.writeTimecode = true;
    }
    return out;
}

void PlaybackRefresh::setLinkActive(bool active, double trackTime, double rate) {
    if (!active) {
        delete playheadLink_;
        playheadLink_ = nullptr;
        anchor_.reset();
        lastSample_.reset();
        return;
    }
    if (playheadLink_)
        return;
    anchor_ =
        Sample{std::isfinite(trackTime) ? trackTime : 0.0, now(), std::isfinite(rate) ? rate : 1.0};
    playheadLink_ = new QTimer(this);
    playheadLink_->setTimerType(Qt::PreciseTimer);
    // Rounded to whole milliseconds, so 1/60 s becomes 17. The floor of 1 matters because a zero
    // interval would make the timer fire without pause.
    playheadLink_->setInterval(std::max(1, int(std::lround(interval_ * 1000))));
    connect(playheadLink_, &QTimer::timeout, this, [this] { playheadLinkTick(now() + interval_); });
    playheadLink_->start();
}

void PlaybackRefresh::playheadLinkTick(double target) {
    const double fired = now();
    std::optional<TickInput> in = hooks_.read ? hooks_.read(target) : std::nullopt;
    if (!in)
        return;
    in->target = target;
    const std::optional<Tick> t = tick(*in);
    if (!t)
        return;
    if (hooks_.sink && hooks_.sink->playhead)
        hooks_.sink->playhead(t->t);
    if (t->writeTimecode)
        writeTimecode(t->t);
    // Trimming in batches: at 900 samples the oldest 300 go at once, instead of one on every draw.
    if (headLog_.size() >= headLogCap)
        headLog_.erase(headLog_.begin(), headLog_.end() - std::ptrdiff_t(headLogKeep));
    headLog_.push_back({target, (now() - fired) * 1000, t->t, int(t->source)});
}

void PlaybackRefresh::writeTimecode(double t) const {
    if (!hooks_.sink || !hooks_.sink->timecode)
        return;
    hooks_.sink->timecode(timecodeText(t), timecodeText(hooks_.total ? hooks_.total() : 0.01));
}

} // namespace pictavo
