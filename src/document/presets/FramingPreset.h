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

// The fields of FramingPreset but its name, one line each in declaration (and JSON writing)
// order: type, name (also the JSON key), the framing-state field it stands for (`&FS::field`,
// or nullptr for the fields a preset keeps apart from the framing: the crops, written as 0 and
// never applied, and the device light and gloss), whether applying leaves it as it is while a
// video is being edited (`videoLayout`, else `framing`), and the default of a missing key. The
// members and FramingPresetFields.h are made from it, so a new field is one line here.
#define PICTAVO_FRAMING_PRESET_FIELDS(X)                                                           \
    X(std::int64_t, bgKind, &FS::kind, framing, 0) /* a BGKind code */                             \
    X(std::int64_t, bgGradient, &FS::gradient, framing, 0)                                         \
    X(std::vector<double>, bgColor, &FS::color, framing, 1, 1, 1, 1)                               \
    X(double, padding, &FS::padding, framing, 64)                                                  \
    X(double, inset, &FS::inset, framing, 0)                                                       \
    X(double, corner, &FS::corner, framing, 12)                                                    \
    X(double, shadow, &FS::shadow, framing, 0.45)                                                  \
    X(double, alignX, &FS::alignX, videoLayout, 0.5)                                               \
    X(double, alignY, &FS::alignY, videoLayout, 0.5)                                               \
    X(double, ratio, &FS::ratio, videoLayout, 0)                                                   \
    X(std::int64_t, wallpaper, &FS::wallpaper, framing, 0)                                         \
    X(bool, autoBalance, &FS::autoBalance, framing, false)                                         \
    X(std::int64_t, frame, &FS::frame, framing, 0) /* a FrameStyle code */                         \
    X(double, edgeMargin, &FS::edgeMargin, framing, 0)                                             \
    X(double, blur, &FS::blur, framing, 0)                                                         \
    X(double, panX, &FS::panX, videoLayout, 0.5)                                                   \
    X(double, panY, &FS::panY, videoLayout, 0.5)                                                   \
    X(std::vector<double>, insetColor, &FS::insetColor, framing) /* [] none */                     \
    X(double, brightness, &FS::brightness, framing, 0)                                             \
    X(double, cropTop, nullptr, framing, 0) /* the state's `cropT` ... */                          \
    X(double, cropBottom, nullptr, framing, 0)                                                     \
    X(double, cropLeft, nullptr, framing, 0)                                                       \
    X(double, cropRight, nullptr, framing, 0)                                                      \
    X(double, rotation, &FS::rotation, framing, 0)                                                 \
    X(double, shadowOpacity, &FS::shadowOpacity, framing, 0.5)                                     \
    X(double, yaw, &FS::yaw, framing, 0)                                                           \
    X(double, pitch, &FS::pitch, framing, 0)                                                       \
    X(double, depth, &FS::depth, framing, 0)                                                       \
    X(double, lightBrightness, nullptr, framing, 0) /* of the 3D device models, a canvas field */  \
    X(double, glossiness, nullptr, framing, 0)      /* of the 3D device models, a canvas field */  \
    X(std::optional<std::vector<double>>, cornerRadii, &FS::cornerRadii, framing)                  \
    X(std::optional<std::vector<ShadowSpec>>, shadowSpecs, &FS::shadowSpecs, framing)              \
    X(std::optional<HalftoneSpec>, halftone, &FS::halftone, framing)                               \
    X(std::optional<bool>, shadowsOn, &FS::shadowsOn, framing) /* absent applies as true */        \
    X(std::optional<std::int64_t>, cornerStyle, &FS::cornerStyle, framing) /* absent: 1 */         \
    X(std::optional<std::int64_t>, frameColor, &FS::frameColor, framing)   /* absent: 0 */         \
    X(double, offsetX, &FS::offsetX, videoLayout, 0)                                               \
    X(double, offsetY, &FS::offsetY, videoLayout, 0)

#define PICTAVO_FRAMING_PRESET_MEMBER(type, name, state, use, ...) type name{__VA_ARGS__};

// A named, reusable part of the framing of the screenshot card: background, padding, the first
// outline's width and colour, corners, shadows, alignment, frame, tilt, light and halftone.
// Fields mean what the framing state's fields of the same (or the noted) name mean; presets are
// known by their name. The defaults of the list above are those of missing keys, which differ
// from an empty framing state's (padding 64, shadow 0.45, white background).
struct FramingPreset {
    QString name;
    PICTAVO_FRAMING_PRESET_FIELDS(PICTAVO_FRAMING_PRESET_MEMBER)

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
