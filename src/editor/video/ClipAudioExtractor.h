#pragma once

#include <QObject>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace pictavo {

// The sound of the movies used as video clips, extracted once into M4A files for the mixer and
// the export. Each movie's file is named after a hash of its path, size and modification time,
// so a movie replaced at the same path gets its new sound. An extraction runs on the thread
// pool into a temporary file beside its target and is renamed into place only when complete;
// one extraction runs per movie at a time. Results come back on the main thread.
class ClipAudioExtractor : public QObject {
public:
    // `folder`: where the files go; defaultFolder() when empty.
    explicit ClipAudioExtractor(std::filesystem::path folder = {});
    ~ClipAudioExtractor() override;

    // $XDG_DATA_HOME/Pictavo/ClipAudio.
    static std::filesystem::path defaultFolder();
    // djb2 over the bytes (start 5381, times 33 plus the byte, wrapping at 2^64), as lower-case
    // base 36.
    static std::string hashKey(std::string_view text);
    // The file for a movie: "src-" + hashKey("path|size|mtime_ns") + ".m4a"; none when the
    // movie cannot be read.
    std::optional<std::filesystem::path> targetFor(const std::filesystem::path &movie) const;

    enum class Outcome {
        known,      // recorded already and the file is there
        cached,     // the file was there from an earlier extraction: recorded now
        started,    // an extraction began
        running,    // one runs for this movie already
        unreadable, // the movie cannot be read
    };
    Outcome ensure(const std::filesystem::path &movie);

    // Movie path to its extracted sound, for the movies known so far.
    const std::map<std::string, std::filesystem::path> &sources() const { return sources_; }
    // A movie's extracted sound when it is known and its file is still there: a file removed
    // since (a cleaned cache, a user) is no sound to mix.
    std::optional<std::filesystem::path> soundOf(const std::filesystem::path &movie) const;
    // Extractions begun so far, and whether one runs for a movie now.
    int started() const { return started_; }
    bool running(const std::filesystem::path &movie) const {
        return running_.count(movie.string()) > 0;
    }

    // A movie's sound was recorded (from the cache or a finished extraction).
    std::function<void(const std::filesystem::path &movie, const std::filesystem::path &audio)>
        onReady;
    // An extraction failed (a movie without sound is no failure).
    std::function<void(const std::filesystem::path &movie)> onFailed;

private:
    void finished(const std::filesystem::path &movie, const std::filesystem::path &target,
                  int result);
    std::filesystem::path folder_;
    std::map<std::string, std::filesystem::path> sources_;
    std::set<std::string> running_; // by movie path
    int started_ = 0;
};

} // namespace pictavo
