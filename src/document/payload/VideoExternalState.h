#pragma once

#include <QByteArray>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace pictavo {

// The editor's video-editing state that rides along in every canvas undo snapshot as opaque
// bytes (EditSnapshot::external): the canvas stores the bytes, the editor's video mode makes and
// applies them. JSON-coded with the member names as keys.
//
// The audio clips are kept as their JSON objects, exactly as the video project model codes them;
// they are compared and written back unchanged.
struct VideoExternalState {
    std::vector<nlohmann::json> audioClips; // one object per AudioClip
    double trimIn = 0;
    double trimOut = 0;
    std::vector<std::vector<double>> removedRanges;
    double masterVolume = 1;
    std::int64_t baseVideoLinkGroup = 0;
    bool reversed = false;
    std::optional<bool> baseHidden;
    std::optional<double> baseVolume;

    bool operator==(const VideoExternalState &) const = default;

    // Every key; the two optionals only when present. Throws EncodeError for a non-finite
    // number.
    nlohmann::ordered_json toJson() const;
    // The seven plain keys are required, the two optionals may be missing or null; wrong types
    // throw DecodeError.
    static VideoExternalState fromJson(const nlohmann::json &value);

    // The bytes a snapshot carries (compact UTF-8 JSON); none when a number cannot be written.
    std::optional<QByteArray> data() const;
    // The state those bytes hold; none (with a diagnostic in the log) when they hold none.
    static std::optional<VideoExternalState> fromData(const QByteArray &bytes);
};

} // namespace pictavo
