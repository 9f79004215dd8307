#pragma once

#include "document/payload/CapturedImage.h"
#include "editor/state/LeaveResolution.h"

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QUuid>
#include <filesystem>
#include <functional>
#include <optional>

class QWidget;

namespace pictavo {

class HistorySidebar;

// Switching one editor window to another library file: the interactive switch behind the leave
// question (a file held by another editor takes this window's place; a held document opens the
// new one in a new window), the loading overlay over the canvas while the file loads off the
// main thread, and the control server's direct switches.
class DocumentSwitch : public QObject {
public:
    struct Hooks {
        // Reads a library file; runs on a worker. Empty: `CapturedImage::load`.
        std::function<std::optional<CapturedImage>(const std::filesystem::path &)> load;
    };
    static Hooks &hooks();

    // What the switch asks of the editor window it switches (installed by the editor).
    struct Window {
        // The file the window shows, if any.
        std::function<std::optional<std::filesystem::path>()> documentURL;
        // The window's history sidebar: its rows show the switch.
        std::function<HistorySidebar &()> sidebar;
        // Whether another editor holds `url`, and that editor shown in `frame`.
        std::function<bool(const std::filesystem::path &url)> heldElsewhere;
        std::function<void(const std::filesystem::path &url, const QRect &frame)> revealHeld;
        // The window's frame on screen, and its own close path.
        std::function<QRect()> frame;
        std::function<void()> close;
        // The leave question over the window's document (unsaved edits, a bound terminal).
        std::function<LeaveResolution()> resolveLeaving;
        // `url` in a new window in `frame` (this window's document is held).
        std::function<void(const std::filesystem::path &url, const QRect &frame)> openInNewWindow;
        // `url` replaces the window's document: a movie as a video, else the read capture.
        std::function<void(const std::filesystem::path &url)> openVideoHere;
        std::function<void(const CapturedImage &capture, const std::filesystem::path &url)>
            loadCapture;
        // The container of the canvas the loading overlay covers; none while it is built.
        std::function<QWidget *()> centerContainer;
        std::function<bool()> hasTerminalSession;
        std::function<bool()> hasUnsavedEdits;
        // Stashes the unsaved edits (text being typed included) as a draft of their file.
        std::function<void()> stashUnsavedEdits;
    };

    explicit DocumentSwitch(Window window);

    void requestSwitch(const std::filesystem::path &url);
    // Shows the overlay, or only changes its text when it is shown.
    void showLoading(const QString &text);
    void hideLoading();
    QWidget *overlay() const { return overlay_; }
    QLabel *overlayLabel() const { return label_; }
    // Whether an in-place load runs.
    bool loading() const { return !loadID_.isNull(); }

    bool debugUISwitch(int index);
    bool debugSwitch(int index);
    bool debugOpenHere(std::optional<CapturedImage> capture, const std::filesystem::path &url);
    // Before a direct switch: unsaved edits are stashed as a draft of their file.
    void debugPrepareLeave();

private:
    std::optional<std::filesystem::path> rowFile(int index) const;
    void switchInPlace(const std::filesystem::path &url);
    void loaded(const QUuid &id, const std::filesystem::path &url,
                std::optional<CapturedImage> capture);

    Window window_;
    QPointer<QWidget> overlay_;
    QPointer<QLabel> label_;
    QUuid loadID_;
};

} // namespace pictavo
