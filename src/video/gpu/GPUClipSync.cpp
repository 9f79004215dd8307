/*
 * Keeps a set of movie players at the timeline's time and derives a clock from one of them. Each
 * sync() first checks that the clips still match their annotations, then starts, corrects or
 * pauses each player, and finally decides whether playback is engaged. Once engaged, hosts may
 * show and the master clip's position, mapped back to timeline time, serves as the clock. Items
 * are shared pointers so that a seek finishing late can tell whether its item still exists.
 */
#include "video/gpu/GPUClipSync.h"

#include <algorithm>
#include <cmath>

namespace pictavo {

namespace {

// A clip is played from slightly before its start to slightly after its end, so that the
// first and last frames are not missed by a tick's rounding.
constexpr double windowSlack = 0.02;
// Clips starting later than this are positioned at construction; earlier ones by the first sync.
constexpr double prepositionAfter = 0.05;
// A player not yet running counts as in place within this distance of its target.
constexpr double settleDrift = 0.05;
// A running player is corrected only beyond this drift, and at most once per seekInterval.
constexpr double runningDrift = 0.25;
constexpr double seekInterval = 0.5;
// The last target kept this far inside the source's end, so the last frame stays shown.
constexpr double endGuard = 0.034;
// Syncs without movement after which a player counts as stalled.
constexpr int stallLimit = 3;
// Engagement happens at the latest this long after construction.
constexpr double engageAfter = 1.0;

double round3(double v) {
    return std::round(v * 1000) / 1000;
}

} // namespace

std::unique_ptr<GPUClipSync> GPUClipSync::make(std::vector<Clip> clips,
                                               const PlayerFactory &factory, Clock clock) {
    if (clips.empty())
        return nullptr;
    std::unique_ptr<GPUClipSync> s(new GPUClipSync);
    s->clock_ = std::move(clock);
    s->builtAt_ = s->clock_();
    for (Clip &clip : clips) {
        auto item = std::make_shared<Item>();
        item->clip = std::move(clip);
        item->player = factory(item->clip);
        // A later clip waits at its first source frame; an early one is left to the first sync,
        // which seeks straight to its target. The empty completion leaves seekSettled alone, so
        // syncPlaying still has to find the player in place.
        if (item->clip.tIn > prepositionAfter)
            item->player->seek(item->clip.srcIn, [] {});
        s->items_.push_back(std::move(item));
    }
    return s;
}

// Layers from bottom to top, with `to` exclusive. Clips at 2 and 5 give host 2, a gap overlay for
// 3 to 5, host 5 and a top overlay from 6 on; clips at 2 and 3 have no gap between them.
std::vector<GPUClipSync::Layer> GPUClipSync::stacking(const std::vector<Clip> &clips) {
    std::vector<int> indices;
    for (const Clip &c : clips)
        indices.push_back(c.index);
    std::stable_sort(indices.begin(), indices.end());
    std::vector<Layer> layers;
    for (std::size_t i = 0; i < indices.size(); ++i) {
        if (i > 0 && indices[i - 1] + 1 < indices[i])
            layers.push_back({Layer::GapOverlay, -1, indices[i - 1] + 1, indices[i]});
        layers.push_back({Layer::Host, indices[i], 0, 0});
    }
    if (!indices.empty())
        layers.push_back(
            {Layer::TopOverlay, -1, indices.back() + 1, std::numeric_limits<int>::max()});
    return layers;
}

// With srcIn 10, srcOut 14 and tIn 2, time 3 maps to 11, and time 7 would map to 15 but is held at
// 13.966. The inner max keeps the upper bound from falling below srcIn for very short ranges,
// which std::clamp requires.
double GPUClipSync::target(const Clip &c, double outT) {
    const double t = c.srcIn + (outT - c.tIn);
    return std::clamp(t, c.srcIn, std::max(c.srcOut - endGuard, c.srcIn));
}

bool GPUClipSync::inWindow(std::size_t i, double outT) const {
    const Clip &c = items_[i]->clip;
    return c.tIn - windowSlack <= outT && outT <= c.tOut + windowSlack;
}

bool GPUClipSync::hostVisible(std::size_t i) const {
    return engaged_ && items_[i]->inWindow;
}

// seekSettled is kept, but the item is now inactive, so on resuming its position is judged by the
// strict settleDrift again.
void GPUClipSync::deactivate(Item &item) {
    if (!item.active)
        return;
    item.player->pause();
    item.active = false;
    item.advancing = false;
    item.lastPlayerT = -1;
    item.stallTicks = 0;
}

void GPUClipSync::syncPlaying(Item &item, double outT, double rate) {
    const double goal = target(item.clip, outT);
    const double p = item.player->currentTime();
    if (item.active) {
        // Movement of more than a millisecond since the last sync proves that the player runs. A
        // single still tick is tolerated, as syncs can come faster than frames.
        if (p > item.lastPlayerT + 0.001) {
            item.advancing = true;
            item.stallTicks = 0;
        } else if (item.advancing && ++item.stallTicks >= stallLimit) {
            item.advancing = false;
            item.stallTicks = 0;
        }
    }
    item.lastPlayerT = p;
    const double drift = std::abs(p - goal);
    bool correct;
    // A drift of 0.2 is left alone in an active player, where a seek would disturb playback, but
    // corrected in one that is just starting.
    if (item.active) {
        correct = drift > runningDrift;
    } else if (drift <= settleDrift) {
        item.seekSettled = true;
        correct = false;
    } else {
        correct = true;
    }
    const double now = clock_();
    // A correction due too soon after the last seek is dropped for this tick; the next one
    // measures the drift afresh.
    if (correct && now - item.lastSeekAt > seekInterval) {
        item.lastSeekAt = now;
        ++seekCount_;
        item.seekSettled = false;
        std::weak_ptr<Item> weak;
        for (const auto &owned : items_)
            if (owned.get() == &item)
                weak = owned;
        item.player->seek(goal, [weak] {
            if (auto alive = weak.lock())
                alive->seekSettled = true;
        });
    }
    // The rate waits until the seek has settled. Comparing as float keeps a player that stores
    // less precision from being given the same rate on every tick.
    if (item.seekSettled && float(item.player->rate()) != float(rate))
        item.player->setRate(rate);
    item.active = true;
}

void GPUClipSync::sync(double outT, double rate, bool playing,
                       const std::function<std::optional<Described>(int)> &describe) {
    // All clips are checked before a player is touched, so a mismatch leaves the players as they
    // were.
    for (const auto &item : items_) {
        const auto d = describe(item->clip.index);
        if (!d || d->path != item->clip.path || std::abs(d->srcIn - item->clip.srcIn) > 0.001 ||
            std::abs(d->tIn - item->clip.tIn) > 0.001) {
            needsRebuild_ = true;
            return;
        }
    }
    for (std::size_t i = 0; i < items_.size(); ++i) {
        Item &item = *items_[i];
        item.inWindow = inWindow(i, outT);
        if (!item.inWindow || !playing)
            deactivate(item);
        else
            syncPlaying(item, outT, rate);
    }
    // Engagement is decided only within a sync and, once reached, is not taken back here, even if
    // a player later has to seek again.
    if (!engaged_ && (allReady(outT) || clock_() - builtAt_ > engageAfter))
        engaged_ = true;
}

bool GPUClipSync::allReady(double outT) const {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const Item &item = *items_[i];
        if (!item.player->readyForDisplay())
            return false;
        // A clip outside its window needs only a frame to show, since syncs do not seek it to a
        // target.
        if (inWindow(i, outT) && !item.seekSettled)
            return false;
    }
    return true;
}

// Picks the clip with the longest source range, the first one on a tie. A clip shown for 5 s over
// 3 s of source is passed over, because its player would rest on the last frame while the timeline
// went on. The choice is cached, even when no clip qualifies.
const GPUClipSync::Item *GPUClipSync::master() const {
    if (!master_) {
        const Item *best = nullptr;
        for (const auto &item : items_) {
            const Clip &c = item->clip;
            if (c.tOut - c.tIn > c.srcOut - c.srcIn + 0.05)
                continue;
            if (!best || c.srcOut - c.srcIn > best->clip.srcOut - best->clip.srcIn)
                best = item.get();
        }
        master_ = best;
    }
    return *master_;
}

std::optional<double> GPUClipSync::masterPlayerTime(bool needAdvancing) const {
    const Item *m = master();
    if (!engaged_ || !m || !m->active || !m->seekSettled || (needAdvancing && !m->advancing))
        return std::nullopt;
    const double p = m->player->currentTime();
    if (!std::isfinite(p))
        return std::nullopt;
    return p;
}

// True while the master has been started but cannot give a time yet; false when there is no master
// or it is idle.
bool GPUClipSync::clockPending() const {
    const Item *m = master();
    return m && m->active && !(m->seekSettled && m->advancing);
}

std::optional<double> GPUClipSync::clockTime() const {
    const auto p = masterPlayerTime(true);
    if (!p)
        return std::nullopt;
    // With tIn 2 and srcIn 10, a player at 11.5 means timeline time 3.5.
    return master()->clip.tIn + (*p - master()->clip.srcIn);
}

std::optional<double> GPUClipSync::timebaseTime(double hostTime) const {
    const auto p = masterPlayerTime(true);
    if (!p)
        return std::nullopt;
    const Item *m = master();
    // Extends the position to another host moment at the current rate: 0.1 s ahead at rate 2 adds
    // 0.2 s.
    return m->clip.tIn + (*p + m->player->rate() * (hostTime - clock_()) - m->clip.srcIn);
}

void GPUClipSync::pauseAll() {
    for (const auto &item : items_)
        item->player->pause();
}

// Paused, the master need not be advancing: its resting time is the snapshot.
std::optional<double> GPUClipSync::pauseAndSnapshot() {
    // Pausing comes first so that the position is read at rest. pauseAll does not touch the items'
    // flags, so the master still counts as active.
    pauseAll();
    const auto p = masterPlayerTime(false);
    if (!p)
        return std::nullopt;
    return master()->clip.tIn + *p - master()->clip.srcIn;
}

std::vector<int> GPUClipSync::clipIndices() const {
    std::vector<int> out;
    for (const auto &item : items_)
        out.push_back(item->clip.index);
    return out;
}

// Annotations below the lowest clip get no layer in stacking(), so this index is where the
// canvas's own share ends.
int GPUClipSync::frontSplit() const {
    if (items_.empty())
        return 0;
    int lowest = items_.front()->clip.index;
    for (const auto &item : items_)
        lowest = std::min(lowest, item->clip.index);
    return lowest;
}

nlohmann::json GPUClipSync::debugItems(double outT) const {
    auto out = nlohmann::json::array();
    for (const auto &item : items_) {
        const double p = item->player->currentTime();
        // Drift is signed here, positive when the player is ahead of the timeline.
        out.push_back({{"i", item->clip.index},
                       {"active", item->active},
                       {"advancing", item->advancing},
                       {"playerT", round3(p)},
                       {"rate", item->player->rate()},
                       {"status", item->player->status()},
                       {"drift", round3(p + item->clip.tIn - item->clip.srcIn - outT)}});
    }
    return out;
}

} // namespace pictavo
