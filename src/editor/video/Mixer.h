#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace pictavo {

class VUMeterView;

// The video bar's mixer as pure rules: which strips it shows (by a signature key, so unchanged
// strips are not rebuilt), how wide its column is, and how the meters read levels from the
// players' power and the cached waveform peaks (60 per second). The editor builds the strips
// and feeds the meters from these.
namespace Mixer {

constexpr int baseIndex = -2;
constexpr int masterIndex = -1;
// The strip index of the sound of the video clip at annotation index i.
constexpr int clipSoundIndex(int annotation) {
    return -1000 - annotation;
}
constexpr double peaksPerSecond = 60;
// The hold line keeps this share of itself on every update.
constexpr double holdDecay = 0.94;

struct StripSpec {
    int index = masterIndex;
    QString name;
    double volume = 1;
    bool muted = false;
    bool isMaster = false;
    bool showScale = false;
};

// What the strips are chosen from.
struct Choice {
    // The base movie can have a strip: a visible movie (not a GIF, not blank) whose card is
    // selected.
    bool baseCandidate = false;
    double baseVolume = 1;
    bool baseMuted = false;
    // The single selected annotation when it is a video clip with its sound on.
    struct ClipSound {
        int annotation = 0;
        double volume = 1;
        bool muted = false, solo = false;
    };
    std::optional<ClipSound> clipSound;
    // The selected audio clip (the selected one, else the lowest of the selected set, when valid).
    struct Audio {
        int index = 0;
        QString name;
        double volume = 1;
        bool muted = false, soloed = false;
    };
    std::optional<Audio> audio;
    double masterVolume = 1;
};

// The strips, source strip first and master last, and their key; names are the Japanese source
// texts (the caller localises them).
std::pair<std::string, std::vector<StripSpec>> plan(const Choice &choice);

// The audio clip the mixer shows from the selection: `selected` when it is valid, else the lowest
// of `selectedSet` when that is valid.
std::optional<std::int64_t> shownAudio(const std::optional<std::int64_t> &selected,
                                       const std::set<std::int64_t> &selectedSet,
                                       std::size_t clipCount);

// The mixer column's width: 0 hidden, 84 with one strip, 150 with two or more.
double width(bool visible, std::size_t strips);

// The peak at time t of a waveform (held to its ends); 0 for an empty one.
double peakAt(const std::vector<float> &peaks, double t);
// A player's average power in dB as a meter level: -50 dB and below 0, 0 dB 1.
double powerLevel(double db);

// Sets a meter to `level` (drawn clamped to 0 … 1) with its hold line falling by 6 % an update.
void setMeter(VUMeterView &meter, double level);

} // namespace Mixer
} // namespace pictavo
