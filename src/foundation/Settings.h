#pragma once

#include "foundation/KeyCombo.h"
#include "foundation/SettingsKeys.h"
#include "foundation/ShortcutAction.h"
#include "platform/MovieContainer.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pictavo {

class Defaults;

// The one place through which the application reads, and the settings window writes, the
// user's preferences. It caches nothing: every read goes to the store, so a value written by any
// part of the program is seen by the next read. No read fails: a missing key or a value of the
// wrong type gives the documented default. Callable from any thread.
//
// A change that the store cannot write (a full disk, a read-only folder) is reported to the
// writer (false) and, once per session, to the user with a toast; the store keeps retrying.
class Settings {
public:
    // Tags of the languages the text recogniser offers; absent when it cannot be asked.
    using RecognizerLanguages = std::function<std::optional<std::vector<std::string>>()>;
    using ShortcutMap = std::map<std::string, KeyCombo>;

    static constexpr const char *controlServerEnabledChanged = "pvControlServerEnabledChanged";
    static constexpr const char *defaultDateFormat = "yyyy-MM-dd 'at' HH.mm.ss";
    static constexpr const char *defaultFilenamePrefix = "pictavo";

    // The process-wide instance over the standard defaults and the installed recogniser.
    static Settings &shared();

    // The message shown once per session when the preferences cannot be written.
    static constexpr const char *writeFailedMessage =
        "設定を保存できませんでした。Pictavo を再起動すると変更は失われます。";

    // Runs the two start-up migrations on `defaults`.
    Settings(Defaults &defaults, RecognizerLanguages recognizerLanguages);
    ~Settings();
    Settings(const Settings &) = delete;
    Settings &operator=(const Settings &) = delete;

    Defaults &defaults() const { return d_; }

    bool bool_(std::string_view key, bool def) const;
    std::int64_t int_(std::string_view key, std::int64_t def) const;
    bool bool_(const BoolSetting &s) const { return bool_(s.key, s.defaultValue); }
    std::int64_t int_(const IntSetting &s) const { return int_(s.key, s.defaultValue); }

    bool controlServerEnabled() const;
    bool editorInspectorOpen() const;
    // The stored folder while it exists as a folder; the Desktop otherwise. The stored path is
    // kept, so a folder that reappears is used again.
    std::filesystem::path exportDirectory() const;
    double shakeStrictness() const;
    // Recogniser language tags for text capture; never empty.
    std::vector<std::string> ocrLanguageCodes() const;
    std::string filenamePrefix() const;
    std::string filenameDateFormat() const;
    std::string fileFormat() const;
    // The file a screen recording is written into: QuickTime when "mov" is stored, else MPEG-4
    // (what every Linux player and browser takes).
    MovieContainer recordingContainer() const;
    // Seconds; a stored value of 0 or less, or none, gives 2.
    double videoAnnotationDefaultDuration() const;

    ShortcutMap shortcuts() const;
    bool setShortcuts(const ShortcutMap &map);
    std::optional<KeyCombo> shortcut(ShortcutAction action) const;

    // Each writer returns whether the store could write the change.
    bool setBool(std::string_view key, bool value);
    bool setInt(std::string_view key, std::int64_t value);
    bool setDouble(std::string_view key, double value);
    bool setString(std::string_view key, std::string_view value);
    // Writes the key and tells every observer of "pvControlServerEnabledChanged".
    void setControlServerEnabled(bool enabled);

private:
    void migrate();

    Defaults &d_;
    RecognizerLanguages recognizerLanguages_;
    std::uint64_t writeFailedToken_ = 0;
    std::shared_ptr<std::atomic<bool>> toldUser_ = std::make_shared<std::atomic<bool>>(false);
};

} // namespace pictavo
