/*
 * Turns the current selection into mixer strips and turns raw audio figures into meter readings.
 * The index that shownAudio accepts identifies the clip for Choice::audio, plan builds the strips
 * and their key from that Choice, and the number of strips decides width. On the metering side,
 * peakAt and powerLevel each yield a level, and setMeter is where it is bounded before being
 * drawn. No state is kept here: the falling hold line lives in the meter itself.
 */
#include "editor/video/Mixer.h"

#include "video/timeline/VUMeterView.h"

#include <algorithm>
#include <cmath>

namespace pictavo::Mixer {

namespace {
const char *flag(bool b) {
    return b ? "true" : "false";
}
} // namespace

std::pair<std::string, std::vector<StripSpec>> plan(const Choice &choice) {
    std::string clipSig = "-", audioSig = "-";
    if (choice.clipSound)
        clipSig = "C" + std::to_string(choice.clipSound->annotation) + "|" +
                  flag(choice.clipSound->muted) + "|" + flag(choice.clipSound->solo);
    else if (choice.audio)
        audioSig = std::to_string(choice.audio->index) + "|" + choice.audio->name.toStdString() +
                   "|" + flag(choice.audio->muted) + "|" + flag(choice.audio->soloed);
    // Volumes and the base's mute are not in the key, so changing them alone leaves it equal.
    // Audio clip 2 named A, soloed and not muted, gives "|-|2|A|false|true".
    const std::string key =
        std::string(choice.baseCandidate ? "B" : "") + "|" + clipSig + "|" + audioSig;

    std::vector<StripSpec> strips;
    if (choice.baseCandidate)
        strips.push_back({baseIndex, QString::fromUtf8("動画"), choice.baseVolume, choice.baseMuted,
                          false, true});
    else if (choice.clipSound)
        strips.push_back({clipSoundIndex(choice.clipSound->annotation),
                          QString::fromUtf8("動画クリップ音声"), choice.clipSound->volume,
                          choice.clipSound->muted, false, true});
    else if (choice.audio)
        strips.push_back({choice.audio->index, choice.audio->name, choice.audio->volume,
                          choice.audio->muted, false, true});
    // strips is still without the master here, so the master draws the scale only when it stands
    // alone.
    strips.push_back({masterIndex, QString::fromUtf8("マスター"), choice.masterVolume, false, true,
                      strips.empty()});
    return {key, strips};
}

std::optional<std::int64_t> shownAudio(const std::optional<std::int64_t> &selected,
                                       const std::set<std::int64_t> &selectedSet,
                                       std::size_t clipCount) {
    const auto valid = [clipCount](std::int64_t i) { return i >= 0 && std::size_t(i) < clipCount; };
    if (selected && valid(*selected))
        return selected;
    // Only the lowest index is tested: {-1, 3} gives none even when 3 is valid.
    if (!selectedSet.empty() && valid(*selectedSet.begin()))
        return *selectedSet.begin();
    return std::nullopt;
}

double width(bool visible, std::size_t strips) {
    if (!visible)
        return 0;
    return strips < 2 ? 84 : 150;
}

double peakAt(const std::vector<float> &peaks, double t) {
    if (peaks.empty() || !std::isfinite(t))
        return 0;
    // Clamped while still a double, so a negative or huge time never reaches the index conversion.
    // With 90 peaks, 0.5 s reads bucket 30 and 2 s reads the last, 89.
    const double bucket = std::clamp(std::floor(t * peaksPerSecond), 0.0, double(peaks.size() - 1));
    return peaks[std::size_t(bucket)];
}

double powerLevel(double db) {
    // -25 dB gives 0.5. Above 0 dB the result passes 1 and is left for setMeter to clamp.
    return std::max((db + 50) / 50, 0.0);
}

void setMeter(VUMeterView &meter, double level) {
    // std::clamp would let a NaN through, hence the finite test first; infinity also reads as 0.
    level = std::isfinite(level) ? std::clamp(level, 0.0, 1.0) : 0;
    meter.setLevel(level);
    meter.setPeakHold(std::max(level, meter.peakHold() * holdDecay));
}

} // namespace pictavo::Mixer
