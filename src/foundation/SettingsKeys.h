#pragma once

#include <array>
#include <cstdint>

namespace pictavo {

// A preference read through Settings::bool_ or Settings::int_: its key and the one default that
// every reader shares.
struct BoolSetting {
    const char *key;
    bool defaultValue;
};
struct IntSetting {
    const char *key;
    std::int64_t defaultValue;
};

namespace SettingsKeys {

inline constexpr IntSetting autoDeleteAfterDays{"autoDeleteAfterDays", 0};
inline constexpr BoolSetting autoUploadToCloud{"autoUploadToCloud", false};
inline constexpr BoolSetting ccShowHUD{"ccShowHUD", true};
// Whether control requests must carry the token of the token file. On unless the user turned it
// off: any account on the machine can reach the loopback port.
inline constexpr BoolSetting controlAuthRequired{"controlAuthRequired", true};
inline constexpr BoolSetting controlServerEnabled{"controlServerEnabled", true};
inline constexpr IntSetting controlServerPort{"controlServerPort", 7777};
inline constexpr BoolSetting copyAfterCapture{"copyAfterCapture", true};
// Reports leave the machine only once the user turns them on (and sets where they go).
inline constexpr BoolSetting crashReportingEnabled{"crashReportingEnabled", false};
inline constexpr BoolSetting editorInspectorOpen{"editorInspectorOpen", true};
inline constexpr BoolSetting freezeScreen{"freezeScreen", false};
inline constexpr IntSetting gifFPS{"gifFPS", 15};
inline constexpr IntSetting gifMaxWidth{"gifMaxWidth", 800};
inline constexpr BoolSetting highlightClicks{"highlightClicks", false};
inline constexpr BoolSetting hudModTap{"hudModTap", true};
inline constexpr BoolSetting improveDataSharing{"improveDataSharing", false};
inline constexpr BoolSetting ocrDetectLinks{"ocrDetectLinks", true};
inline constexpr BoolSetting ocrKeepLineBreaks{"ocrKeepLineBreaks", true};
inline constexpr BoolSetting onboardingCompleted{"onboardingCompleted", false};
inline constexpr BoolSetting openEditorAfterCapture{"openEditorAfterCapture", false};
inline constexpr BoolSetting playSounds{"playSounds", true};
inline constexpr BoolSetting recordMicrophone{"recordMicrophone", false};
inline constexpr BoolSetting recordSystemAudio{"recordSystemAudio", false};
inline constexpr BoolSetting revealFolderAfterCapture{"revealFolderAfterCapture", false};
inline constexpr IntSetting selfTimerSeconds{"selfTimerSeconds", 5};
inline constexpr BoolSetting shakeToOpenMenu{"shakeToOpenMenu", true};
inline constexpr BoolSetting showCursorInRecording{"showCursorInRecording", true};
inline constexpr BoolSetting showCursorInScreenshots{"showCursorInScreenshots", false};
inline constexpr BoolSetting showInDock{"showInDock", false};
inline constexpr BoolSetting showKeystrokes{"showKeystrokes", false};
inline constexpr BoolSetting showOverlayAfterCapture{"showOverlayAfterCapture", true};
inline constexpr BoolSetting terminalNotifications{"terminalNotifications", true};
inline constexpr IntSetting videoFPS{"videoFPS", 30};

inline constexpr std::array allBools{autoUploadToCloud,
                                     ccShowHUD,
                                     controlServerEnabled,
                                     copyAfterCapture,
                                     crashReportingEnabled,
                                     editorInspectorOpen,
                                     freezeScreen,
                                     highlightClicks,
                                     hudModTap,
                                     improveDataSharing,
                                     ocrDetectLinks,
                                     ocrKeepLineBreaks,
                                     onboardingCompleted,
                                     openEditorAfterCapture,
                                     playSounds,
                                     recordMicrophone,
                                     recordSystemAudio,
                                     revealFolderAfterCapture,
                                     shakeToOpenMenu,
                                     showCursorInRecording,
                                     showCursorInScreenshots,
                                     showInDock,
                                     showKeystrokes,
                                     showOverlayAfterCapture,
                                     terminalNotifications};

inline constexpr std::array allInts{autoDeleteAfterDays, controlServerPort, gifFPS,
                                    gifMaxWidth,         selfTimerSeconds,  videoFPS};

// Keys read through typed members.
inline constexpr const char *exportDirectory = "exportDirectory";
inline constexpr const char *shakeStrictness = "shakeStrictness";
inline constexpr const char *ocrLanguage = "ocrLanguage";
inline constexpr const char *filenamePrefix = "filenamePrefix";
inline constexpr const char *filenameDateFormat = "filenameDateFormat";
inline constexpr const char *fileFormat = "fileFormat";
// The recording's file: "mp4" (MPEG-4, the default) or "mov" (QuickTime).
inline constexpr const char *recordingContainer = "recordingContainer";
inline constexpr const char *globalShortcuts = "globalShortcuts";
inline constexpr const char *videoAnnotationDefaultDuration = "videoAnnotationDefaultDuration";
inline constexpr const char *cloudSyncBaseVersion = "cloudSyncBaseVersion";
// Where crash reports, usage statistics and tester logs are sent (an http or https base
// address); empty by default, and then nothing is sent.
inline constexpr const char *reportServerAddress = "reportServerAddress";
// Where the emoji set (Iconify's fluent-emoji-flat JSON) is downloaded from; empty by default,
// and then no download happens and emoji stamps are unavailable.
inline constexpr const char *emojiSetAddress = "emojiSetAddress";
// The base address the catalogue fonts ("ofl/…" paths) are downloaded from; empty by default,
// and then only fonts already installed or cached are used.
inline constexpr const char *fontDownloadAddress = "fontDownloadAddress";

// Older keys handled by the start-up migrations.
inline constexpr const char *legacyOpenVideoEditorAfterRecording = "openVideoEditorAfterRecording";
inline constexpr const char *legacyHasCompletedOnboarding = "hasCompletedOnboarding";

} // namespace SettingsKeys

} // namespace pictavo
