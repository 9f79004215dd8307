#pragma once

#include "editor/video/AudioPreviewPlayer.h"
#include "video/model/AudioClip.h"

#include <QString>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace pictavo {

// The sound heard while the timeline plays, beside the base movie's own: one preview player per
// audio clip and one per video clip's extracted sound, kept in step with the playhead with their
// fades, mute, solo, the master volume and the playback rate. It reads a snapshot of the model
// that the editor hands it each frame and touches players only. Main thread only.
class AudioPreview {
public:
    using Clock = std::function<double()>;
    using PlayerFactory =
        std::function<std::unique_ptr<AudioPreviewPlayer>(const std::filesystem::path &)>;

    // Drift a playing player may have before it is re-seeked, and the least time between two
    // seeks of one player.
    static constexpr double maxDrift = 0.35;
    static constexpr double minSeekInterval = 0.5;

    // `makePlayer` gives null for a file it cannot open; `now` is host time in seconds.
    AudioPreview(PlayerFactory makePlayer, Clock now);
    ~AudioPreview();

    // The gain of a sound of `volume` with linear fades (shorter than 0.01 s: none) at `e`
    // seconds into its `length`, computed in single precision.
    static float gain(double volume, double fadeIn, double fadeOut, double length, double e);

    // What the preview reads of a video clip's sound (its annotation's fields).
    struct ClipSound {
        bool on = false, hidden = false, muted = false, solo = false;
        double volume = 1, fadeIn = 0, fadeOut = 0;
        double tIn = 0, tOut = -1, srcIn = 0;
    };
    // What the preview reads of the track; none without one.
    struct TrackInfo {
        double duration = 0, trimOut = 0, tailExtension = 0;
        bool baseHidden = false;
        double rate = 1;
    };
    struct Snapshot {
        std::vector<AudioClip> audioClips;
        std::set<std::int64_t> soloedClips;
        std::map<int, ClipSound> clipSounds; // by annotation index
        std::optional<TrackInfo> track;
        double masterVolume = 1;
        bool anySolo() const;
    };
    // Where a video clip's sound ends on the timeline (see sync()).
    static double clipSoundEnd(const ClipSound &sound, const std::optional<TrackInfo> &track);

    // The audio clips' files, one slot per clip (a slot stays empty when the file does not
    // open). Rebuilt when the list of files changed or when forced. A rebuild keeps the players
    // it had, paused, for the files that are unchanged on disk (same path, same modification
    // time), so adding a clip opens one file, not every clip's again.
    void setAudioClipFiles(const std::vector<QString> &paths, bool force);
    // The video clips' sound files by annotation index; rebuilt (keeping the players of
    // unchanged files as above) when the pairs changed or when forced. Returns whether they
    // were rebuilt.
    bool setClipSoundFiles(const std::vector<std::pair<int, std::filesystem::path>> &files,
                           bool force);

    // Starts, stops, seeks and levels every player for playhead time `x`.
    void sync(const Snapshot &model, double x, bool playing);
    void pauseAll();

    // Brings `player` to `target` seconds of its file at `volume` and `rate`: a stopped player
    // starts there; a playing one is re-seeked only past maxDrift and not within
    // minSeekInterval of its last seek (a player never seeked counts as seeked at host time 0).
    void keepInStep(AudioPreviewPlayer &player, double target, double volume, double rate);

    AudioPreviewPlayer *audioClipPlayer(std::size_t index) const;
    AudioPreviewPlayer *clipSoundPlayer(int annotation) const;
    const std::vector<std::unique_ptr<AudioPreviewPlayer>> &audioClipPlayers() const {
        return clipPlayers_;
    }
    const std::map<int, std::unique_ptr<AudioPreviewPlayer>> &clipSoundPlayers() const {
        return soundPlayers_;
    }
    int playingCount() const;

private:
    // Players out of their slots during a rebuild, by file (path and modification time).
    using Shelf = std::multimap<std::string, std::unique_ptr<AudioPreviewPlayer>>;
    static std::string fileKey(const std::filesystem::path &file);
    void shelve(Shelf &shelf, const std::string &key, std::unique_ptr<AudioPreviewPlayer> player);
    // A shelved player of `key`'s file, else a new one over `file` (null when it does not open).
    std::unique_ptr<AudioPreviewPlayer> take(Shelf &shelf, const std::string &key,
                                             const std::filesystem::path &file);
    void pauseIfPlaying(AudioPreviewPlayer &player);
    PlayerFactory makePlayer_;
    Clock now_;
    std::vector<std::unique_ptr<AudioPreviewPlayer>> clipPlayers_;
    std::vector<std::string> clipPlayerFiles_; // the file key of each slot
    std::map<int, std::unique_ptr<AudioPreviewPlayer>> soundPlayers_;
    std::map<int, std::string> soundPlayerFiles_;
    std::map<const AudioPreviewPlayer *, double> seekAt_;
    std::string clipFilesKey_;
    std::string soundFilesKey_;
    bool clipFilesBuilt_ = false;
};

} // namespace pictavo
