#include "foundation/Settings.h"

#include "foundation/Localization.h"
#include "foundation/OnboardingCompletion.h"
#include "foundation/Toast.h"
#include "platform/Defaults.h"
#include "platform/Folders.h"
#include "platform/NotificationCenter.h"
#include "platform/TextRecognizer.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace pictavo {

namespace fs = std::filesystem;
namespace K = SettingsKeys;

Settings &Settings::shared() {
    static Settings instance(Defaults::standard(),
                             [] { return TextRecognizer::supportedLanguages(); });
    return instance;
}

Settings::Settings(Defaults &defaults, RecognizerLanguages recognizerLanguages)
    : d_(defaults), recognizerLanguages_(std::move(recognizerLanguages)) {
    // Every writer of the store (presets, the language, the settings window) fails the same way
    // when the file cannot be written; the user hears about it once, not at every change.
    writeFailedToken_ = NotificationCenter::shared().addObserver(
        Defaults::writeFailed,
        [file = d_.file().string(), told = toldUser_](const Notification &n) {
            if (n.userInfo.value("file", std::string()) != file || told->exchange(true))
                return;
            Toast::show(QString::fromUtf8(writeFailedMessage), 5.0);
        });
    migrate();
}

Settings::~Settings() {
    NotificationCenter::shared().removeObserver(writeFailedToken_);
}

void Settings::migrate() {
    if (d_.boolValue(K::legacyOpenVideoEditorAfterRecording) == true)
        d_.setBool(K::openEditorAfterCapture.key, true);
    d_.remove(K::legacyOpenVideoEditorAfterRecording);
    OnboardingCompletion::migrate({K::legacyHasCompletedOnboarding}, d_);
}

bool Settings::bool_(std::string_view key, bool def) const {
    return d_.boolValue(key).value_or(def);
}

std::int64_t Settings::int_(std::string_view key, std::int64_t def) const {
    return d_.integer(key).value_or(def);
}

bool Settings::controlServerEnabled() const {
    return bool_(K::controlServerEnabled.key, true);
}
bool Settings::editorInspectorOpen() const {
    return bool_(K::editorInspectorOpen.key, true);
}

fs::path Settings::exportDirectory() const {
    if (auto stored = d_.string(K::exportDirectory); stored && !stored->empty()) {
        std::error_code ec;
        // A regular file of that name cannot take captures: it counts as missing.
        if (fs::is_directory(*stored, ec))
            return fs::path(*stored);
    }
    return Folders::desktop();
}

double Settings::shakeStrictness() const {
    return d_.number(K::shakeStrictness).value_or(0.5);
}

std::vector<std::string> Settings::ocrLanguageCodes() const {
    const std::string lang = d_.string(K::ocrLanguage).value_or("auto");
    if (lang == "ja")
        return {"ja-JP"};
    if (lang == "en")
        return {"en-US"};
    if (lang == "zh")
        return {"zh-Hans"};
    if (lang == "ko")
        return {"ko-KR"};
    const std::string tag(AppLanguages::visionOCRCode(L10n::shared().language()));
    if (tag == "en-US")
        return {"en-US"};
    std::vector<std::string> candidates{tag, "en-US"};
    if (recognizerLanguages_) {
        if (auto supported = recognizerLanguages_()) {
            std::erase_if(candidates, [&](const std::string &c) {
                return std::find(supported->begin(), supported->end(), c) == supported->end();
            });
        }
    }
    if (candidates.empty())
        return {"en-US"};
    return candidates;
}

std::string Settings::filenamePrefix() const {
    const std::string v = d_.string(K::filenamePrefix).value_or(defaultFilenamePrefix);
    if (v.empty() || v == "Pictavo")
        return defaultFilenamePrefix;
    return v;
}

std::string Settings::filenameDateFormat() const {
    const std::string v = d_.string(K::filenameDateFormat).value_or("");
    return v.empty() ? defaultDateFormat : v;
}

std::string Settings::fileFormat() const {
    return d_.string(K::fileFormat).value_or("png");
}

MovieContainer Settings::recordingContainer() const {
    return d_.string(K::recordingContainer).value_or("mp4") == "mov" ? MovieContainer::quickTime
                                                                     : MovieContainer::mpeg4;
}

double Settings::videoAnnotationDefaultDuration() const {
    const double v = d_.number(K::videoAnnotationDefaultDuration).value_or(0);
    return v > 0 ? v : 2.0;
}

Settings::ShortcutMap Settings::shortcuts() const {
    const auto bytes = d_.data(K::globalShortcuts);
    if (!bytes)
        return {};
    const auto j = nlohmann::json::parse(*bytes, nullptr, false);
    if (!j.is_object())
        return {};
    ShortcutMap map;
    for (const auto &[name, value] : j.items()) {
        auto combo = KeyCombo::fromJson(value);
        if (!combo)
            return {}; // the whole map fails to decode, as one value
        map.emplace(name, *combo);
    }
    return map;
}

bool Settings::setShortcuts(const ShortcutMap &map) {
    nlohmann::json j = nlohmann::json::object();
    for (const auto &[name, combo] : map)
        j[name] = combo.toJson();
    return d_.setData(K::globalShortcuts,
                      j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

std::optional<KeyCombo> Settings::shortcut(ShortcutAction action) const {
    const auto map = shortcuts();
    auto it = map.find(std::string(ShortcutActions::rawValue(action)));
    if (it == map.end())
        return std::nullopt;
    return it->second;
}

bool Settings::setBool(std::string_view key, bool value) {
    return d_.setBool(key, value);
}
bool Settings::setInt(std::string_view key, std::int64_t value) {
    return d_.setInt(key, value);
}
bool Settings::setDouble(std::string_view key, double value) {
    return d_.setDouble(key, value);
}
bool Settings::setString(std::string_view key, std::string_view value) {
    return d_.setString(key, value);
}

void Settings::setControlServerEnabled(bool enabled) {
    d_.setBool(K::controlServerEnabled.key, enabled);
    NotificationCenter::shared().post(controlServerEnabledChanged);
}

} // namespace pictavo
