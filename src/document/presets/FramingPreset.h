#pragma once

#include "document/HalftoneSpec.h"
#include "document/ShadowSpec.h"

#include <QString>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <vector>

namespace pictavo {

struct FramingState;

// A named, reusable part of the framing of the screenshot card: background, padding, the first
// outline's width and colour, corners, shadows, alignment, frame, tilt, light and halftone.
// Fields mean what the framing state's fields of the same (or the noted) name mean; presets are
// known by their name. The member initialisers are the defaults of missing keys, which differ
// from an empty framing state's (padding 64, shadow 0.45, white background).
struct FramingPreset {
    QString name;
    std::int64_t bgKind = 0;     // `kind`, a BGKind code
    std::int64_t bgGradient = 0; // `gradient`
    std::vector<double> bgColor{1, 1, 1, 1};
    double padding = 64;
    double inset = 0;
    double corner = 12;
    double shadow = 0.45;
    double alignX = 0.5;
    double alignY = 0.5;
    double ratio = 0;
    std::int64_t wallpaper = 0;
    bool autoBalance = false;
    std::int64_t frame = 0; // FrameStyle code
    double edgeMargin = 0;
    double blur = 0;
    double panX = 0.5;
    double panY = 0.5;
    std::vector<double> insetColor; // [] none
    double brightness = 0;
    double cropTop = 0; // `cropT` ...
    double cropBottom = 0;
    double cropLeft = 0;
    double cropRight = 0;
    double rotation = 0;
    double shadowOpacity = 0.5;
    double yaw = 0;
    double pitch = 0;
    double depth = 0;
    double lightBrightness = 0; // light on the 3D device models (a canvas field)
    double glossiness = 0;      // of the 3D device models (a canvas field)
    std::optional<std::vector<double>> cornerRadii;
    std::optional<std::vector<ShadowSpec>> shadowSpecs;
    std::optional<HalftoneSpec> halftone;
    std::optional<bool> shadowsOn;           // absent applies as true
    std::optional<std::int64_t> cornerStyle; // absent applies as 1
    std::optional<std::int64_t> frameColor;  // absent applies as 0
    double offsetX = 0;
    double offsetY = 0;

    bool operator==(const FramingPreset &) const = default;

    // The framing of a canvas as a preset. The crops are not taken (written as 0); `halftone` is
    // kept only while the effect is on, `cornerStyle` only when not 1, `frameColor` only when not
    // 0. The device light and gloss are canvas fields outside the framing state.
    static FramingPreset from(const FramingState &state, const QString &name,
                              double lightBrightness, double glossiness);

    // Puts the preset into a canvas's framing state. The first outline becomes `solid` when the
    // preset has an outline colour and `auto` otherwise; the second outline is reset; the crop,
    // scale and fixed canvas size stay, and so do the linear gradient, custom mesh, card opacity,
    // layer index and colour adjustment, which a preset does not hold. While a video is being
    // edited (`keepVideoLayout`) the alignment, ratio, pan and offsets stay as well. The caller
    // sets the canvas's device light and gloss from the preset itself.
    void apply(FramingState &state, bool keepVideoLayout) const;

    // The 39 keys in declaration order; optionals only when present. Throws EncodeError for a
    // non-finite number.
    nlohmann::ordered_json toJson() const;
    // Every key optional (missing or null gives the default above), unknown keys ignored. A value
    // of the wrong JSON type throws DecodeError; numbers are taken as they are (applying the
    // framing brings them into range).
    static FramingPreset fromJson(const nlohmann::json &object);
};

} // namespace pictavo
