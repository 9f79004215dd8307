/*
 * Turns option dictionaries into edited audio clips and builds the JSON and texts of the replies.
 * editClip works on a copy and reports which keys it refused or did not know, so storing the
 * result is left to the caller. newClip builds a clip from plain values and replaces missing or
 * non-finite ones by defaults without reporting them. A length that soundDuration returns is above
 * 0.05, so it fits newClip, which uses the duration as the upper bound of the fades. No state is
 * kept between calls.
 */
#include "editor/video/AudioHooks.h"

#include "document/payload/DraftMark.h"
#include "foundation/PathText.h"
#include "platform/AudioReader.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace pictavo::AudioHooks {

std::optional<double> soundDuration(const std::filesystem::path &file) {
    const auto reader = AudioReader::open(file);
    if (!reader)
        return std::nullopt;
    const double d = reader->duration();
    // NaN fails every comparison, so the length test alone would let it through.
    if (!std::isfinite(d) || d <= 0.05)
        return std::nullopt;
    return d;
}

QString fileFilter() {
    return QStringLiteral("Audio (*.wav *.m4a *.mp3 *.aac *.aif *.aiff *.caf *.flac *.ogg *.opus "
                          "*.mov *.mp4 *.m4v *.mkv *.webm);;* (*)");
}

namespace {

std::optional<double> number(const nlohmann::json &v) {
    if (!v.is_number() || v.is_boolean())
        return std::nullopt;
    const double d = v.get<double>();
    return std::isfinite(d) ? std::optional(d) : std::nullopt;
}

} // namespace

ClipEdit editClip(const AudioClip &clip, const nlohmann::json &opts, double sourceLength) {
    ClipEdit e;
    e.clip = clip;
    // Without an object the copy goes back unchanged, with applied false and no keys listed.
    if (!opts.is_object())
        return e;
    AudioClip &c = e.clip;
    const double L = sourceLength;
    // The key is looked up before it is read because operator[] on a const object must not be
    // given a missing key. A refused value is recorded and leaves the clip's field alone.
    const auto num = [&](const char *key) -> std::optional<double> {
        if (!opts.contains(key))
            return std::nullopt;
        if (const auto v = number(opts[key])) {
            e.applied = true;
            return v;
        }
        e.invalidKeys[key] = "expected a number";
        return std::nullopt;
    };
    const auto flag = [&](const char *key, bool &into) {
        if (!opts.contains(key))
            return;
        if (opts[key].is_boolean()) {
            into = opts[key].get<bool>();
            e.applied = true;
        } else {
            e.invalidKeys[key] = "expected a boolean";
        }
    };
    // "t" is read when "start" is missing or refused; a refused "start" stays in invalidKeys even
    // if "t" then applies.
    std::optional<double> start = num("start");
    if (!start)
        start = num("t");
    if (start)
        c.start = std::max(*start, 0.0);
    if (const auto v = num("srcIn")) {
        // Moving the in point alone keeps the end in the file: srcIn 2 with duration 5 ends at 7,
        // so a new srcIn of 3 leaves a duration of 4. The end must be taken before srcIn changes.
        const double oldEnd = c.srcIn + c.duration;
        c.srcIn = std::clamp(*v, 0.0, std::max(L - 0.05, 0.0));
        if (!opts.contains("duration") && !opts.contains("srcOut"))
            c.duration = std::max(oldEnd - c.srcIn, 0.05);
    }
    if (const auto v = num("srcOut"))
        c.duration = std::max(std::min(*v, L) - c.srcIn, 0.05);
    // Read after "srcOut", so it wins when both are given. The 0.05 floor is applied last and
    // holds even when less than that remains after srcIn.
    if (const auto v = num("duration"))
        c.duration = std::max(std::min(*v, L - c.srcIn), 0.05);
    if (const auto v = num("volume"))
        c.volume = std::clamp(*v, 0.0, 2.0);
    // The fades come after the keys that set the duration, so their limit is the new length.
    if (const auto v = num("fadeIn"))
        c.fadeIn = std::clamp(*v, 0.0, c.duration);
    if (const auto v = num("fadeOut"))
        c.fadeOut = std::clamp(*v, 0.0, c.duration);
    flag("muted", c.muted);
    flag("locked", c.locked);
    flag("hidden", c.hidden);
    if (opts.contains("name")) {
        if (opts["name"].is_string()) {
            c.customName = QString::fromStdString(opts["name"].get<std::string>());
            e.applied = true;
        } else {
            e.invalidKeys["name"] = "expected a string";
        }
    }
    // Keys such as "index" and "cmd" are not read here, but listing them keeps them out of
    // ignoredKeys.
    static const std::set<std::string> known{
        "index",   "start", "t",      "srcIn",  "srcOut", "duration", "volume",    "fadeIn",
        "fadeOut", "muted", "locked", "hidden", "name",   "cmd",      "sessionId", "token"};
    for (const auto &[key, value] : opts.items())
        if (!known.count(key))
            e.ignoredKeys.push_back(key);
    std::sort(e.ignoredKeys.begin(), e.ignoredKeys.end());
    return e;
}

AudioClip newClip(const std::filesystem::path &file, double duration, double start,
                  std::optional<double> volume, std::optional<double> fadeIn,
                  std::optional<double> fadeOut) {
    AudioClip c;
    c.path = toQString(file);
    c.start = std::isfinite(start) ? std::max(start, 0.0) : 0;
    c.duration = duration;
    // A missing or non-finite value gives the default, a finite one is clamped: volume 3 becomes
    // 2, NaN becomes 1. `duration` must not be negative, since std::clamp needs its upper bound at
    // or above the lower.
    const auto held = [](std::optional<double> v, double lo, double hi, double otherwise) {
        return v && std::isfinite(*v) ? std::clamp(*v, lo, hi) : otherwise;
    };
    c.volume = held(volume, 0, 2, 1);
    c.fadeIn = held(fadeIn, 0, duration, 0);
    c.fadeOut = held(fadeOut, 0, duration, 0);
    return c;
}

nlohmann::json error(const std::string &text) {
    return {{"ok", false}, {"error", text}};
}

std::string badIndexText(std::int64_t index, std::size_t count) {
    return "bad audio index " + std::to_string(index) + " (audio clip count " +
           std::to_string(count) + " \u2014 list them with audioClips)";
}

std::string noAudioText(const std::filesystem::path &file) {
    return "no audio track in " + file.filename().string() +
           " (need wav/m4a/mp3/aac, or a video with sound)";
}

const char *const nothingToApplyText =
    "nothing to apply \u2014 pass start/t, srcIn, srcOut|duration, volume, fadeIn, fadeOut, "
    "muted, locked, hidden or name";

nlohmann::json historyRows(const std::vector<std::filesystem::path> &files,
                           const std::optional<std::filesystem::path> &current) {
    constexpr std::size_t shown = 4;
    // Made an array up front so that no files give [] and not null.
    nlohmann::json rows = nlohmann::json::array();
    for (std::size_t i = 0; i < std::min(files.size(), shown); ++i)
        rows.push_back({{"file", files[i].filename().string()},
                        {"isCurrent", current && *current == files[i]},
                        {"draft", DraftMark::isSet(files[i])}});
    return rows;
}

} // namespace pictavo::AudioHooks
