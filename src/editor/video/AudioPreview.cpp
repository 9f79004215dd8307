/*
 * Keeps a set of players matched to the timeline's sounds and steers them from a snapshot of the
 * model. The two file setters decide which players exist: a rebuild shelves the old players by
 * path and modification time, takes back those that still fit and drops the rest. sync then works
 * out for each slot whether it should sound at the playhead, and either hands it to keepInStep or
 * pauses it. Slots and snapshot are matched by index alone, so the setters must have run for the
 * current lists before sync. The seek times are kept by player address and must be dropped when a
 * player leaves its slot.
 */
#include "editor/video/AudioPreview.h"

#include "foundation/PathText.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace pictavo {

AudioPreview::AudioPreview(PlayerFactory makePlayer, Clock now)
    : makePlayer_(std::move(makePlayer)), now_(std::move(now)) {}

AudioPreview::~AudioPreview() = default;

// Both fades multiply where they overlap. With volume 1, length 10 and a fadeOut of 4, e = 9 gives
// (10 - 9) / 4 = 0.25. The 0.01 threshold also keeps a zero fade out of the division.
float AudioPreview::gain(double volume, double fadeIn, double fadeOut, double length, double e) {
    float g = float(volume);
    if (fadeIn > 0.01 && e < fadeIn)
        g *= float(e / fadeIn);
    if (fadeOut > 0.01 && e > length - fadeOut)
        g *= float((length - e) / fadeOut);
    return g;
}

// A solo on a muted or hidden sound still counts, and then silences the sounds that are not
// soloed.
bool AudioPreview::Snapshot::anySolo() const {
    if (!soloedClips.empty())
        return true;
    return std::any_of(clipSounds.begin(), clipSounds.end(),
                       [](const auto &kv) { return kv.second.on && kv.second.solo; });
}

double AudioPreview::clipSoundEnd(const ClipSound &sound, const std::optional<TrackInfo> &track) {
    // A negative tOut means an open end that follows the track. With duration 10, trimOut 8 and no
    // tail extension the sound ends at 10, or at 8 when the base is hidden.
    if (sound.tOut >= 0)
        return sound.tOut;
    if (!track)
        return 0;
    const double end = track->trimOut + std::max(track->tailExtension, 0.0);
    if (track->baseHidden)
        return std::max(end, 0.01);
    return std::max({track->duration, end, 0.01});
}

// The error_code overload keeps an unreadable file from throwing; its key then ends in "-" instead
// of a time.
std::string AudioPreview::fileKey(const std::filesystem::path &file) {
    std::error_code ec;
    const auto written = std::filesystem::last_write_time(file, ec);
    return file.string() + '\n' +
           (ec ? std::string("-") : std::to_string(written.time_since_epoch().count()));
}

void AudioPreview::shelve(Shelf &shelf, const std::string &key,
                          std::unique_ptr<AudioPreviewPlayer> player) {
    if (!player)
        return;
    player->pause();
    // Must happen before the move empties `player`. A stale entry could otherwise be picked up by
    // a later player created at the same address, and a reused player would carry over its old
    // seek time.
    seekAt_.erase(player.get());
    shelf.emplace(key, std::move(player));
}

std::unique_ptr<AudioPreviewPlayer> AudioPreview::take(Shelf &shelf, const std::string &key,
                                                       const std::filesystem::path &file) {
    // The first shelved of the file, so clips of one file keep their players' order.
    if (const auto it = shelf.lower_bound(key); it != shelf.end() && it->first == key) {
        auto player = std::move(it->second);
        shelf.erase(it);
        return player;
    }
    if (!makePlayer_)
        return nullptr;
    return makePlayer_(file);
}

void AudioPreview::setAudioClipFiles(const std::vector<QString> &paths, bool force) {
    std::string key;
    for (const QString &p : paths)
        key += p.toStdString() + '\n';
    // The comparison sees paths, not modification times, so a file rewritten in place is picked up
    // when the caller forces the rebuild.
    if (!force && clipFilesBuilt_ && key == clipFilesKey_)
        return;
    clipFilesKey_ = key;
    clipFilesBuilt_ = true;
    Shelf shelf;
    for (std::size_t k = 0; k < clipPlayers_.size(); ++k)
        shelve(shelf, clipPlayerFiles_[k], std::move(clipPlayers_[k]));
    clipPlayers_.clear();
    clipPlayerFiles_.clear();
    for (const QString &p : paths) {
        const std::filesystem::path file = toPath(p);
        clipPlayerFiles_.push_back(fileKey(file));
        // A null player is stored too, so that slot k stays with clip k. Players left on the shelf
        // are destroyed when the function returns.
        clipPlayers_.push_back(take(shelf, clipPlayerFiles_.back(), file));
    }
}

bool AudioPreview::setClipSoundFiles(
    const std::vector<std::pair<int, std::filesystem::path>> &files, bool force) {
    std::string key;
    for (const auto &[j, path] : files) {
        if (!key.empty())
            key += ',';
        // The index is part of the key, so the same files under shifted annotation indices also
        // cause a rebuild, which moves the players to their new indices.
        key += std::to_string(j) + '|' + path.string();
    }
    if (!force && key == soundFilesKey_)
        return false;
    soundFilesKey_ = key;
    Shelf shelf;
    for (auto &[j, p] : soundPlayers_)
        shelve(shelf, soundPlayerFiles_[j], std::move(p));
    soundPlayers_.clear();
    soundPlayerFiles_.clear();
    for (const auto &[j, path] : files) {
        std::string k = fileKey(path);
        // Unlike the audio clips' slots, a file that does not open gets no entry, so the loops
        // over soundPlayers_ need no null check.
        if (auto p = take(shelf, k, path)) {
            soundPlayers_[j] = std::move(p);
            soundPlayerFiles_[j] = std::move(k);
        }
    }
    return true;
}

void AudioPreview::pauseIfPlaying(AudioPreviewPlayer &player) {
    if (player.isPlaying())
        player.pause();
}

void AudioPreview::keepInStep(AudioPreviewPlayer &player, double target, double volume,
                              double rate) {
    player.setVolume(volume);
    player.setRate(rate);
    // The clock must be callable: an empty std::function throws here.
    const double now = now_();
    if (!player.isPlaying()) {
        // The position is set before play() so that the sound starts at the target and not where
        // the player last stopped.
        player.setPosition(std::max(target, 0.0));
        seekAt_[&player] = now;
        player.play();
        return;
    }
    const auto last = seekAt_.find(&player);
    const double seekedAt = last == seekAt_.end() ? 0 : last->second;
    // Both limits must be passed: a drift of 0.4 s is corrected 0.6 s after the last seek but left
    // alone at 0.3 s, so a player that settles slowly is not seeked on every frame.
    if (std::abs(player.position() - target) > maxDrift && now - seekedAt > minSeekInterval) {
        seekAt_[&player] = now;
        player.setPosition(std::max(target, 0.0));
    }
}

void AudioPreview::sync(const Snapshot &model, double x, bool playing) {
    const bool solo = model.anySolo();
    const double rate = model.track ? model.track->rate : 1;
    const auto level = [&](double v, double i, double o, double len, double e) {
        // The floor at 0 comes before the master volume, so a negative gain cannot reach a player.
        return std::max(double(gain(v, i, o, len, e)), 0.0) * model.masterVolume;
    };
    for (std::size_t k = 0; k < clipPlayers_.size() && k < model.audioClips.size(); ++k) {
        AudioPreviewPlayer *player = clipPlayers_[k].get();
        if (!player)
            continue;
        const AudioClip &c = model.audioClips[k];
        const double e = x - c.start;
        // The range is half open and written negated, so a NaN offset also pauses. A clip at start
        // 5 with srcIn 2 and duration 4 plays file second 3.5 at x = 6.5 and is silent from x = 9.
        if (!playing || c.muted || (solo && !model.soloedClips.count(std::int64_t(k))) ||
            !(e >= 0 && e < c.duration)) {
            pauseIfPlaying(*player);
            continue;
        }
        keepInStep(*player, c.srcIn + e, level(c.volume, c.fadeIn, c.fadeOut, c.duration, e), rate);
    }
    for (const auto &[j, owned] : soundPlayers_) {
        AudioPreviewPlayer &player = *owned;
        const auto it = model.clipSounds.find(j);
        if (it == model.clipSounds.end() || !it->second.on || it->second.hidden) {
            pauseIfPlaying(player);
            continue;
        }
        const ClipSound &s = it->second;
        // The fade out is measured from this length, so for an open end it moves with the track's
        // end. Without a track an open sound ends at 0 and stays silent for a tIn of 0 or more.
        const double length = clipSoundEnd(s, model.track) - s.tIn;
        const double e = x - s.tIn;
        if (playing && !s.muted && (!solo || s.solo) && e >= 0 && e < length)
            keepInStep(player, s.srcIn + e, level(s.volume, s.fadeIn, s.fadeOut, length, e), rate);
        else
            pauseIfPlaying(player);
    }
}

void AudioPreview::pauseAll() {
    for (auto &p : clipPlayers_)
        if (p)
            pauseIfPlaying(*p);
    for (auto &[j, p] : soundPlayers_)
        pauseIfPlaying(*p);
}

// Null means either an index past the slots or a file that did not open.
AudioPreviewPlayer *AudioPreview::audioClipPlayer(std::size_t index) const {
    return index < clipPlayers_.size() ? clipPlayers_[index].get() : nullptr;
}

AudioPreviewPlayer *AudioPreview::clipSoundPlayer(int annotation) const {
    const auto it = soundPlayers_.find(annotation);
    return it == soundPlayers_.end() ? nullptr : it->second.get();
}

int AudioPreview::playingCount() const {
    int n = 0;
    for (const auto &p : clipPlayers_)
        n += p && p->isPlaying();
    for (const auto &[j, p] : soundPlayers_)
        n += p->isPlaying();
    return n;
}

} // namespace pictavo
