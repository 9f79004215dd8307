#pragma once

#include "video/gpu/GPUClipPlayer.h"

#include <QString>
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace pictavo {

// The timing half of GPU clip playback: one player per movie object kept at the timeline's
// time with rate-limited correction seeks, the engagement of the GPU layers once every player
// can show its frame (or after a second), and the master clip whose clock may drive the
// playhead. It knows nothing of widgets: the view half shows and hides what it is told.
class GPUClipSync {
public:
    struct Clip {
        int index = 0;     // the movie object's place in the annotation list
        QString path;      // the movie file
        double srcIn = 0;  // source time shown at tIn
        double srcOut = 0; // end of the usable source
        double tIn = 0;    // timeline time the object appears
        double tOut = std::numeric_limits<double>::max();
        double opacity = 1;
    };

    // What the annotation at a clip's index currently says, for the rebuild check.
    struct Described {
        QString path;
        double srcIn = 0;
        double tIn = 0;
    };

    // One layer of the stack, bottom to top: a clip's host, or an overlay drawing the
    // annotations [from, to).
    struct Layer {
        enum Kind { Host, GapOverlay, TopOverlay } kind = Host;
        int clipIndex = -1; // Host: the clip's annotation index
        int from = 0, to = std::numeric_limits<int>::max();
        bool operator==(const Layer &) const = default;
    };

    using PlayerFactory = std::function<std::unique_ptr<GPUClipPlayer>(const Clip &)>;
    using Clock = std::function<double()>; // host seconds

    // None for an empty clip list. Clips starting after 0.05 s are positioned at their srcIn
    // now, so that they are ready when their time comes.
    static std::unique_ptr<GPUClipSync> make(std::vector<Clip> clips, const PlayerFactory &factory,
                                             Clock clock);

    // The stacking over the canvas's own drawing, bottom to top.
    static std::vector<Layer> stacking(const std::vector<Clip> &clips);

    // Brings every player to timeline time `outT`. `describe` gives the annotation at an index
    // (none when the index is out of the list); a clip whose annotation no longer matches sets
    // needsRebuild and ends the sync before any player is touched.
    void sync(double outT, double rate, bool playing,
              const std::function<std::optional<Described>(int)> &describe);

    std::optional<double> clockTime() const;
    // The master clip is active but has not both settled its last seek and advanced since: its
    // clock is about to answer.
    bool clockPending() const;
    std::optional<double> timebaseTime(double hostTime) const;
    std::optional<double> pauseAndSnapshot();
    void pauseAll();

    bool engaged() const { return engaged_; }
    bool needsRebuild() const { return needsRebuild_; }
    int seekCount() const { return seekCount_; }
    std::size_t size() const { return items_.size(); }
    const Clip &clip(std::size_t i) const { return items_[i]->clip; }
    GPUClipPlayer &player(std::size_t i) const { return *items_[i]->player; }
    // Whether the clip's host is to be shown: engaged and inside its window.
    bool hostVisible(std::size_t i) const;
    bool inWindow(std::size_t i, double outT) const;
    // The player time a clip should show at timeline time `outT`.
    static double target(const Clip &clip, double outT);
    std::vector<int> clipIndices() const;
    int frontSplit() const;
    // One object per item, for the control server.
    nlohmann::json debugItems(double outT) const;

private:
    struct Item {
        Clip clip;
        std::unique_ptr<GPUClipPlayer> player;
        bool active = false;
        double lastPlayerT = -1;
        bool advancing = false;
        int stallTicks = 0;
        double lastSeekAt = 0;
        bool seekSettled = false;
        bool inWindow = false;
    };

    GPUClipSync() = default;
    void deactivate(Item &item);
    void syncPlaying(Item &item, double outT, double rate);
    bool allReady(double outT) const;
    const Item *master() const;
    // The master player's time when it may drive the playhead.
    std::optional<double> masterPlayerTime(bool needAdvancing) const;

    std::vector<std::shared_ptr<Item>> items_;
    Clock clock_;
    double builtAt_ = 0;
    bool engaged_ = false;
    bool needsRebuild_ = false;
    int seekCount_ = 0;
    mutable std::optional<const Item *> master_;
};

} // namespace pictavo
