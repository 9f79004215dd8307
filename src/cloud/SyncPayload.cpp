/*
 * Carries the synced settings between three forms: the Settings store, the SyncPayload record and
 * the JSON blob. from() and encode() lead from the store to the blob, decode() and apply() lead
 * back. Tables pair a key with a record member, so that most fields are handled in loops; encode()
 * alone names its keys one by one, because their order in the text matters. decode() builds a
 * complete record or none, so apply() is not handed a half-read blob.
 */
#include "cloud/SyncPayload.h"

#include "cloud/AccountInfo.h"
#include "foundation/PeerJsonWriter.h"
#include "foundation/Settings.h"
#include "platform/BoundedJson.h"
#include "platform/Defaults.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace pictavo {

namespace {

// Every stored key of the record: the JSON keys are the same names.
namespace Key {
// These strings name both the stored setting and the blob's member. Changing one loses sight of
// the value already stored, and for a required key decode() then refuses blobs that carry the old
// name.
constexpr const char *playSounds = "playSounds";
constexpr const char *fileFormat = "fileFormat";
constexpr const char *filenamePrefix = "filenamePrefix";
constexpr const char *filenameDateFormat = "filenameDateFormat";
constexpr const char *showOverlayAfterCapture = "showOverlayAfterCapture";
constexpr const char *copyAfterCapture = "copyAfterCapture";
constexpr const char *showCursorInScreenshots = "showCursorInScreenshots";
constexpr const char *freezeScreen = "freezeScreen";
constexpr const char *selfTimerSeconds = "selfTimerSeconds";
constexpr const char *ocrLanguage = "ocrLanguage";
constexpr const char *ocrKeepLineBreaks = "ocrKeepLineBreaks";
constexpr const char *ocrDetectLinks = "ocrDetectLinks";
constexpr const char *videoFPS = "videoFPS";
constexpr const char *showCursorInRecording = "showCursorInRecording";
constexpr const char *recordSystemAudio = "recordSystemAudio";
constexpr const char *recordMicrophone = "recordMicrophone";
constexpr const char *highlightClicks = "highlightClicks";
constexpr const char *showKeystrokes = "showKeystrokes";
constexpr const char *gifFPS = "gifFPS";
constexpr const char *gifMaxWidth = "gifMaxWidth";
constexpr const char *shakeToOpenMenu = "shakeToOpenMenu";
constexpr const char *shakeStrictness = "shakeStrictness";
constexpr const char *languageCode = "languageCode";
constexpr const char *shortcuts = "shortcuts";
constexpr const char *improveDataSharing = "improveDataSharing";
} // namespace Key

// The Bool, Int and String members, for the loops of reading, writing, applying and decoding.
struct BoolField {
    // A key with a pointer to member; record.*(field.member) reaches that member in whichever
    // record the loop works on.
    const char *key;
    bool SyncPayload::*member;
};
struct IntField {
    const char *key;
    std::int64_t SyncPayload::*member;
};
struct StringField {
    const char *key;
    std::string SyncPayload::*member;
};

// A new Bool listed here is covered in from(), apply() and decode(), but encode() needs its own
// line at the sorted place. As decode() requires all of these keys, blobs written without the new
// one are then refused.
constexpr BoolField boolFields[] = {
    {Key::playSounds, &SyncPayload::playSounds},
    {Key::showOverlayAfterCapture, &SyncPayload::showOverlayAfterCapture},
    {Key::copyAfterCapture, &SyncPayload::copyAfterCapture},
    {Key::showCursorInScreenshots, &SyncPayload::showCursorInScreenshots},
    {Key::freezeScreen, &SyncPayload::freezeScreen},
    {Key::ocrKeepLineBreaks, &SyncPayload::ocrKeepLineBreaks},
    {Key::ocrDetectLinks, &SyncPayload::ocrDetectLinks},
    {Key::showCursorInRecording, &SyncPayload::showCursorInRecording},
    {Key::recordSystemAudio, &SyncPayload::recordSystemAudio},
    {Key::recordMicrophone, &SyncPayload::recordMicrophone},
    {Key::highlightClicks, &SyncPayload::highlightClicks},
    {Key::showKeystrokes, &SyncPayload::showKeystrokes},
    {Key::shakeToOpenMenu, &SyncPayload::shakeToOpenMenu},
    {Key::improveDataSharing, &SyncPayload::improveDataSharing},
};
// Read, applied and decoded in loops like the Bools, with the same separate line in encode().
constexpr IntField intFields[] = {
    {Key::selfTimerSeconds, &SyncPayload::selfTimerSeconds},
    {Key::videoFPS, &SyncPayload::videoFPS},
    {Key::gifFPS, &SyncPayload::gifFPS},
    {Key::gifMaxWidth, &SyncPayload::gifMaxWidth},
};
// Used by apply() and decode() only. from() reads these four singly, since two of them come
// through accessors of Settings.
constexpr StringField stringFields[] = {
    {Key::fileFormat, &SyncPayload::fileFormat},
    {Key::filenamePrefix, &SyncPayload::filenamePrefix},
    {Key::filenameDateFormat, &SyncPayload::filenameDateFormat},
    {Key::ocrLanguage, &SyncPayload::ocrLanguage},
};

} // namespace

SyncPayload SyncPayload::from(const Settings &settings) {
    const Defaults &d = settings.defaults();
    SyncPayload p;
    // A record with the initial values of the struct, which serve as the fallbacks for settings
    // that are not stored.
    const SyncPayload defaults;
    for (const auto &f : boolFields)
        p.*(f.member) = settings.bool_(f.key, defaults.*(f.member));
    for (const auto &f : intFields)
        p.*(f.member) = settings.int_(f.key, defaults.*(f.member));
    p.fileFormat = d.string(Key::fileFormat).value_or(defaults.fileFormat);
    p.ocrLanguage = d.string(Key::ocrLanguage).value_or(defaults.ocrLanguage);
    // These come from the accessors of Settings, not from the raw keys, so the record holds
    // whatever value those report.
    p.filenamePrefix = settings.filenamePrefix();
    p.filenameDateFormat = settings.filenameDateFormat();
    p.shakeStrictness = settings.shakeStrictness();
    // Stays without a value when no code is stored; there is no fallback, as "none" has its own
    // meaning: the system's language.
    p.languageCode = d.string(Key::languageCode);
    p.shortcuts = settings.shortcuts();
    return p;
}

// The order matters: a value is stored before the hook that depends on it runs. Each hook is
// tested first because calling an empty std::function throws, so a caller may leave hooks unset.
void SyncPayload::apply(Settings &settings, const ApplyHooks &hooks) const {
    Defaults &d = settings.defaults();
    // improveDataSharing is held back and written further down, next to the clearing of the queue
    // that depends on it.
    for (const auto &f : boolFields)
        if (f.member != &SyncPayload::improveDataSharing)
            d.setBool(f.key, this->*(f.member));
    for (const auto &f : stringFields)
        d.setString(f.key, this->*(f.member));
    for (const auto &f : intFields)
        d.setInt(f.key, this->*(f.member));
    d.setDouble(Key::shakeStrictness, shakeStrictness);
    // The key is removed, not set to an empty string, so that a later from() finds no code again
    // and both records compare equal in this field.
    if (languageCode)
        d.setString(Key::languageCode, *languageCode);
    else
        d.remove(Key::languageCode);
    // Called on each apply, also with no code and also when the language has not changed.
    if (hooks.applyLanguage)
        hooks.applyLanguage(languageCode);
    // The shortcuts must be stored before applyHotKeys is called below.
    settings.setShortcuts(shortcuts);
    d.setBool(Key::improveDataSharing, improveDataSharing);
    if (!improveDataSharing && hooks.clearImproveQueue)
        hooks.clearImproveQueue();
    if (hooks.applyHotKeys)
        hooks.applyHotKeys();
    // Last, when all values are stored and the other hooks have run, so the window does not pick
    // up a half-applied state.
    if (hooks.refreshSettingsWindow)
        hooks.refreshSettingsWindow();
}

// The one value that can make this fail is tested before any text is written, which is why the
// result of w.number() further down is not looked at.
std::optional<std::string> SyncPayload::encode() const {
    if (!std::isfinite(shakeStrictness))
        return std::nullopt;
    // The keys in code-point order, as the other machines write them.
    std::string out;
    out.reserve(1024);
    PeerJsonWriter w(out, PeerJsonWriter::Numbers::settingsBlob);
    w.beginObject();
    // The comma operator runs key() before the value. Order is by character code: "fileFormat"
    // precedes "filenameDateFormat" because "F" is below "n". A line out of place would make equal
    // settings give different text.
    w.key(Key::copyAfterCapture), w.boolean(copyAfterCapture);
    w.key(Key::fileFormat), w.string(fileFormat);
    w.key(Key::filenameDateFormat), w.string(filenameDateFormat);
    w.key(Key::filenamePrefix), w.string(filenamePrefix);
    w.key(Key::freezeScreen), w.boolean(freezeScreen);
    w.key(Key::gifFPS), w.integer(gifFPS);
    w.key(Key::gifMaxWidth), w.integer(gifMaxWidth);
    w.key(Key::highlightClicks), w.boolean(highlightClicks);
    w.key(Key::improveDataSharing), w.boolean(improveDataSharing);
    // Without a code the key is left out, not written as null; decode() reads both as "none".
    if (languageCode)
        w.key(Key::languageCode), w.string(*languageCode);
    w.key(Key::ocrDetectLinks), w.boolean(ocrDetectLinks);
    w.key(Key::ocrKeepLineBreaks), w.boolean(ocrKeepLineBreaks);
    w.key(Key::ocrLanguage), w.string(ocrLanguage);
    w.key(Key::playSounds), w.boolean(playSounds);
    w.key(Key::recordMicrophone), w.boolean(recordMicrophone);
    w.key(Key::recordSystemAudio), w.boolean(recordSystemAudio);
    w.key(Key::selfTimerSeconds), w.integer(selfTimerSeconds);
    w.key(Key::shakeStrictness), w.number(shakeStrictness);
    w.key(Key::shakeToOpenMenu), w.boolean(shakeToOpenMenu);
    // "shortcuts" stands before the "show…" keys, as "r" is below "w". Its object must be closed
    // before the next outer key is written.
    w.key(Key::shortcuts);
    w.beginObject();
    for (const auto &[action, combo] : shortcuts) { // std::map: byte order is code-point order
        w.key(action);
        w.beginObject();
        // The inner keys are in sorted order too.
        w.key("keyCode"), w.integer(combo.keyCode);
        // Modifier flags above 2^63 do not occur (the flags sit below bit 24).
        w.key("modifiers"), w.integer(static_cast<std::int64_t>(combo.modifiers));
        w.endObject();
    }
    w.endObject();
    w.key(Key::showCursorInRecording), w.boolean(showCursorInRecording);
    w.key(Key::showCursorInScreenshots), w.boolean(showCursorInScreenshots);
    w.key(Key::showKeystrokes), w.boolean(showKeystrokes);
    w.key(Key::showOverlayAfterCapture), w.boolean(showOverlayAfterCapture);
    w.key(Key::videoFPS), w.integer(videoFPS);
    w.endObject();
    return out;
}

// All or nothing: a required key that is missing or has another JSON type ends the read with none.
// The initial values of the record therefore do not stand in for missing keys.
std::optional<SyncPayload> SyncPayload::decode(std::string_view blob) {
    // j owns the parsed tree; the pointers that member() returns point into it and hold until this
    // function returns.
    const auto j = BoundedJson::parse(blob).value;
    if (!j.is_object())
        return std::nullopt;
    SyncPayload p;
    // A null pointer means that the key is absent. A JSON null is present and comes back as a
    // pointer to a null value.
    const auto member = [&](const char *key) -> const nlohmann::json * {
        auto it = j.find(key);
        return it == j.end() ? nullptr : &*it;
    };
    for (const auto &f : boolFields) {
        // The type is tested before get(), which throws on a mismatch. A number such as 1 is not
        // taken for true.
        const auto *v = member(f.key);
        if (!v || !v->is_boolean())
            return std::nullopt;
        p.*(f.member) = v->get<bool>();
    }
    for (const auto &f : intFields) {
        const auto *v = member(f.key);
        // integerValue decides which JSON values count as an integer; none from it refuses the
        // blob.
        const auto i = v ? AccountInfo::integerValue(*v) : std::nullopt;
        if (!i)
            return std::nullopt;
        p.*(f.member) = *i;
    }
    for (const auto &f : stringFields) {
        const auto *v = member(f.key);
        if (!v || !v->is_string())
            return std::nullopt;
        p.*(f.member) = v->get<std::string>();
    }
    const auto *strictness = member(Key::shakeStrictness);
    // is_number also takes integers, so a strictness of 1 written without a fraction reads as 1.0.
    if (!strictness || !strictness->is_number())
        return std::nullopt;
    p.shakeStrictness = strictness->get<double>();
    // The same test as in encode(), so a decoded record can be encoded again.
    if (!std::isfinite(p.shakeStrictness))
        return std::nullopt;
    // The one optional key: absent or null leaves no code, but any other type than a string
    // refuses the blob.
    if (const auto *code = member(Key::languageCode); code && !code->is_null()) {
        if (!code->is_string())
            return std::nullopt;
        p.languageCode = code->get<std::string>();
    }
    const auto *shortcuts = member(Key::shortcuts);
    if (!shortcuts || !shortcuts->is_object())
        return std::nullopt;
    // One unreadable key combination refuses the whole blob; dropping just that shortcut would let
    // apply() store an incomplete set.
    for (const auto &[action, value] : shortcuts->items()) {
        auto combo = KeyCombo::fromJson(value);
        if (!combo)
            return std::nullopt;
        p.shortcuts.emplace(action, *combo);
    }
    return p;
}

} // namespace pictavo
