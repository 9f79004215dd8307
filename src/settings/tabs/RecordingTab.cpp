/*
 * Lays out three cards: movie capture, on-screen overlays and GIF output. Each control is bound to
 * a Settings key with its own default, so a choice is stored as it is made and the page has no
 * save step. The overlay switches pass through sessionSwitchRow, which is told what ability each
 * one depends on.
 */
#include "settings/tabs/RecordingTab.h"

#include "foundation/Localization.h"
#include "foundation/Settings.h"
#include "foundation/SettingsKeys.h"
#include "platform/MovieContainer.h"
#include "platform/Session.h"
#include "settings/blocks/SessionSwitchRow.h"
#include "settings/blocks/SettingsCard.h"
#include "settings/blocks/SettingsRow.h"
#include "settings/blocks/SettingsStyle.h"
#include "settings/blocks/SettingsSwitch.h"

#include <QVBoxLayout>

namespace pictavo {

namespace {

// Pairs each stored number with its label: 480 with the suffix " px" gives {480, "480 px"}. The
// suffix is for display only and does not reach Settings.
std::vector<std::pair<std::int64_t, QString>> recordingNumbers(std::initializer_list<int> values,
                                                               const QString &suffix = {}) {
    std::vector<std::pair<std::int64_t, QString>> out;
    for (int v : values)
        out.emplace_back(v, QString::number(v) + suffix);
    return out;
}

} // namespace

RecordingTab::RecordingTab(QWidget *parent) : SettingsPage(14, parent) {
    using SettingsStyle::text;
    // The getter and setter copy the key and the default, because the dropdown calls them long
    // after this constructor and its locals are gone.
    auto intDropdown = [this](std::initializer_list<int> values, QString suffix, std::string key,
                              std::int64_t def, int width) {
        return boundDropdown<std::int64_t>(
            recordingNumbers(values, suffix),
            [key, def] { return Settings::shared().int_(key, def); },
            [key](const std::int64_t &v) { Settings::shared().setInt(key, v); }, width);
    };
    auto *movie = new SettingsCard(this);
    movie->addRow(new SettingsRow(text("rec.videoFPS"), {},
                                  intDropdown({24, 30, 60}, {}, "videoFPS", 30, 90)));
    // The options are keyed by file extension. The getter turns the stored container into its
    // extension so that it matches "mp4" or "mov", and the setter writes that same text back; a
    // new container needs an option here whose key equals its extension.
    auto *container = boundDropdown<std::string>(
        {{"mp4", QStringLiteral("MPEG-4")}, {"mov", QStringLiteral("QuickTime")}},
        [] { return std::string(movieExtension(Settings::shared().recordingContainer())); },
        [](const std::string &v) {
            Settings::shared().setString(SettingsKeys::recordingContainer, v);
        },
        120);
    container->setObjectName(QStringLiteral("recordingContainer"));
    movie->addRow(new SettingsRow(text("rec.movieFormat"), {}, container));
    movie->addRow(new SettingsRow(text("rec.includeCursor"), {},
                                  defaultsSwitch("showCursorInRecording", true)));
    movie->addRow(
        new SettingsRow(text("rec.systemAudio"), {}, defaultsSwitch("recordSystemAudio", false)));
    movie->addRow(
        new SettingsRow(text("rec.microphone"), {}, defaultsSwitch("recordMicrophone", false)));
    add(movie);
    // X11 lets any client see key presses: the keystroke display needs no permission prompt.
    auto *overlays = new SettingsCard(this);
    // A Wayland session shows no client the clicks and keys made elsewhere: the switches are
    // off there, with why.
    overlays->addRow(sessionSwitchRow(text("rec.highlightClicks"), {},
                                      defaultsSwitch("highlightClicks", false),
                                      Session::Withheld::globalClicks));
    // Clicks and keys name different withheld abilities, so each row is judged by its own.
    overlays->addRow(sessionSwitchRow(text("rec.showKeystrokes"), text("rec.showKeystrokesSub"),
                                      defaultsSwitch("showKeystrokes", false),
                                      Session::Withheld::globalKeys));
    add(overlays);
    // GIFs have their own frame rate key: changing "gifFPS" leaves "videoFPS" alone, and the
    // defaults differ, 15 against 30.
    auto *gif = new SettingsCard(this);
    gif->addRow(
        new SettingsRow(text("rec.gifFPS"), {}, intDropdown({10, 15, 20}, {}, "gifFPS", 15, 90)));
    gif->addRow(new SettingsRow(
        text("rec.gifMaxWidth"), {},
        intDropdown({480, 800, 960, 1280}, QStringLiteral(" px"), "gifMaxWidth", 800, 110)));
    add(gif);
    // The stretch takes the spare height, which keeps the cards together at the top.
    column()->addStretch(1);
}

} // namespace pictavo
