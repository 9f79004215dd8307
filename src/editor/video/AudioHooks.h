#pragma once

#include "video/model/AudioClip.h"

#include <QString>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace pictavo {

// The rules behind the control server's audio hooks, apart from the editor: which files count as
// sound, how an options dictionary edits an audio clip, and the texts of their replies.
namespace AudioHooks {

// The length of `file`'s first audio stream in seconds; none when it has no sound that decodes,
// or one of 0.05 s or less, or no finite length.
std::optional<double> soundDuration(const std::filesystem::path &file);
// The open panel's filter: audio files and movies with sound.
QString fileFilter();

// An audio clip edited from an options dictionary: the keys applied, those refused with why,
// and those unknown.
struct ClipEdit {
    AudioClip clip;
    bool applied = false;
    std::map<std::string, std::string> invalidKeys;
    std::vector<std::string> ignoredKeys; // sorted
};
// Reads "start" (else "t"), "srcIn", "srcOut", "duration", "volume", "fadeIn", "fadeOut",
// "muted", "locked", "hidden" and "name" in that order. `sourceLength` is the file's length (the
// clip's own end in the file when unknown).
ClipEdit editClip(const AudioClip &clip, const nlohmann::json &opts, double sourceLength);

// A new clip of `file` (`duration` long) at `start` (negatives 0), volume clamped to 0 … 2 and
// fades to 0 … duration.
AudioClip newClip(const std::filesystem::path &file, double duration, double start,
                  std::optional<double> volume, std::optional<double> fadeIn,
                  std::optional<double> fadeOut);

nlohmann::json error(const std::string &text);
std::string badIndexText(std::int64_t index, std::size_t count);
std::string noAudioText(const std::filesystem::path &file);
extern const char *const nothingToApplyText;

// The history report's rows: the first four of the history sidebar's files (fewer when there are
// fewer), each {"file": its name, "isCurrent": it is `current`, "draft": it carries the draft
// mark}.
nlohmann::json historyRows(const std::vector<std::filesystem::path> &files,
                           const std::optional<std::filesystem::path> &current);

} // namespace AudioHooks
} // namespace pictavo
