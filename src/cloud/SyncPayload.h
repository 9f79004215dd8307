#pragma once

#include "foundation/KeyCombo.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace pictavo {

class Settings;

// The 25 settings that follow the account across machines, as one record. Its blob is compact
// JSON with sorted keys (PeerJsonWriter), so equal settings give equal text on every machine.
struct SyncPayload {
    bool playSounds = true;
    std::string fileFormat = "png";
    std::string filenamePrefix;
    std::string filenameDateFormat;
    bool showOverlayAfterCapture = true;
    bool copyAfterCapture = true;
    bool showCursorInScreenshots = false;
    bool freezeScreen = false;
    std::int64_t selfTimerSeconds = 5;
    std::string ocrLanguage = "auto";
    bool ocrKeepLineBreaks = true;
    bool ocrDetectLinks = true;
    std::int64_t videoFPS = 30;
    bool showCursorInRecording = true;
    bool recordSystemAudio = false;
    bool recordMicrophone = false;
    bool highlightClicks = false;
    bool showKeystrokes = false;
    std::int64_t gifFPS = 15;
    std::int64_t gifMaxWidth = 800;
    bool shakeToOpenMenu = true;
    double shakeStrictness = 0.5;
    std::optional<std::string> languageCode;
    std::map<std::string, KeyCombo> shortcuts;
    bool improveDataSharing = true;

    bool operator==(const SyncPayload &) const = default;

    // The values as the settings hold them now.
    static SyncPayload from(const Settings &settings);

    struct ApplyHooks {
        // Selects the in-app language for a code (none: the system's).
        std::function<void(const std::optional<std::string> &code)> applyLanguage;
        std::function<void()> clearImproveQueue;
        std::function<void()> applyHotKeys;
        std::function<void()> refreshSettingsWindow;
    };
    // Writes every value into the settings, then runs the hooks in order: language, usage
    // queue (when sharing is off), hot keys, settings window.
    void apply(Settings &settings, const ApplyHooks &hooks) const;

    // The blob; none when a value cannot be written as JSON (a shakeStrictness that is not
    // finite): such a payload is never sent.
    std::optional<std::string> encode() const;
    // A blob from another machine: every key but "languageCode" present with its JSON type
    // (further keys ignored); none otherwise.
    static std::optional<SyncPayload> decode(std::string_view blob);
};

} // namespace pictavo
