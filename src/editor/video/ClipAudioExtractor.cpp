/*
 * Keeps a disk cache of movie sounds, with a map in memory from each movie path to its sound file.
 * `ensure` computes the target name, answers from the map or the disk when it can, and otherwise
 * hands the extraction to a pool thread, which posts its result to the main thread for `finished`.
 * The worker uses its own copies of the paths, so `sources_` and `running_` need no lock as long
 * as callers stay on the main thread.
 */
#include "editor/video/ClipAudioExtractor.h"

#include "platform/DebugLog.h"
#include "platform/M4AExtract.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStandardPaths>
#include <QThreadPool>
#include <QUuid>
#include <chrono>

namespace pictavo {

namespace fs = std::filesystem;

ClipAudioExtractor::ClipAudioExtractor(fs::path folder)
    : folder_(folder.empty() ? defaultFolder() : std::move(folder)) {}

ClipAudioExtractor::~ClipAudioExtractor() = default;

fs::path ClipAudioExtractor::defaultFolder() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return fs::path(data.toStdString()) / "Pictavo" / "ClipAudio";
}

std::string ClipAudioExtractor::hashKey(std::string_view text) {
    std::uint64_t h = 5381;
    // Unsigned bytes keep the hash the same where char is signed. "a" gives 5381 * 33 + 97 =
    // 177670, written "3t3a".
    for (unsigned char c : text)
        h = h * 33 + c;
    // A wrapped hash can be zero, for which the loop below would return an empty string.
    if (h == 0)
        return "0";
    std::string out;
    while (h) {
        const int digit = int(h % 36);
        out.insert(out.begin(), char(digit < 10 ? '0' + digit : 'a' + digit - 10));
        h /= 36;
    }
    return out;
}

std::optional<fs::path> ClipAudioExtractor::targetFor(const fs::path &movie) const {
    std::error_code ec;
    const auto size = fs::file_size(movie, ec);
    if (ec)
        return std::nullopt;
    const auto mtime = fs::last_write_time(movie, ec);
    if (ec)
        return std::nullopt;
    const auto ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(mtime.time_since_epoch()).count();
    const std::string key =
        hashKey(movie.string() + "|" + std::to_string(size) + "|" + std::to_string(ns));
    return folder_ / ("src-" + key + ".m4a");
}

std::optional<fs::path> ClipAudioExtractor::soundOf(const fs::path &movie) const {
    const auto it = sources_.find(movie.string());
    std::error_code ec;
    if (it == sources_.end() || !fs::exists(it->second, ec))
        return std::nullopt;
    return it->second;
}

ClipAudioExtractor::Outcome ClipAudioExtractor::ensure(const fs::path &movie) {
    const std::optional<fs::path> target = targetFor(movie);
    if (!target)
        return Outcome::unreadable;
    std::error_code ec;
    // The recorded path must equal the current target: a movie rewritten since has another size or
    // time, hence another name, and is not taken as known.
    if (const auto it = sources_.find(movie.string());
        it != sources_.end() && it->second == *target && fs::exists(*target, ec))
        return Outcome::known;
    if (running_.count(movie.string()))
        return Outcome::running;
    fs::create_directories(folder_, ec); // a failure shows when the file is written
    if (fs::exists(*target, ec)) {
        // `onReady` runs inside this call, before `ensure` returns; the `known` answer above does
        // not call it.
        sources_[movie.string()] = *target;
        if (onReady)
            onReady(movie, *target);
        return Outcome::cached;
    }
    running_.insert(movie.string());
    ++started_;
    const fs::path temp =
        target->parent_path() /
        (target->filename().string() + ".part-" +
         QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toStdString());
    // Tested and used only in the queued call on the main thread, where it reads null if the
    // extractor was destroyed meanwhile; the extraction itself does not depend on it and still
    // leaves its file.
    QPointer<ClipAudioExtractor> self(this);
    const fs::path finalTarget = *target;
    QThreadPool::globalInstance()->start([self, movie, temp, finalTarget] {
        std::string error;
        auto result = M4AExtract::extract(movie, temp, &error);
        std::error_code ec;
        if (result == M4AExtract::Result::written) {
            // Only a complete file takes the target's name.
            fs::rename(temp, finalTarget, ec);
            if (ec) {
                error = "cannot move the sound into place: " + ec.message();
                result = M4AExtract::Result::failed;
            }
        }
        if (result != M4AExtract::Result::written)
            fs::remove(temp, ec);
        if (result == M4AExtract::Result::failed)
            DebugLog::log("clip audio: " + movie.string() + ": " + error);
        QMetaObject::invokeMethod(
            qApp,
            [self, movie, finalTarget, result] {
                if (self)
                    self->finished(movie, finalTarget, int(result));
            },
            Qt::QueuedConnection);
    });
    return Outcome::started;
}

void ClipAudioExtractor::finished(const fs::path &movie, const fs::path &target, int result) {
    // Cleared first whatever the result, so `onReady` or `onFailed` may call `ensure` again
    // without getting `running`. After `noAudio` nothing is recorded, and a later `ensure`
    // extracts anew.
    running_.erase(movie.string());
    switch (M4AExtract::Result(result)) {
    case M4AExtract::Result::written:
        sources_[movie.string()] = target;
        if (onReady)
            onReady(movie, target);
        break;
    case M4AExtract::Result::noAudio:
        break;
    case M4AExtract::Result::failed:
        if (onFailed)
            onFailed(movie);
        break;
    }
}

} // namespace pictavo
