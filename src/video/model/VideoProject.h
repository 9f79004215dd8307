#pragma once

#include "document/Annotation.h"
#include "document/Color.h"
#include "document/payload/FramingState.h"
#include "video/model/AudioClip.h"
#include "video/model/VideoClip.h"
#include "video/model/VideoTransition.h"

#include <QSizeF>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pictavo {

// A video edit: everything the editor adds to a movie (or to a blank base), kept as JSON beside
// the movie (VideoProjectStore). Times are seconds; "source" times are times within the base
// movie. The member initialisers are the values of keys missing on reading. No value is clamped
// here: the editor's loader brings the edit into range.
struct VideoProject {
    std::vector<Annotation> annotations; // stacking order, with their timing
    double trimIn = 0;
    double trimOut = 0;
    std::vector<AudioClip> audioClips;
    std::vector<std::vector<double>> removedRanges; // [start, end] source ranges cut out
    double masterVolume = 1;
    std::int64_t baseVideoLinkGroup = 0;
    std::vector<VideoTransition> transitions;
    bool reversed = false;
    std::int64_t cardLayerIndex = 0;
    bool baseMuted = false;
    double baseVolume = 1;
    double colorBrightness = 0;
    double colorContrast = 1;
    double colorSaturation = 1;
    double colorTemperature = 0;
    std::vector<VideoClip> clips;
    std::vector<std::vector<double>> baseVolumeEnvelope; // [t, gain] keyframes
    // [width, height, duration] or [width, height, duration, r, g, b, a]; empty for a movie.
    std::vector<double> blankBase;
    std::vector<std::vector<double>> colorCurve; // [x, y] tone-curve points
    std::optional<FramingState> framing;
    bool baseHidden = false;

    // --- The blank base
    // A blank project: blankBase holds more than two numbers.
    bool isBlank() const { return blankBase.size() > 2; }
    // The frame size of a blank base (0 × 0 without one).
    QSizeF blankSize() const;
    // Its duration in seconds (0 without one).
    double blankDuration() const;
    // Its colour: entries 4 to 7 when there are at least seven, else fully transparent.
    Color blankColor() const;
    // The descriptor of a blank base: [width, height, duration], followed by the sRGB colour's
    // four components when its alpha is above 0. A colour with a non-finite component counts as
    // transparent.
    static std::vector<double> blankBaseOf(QSizeF size, double durationSafe, const Color &color);

    // --- JSON
    // One object, the keys in the order of the members above; "annotations", "trimIn" and
    // "trimOut" always, every other key only when it differs from its default (false is never
    // written, framing only when present). Throws EncodeError for a number JSON cannot hold.
    nlohmann::ordered_json toJson() const;
    // toJson() as compact text.
    std::string toJsonText() const;
    // Every key optional; unknown keys ignored. A present key of the wrong type (a fractional
    // number for an integer key), an audio clip without "path" or a nested record its reader
    // refuses throws DecodeError naming the key, and nothing is returned. A transition whose
    // type names no kind is dropped alone, with a line in the diagnostic log.
    static VideoProject fromJson(const nlohmann::json &value);
    // The same of a text; text that is no JSON throws nlohmann's parse error.
    static VideoProject fromJsonText(std::string_view text);
};

} // namespace pictavo
