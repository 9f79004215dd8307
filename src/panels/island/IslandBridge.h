#pragma once

#include "foundation/AppLanguage.h"
#include "panels/island/IslandSocket.h"
#include "panels/island/WidgetLineFramer.h"
#include "panels/island/WidgetMessage.h"

#include <QImage>
#include <QString>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QSocketNotifier;
class QTimer;

namespace pictavo {

class IslandPanel;

// The client of the notch host's socket ("Lumbra/bridge.sock" in the data folder). While the
// host runs, the program declares itself to it in one "widget.state" line (its nine capture
// actions, its newest captures, a tab), and carries out the host's commands. Without the host
// nothing shows and nothing is logged: the bridge looks for the socket again on every tick.
// Main thread only; the socket never blocks it: what the host does not take at once waits in an
// output buffer, and a host that stops reading, or sends an endless line, is dropped.
class IslandBridge {
public:
    static constexpr const char *socketFile = "Lumbra/bridge.sock";
    static constexpr int tickMs = 6000;
    static constexpr int recentCount = 12;
    static constexpr std::size_t readBytes = 4096;
    // A host that lets more than this wait, or takes nothing for this many ticks (30 s) while
    // output waits, is dropped; the next tick connects afresh.
    static constexpr std::size_t maxWaitingBytes = 1u << 20;
    static constexpr int stalledTicksLimit = 5;
    static constexpr double tabWidth = 640;
    static constexpr double tabHeight = 420;
    static constexpr int tabIconSide = 32;

    // What the host's commands start; live: the capture coordinator.
    struct Coordinator {
        std::function<void()> captureArea;
        std::function<void()> captureWindow;
        std::function<void(bool gif)> toggleRecording;
        std::function<void()> captureFullscreen;
        std::function<void()> capturePreviousArea;
        std::function<void()> scrollCapture;
        std::function<void()> captureWithTimer;
        std::function<void()> captureOCR;
        // A file in the editor: a library item the host names, a capture of the notch tab (a
        // movie as a video project).
        std::function<void(const std::filesystem::path &)> openFile;
        static Coordinator live();
    };

    struct Hooks {
        Coordinator coordinator;
        // The settings window (above this layer: the application installs it).
        std::function<void()> openSettings;
        // The tray picture, drawn over the tab icon's 32 × 32 canvas; none: no icon.
        std::function<QImage()> tabIcon;
        // Whether a screen recording runs; live: the recorder.
        std::function<bool()> isRecording;
        // The newest captures, newest first; live: the capture library.
        std::function<std::vector<std::filesystem::path>()> recentPaths;
        // Starts calling `tick` every `tickMs`; none: a timer of the bridge's own. Tests drive
        // the ticks themselves.
        std::function<void(std::function<void()> tick)> startTicks;
        // The user the socket and the host must belong to; live: this process's.
        uid_t uid = 0;
        static Hooks live();
    };

    // The process's bridge, on an empty panel until the notch tab takes its place.
    static IslandBridge &shared();

    IslandBridge(IslandPanel &panel, Hooks hooks);
    ~IslandBridge();
    IslandBridge(const IslandBridge &) = delete;
    IslandBridge &operator=(const IslandBridge &) = delete;

    // Installed before start().
    Hooks &hooks() { return hooks_; }
    // Another panel in place of the current one (the notch tab); it must outlive the bridge.
    void setPanel(IslandPanel &panel);

    // Wires the panel's dismissal and the recorder's changes, connects when the host is there
    // and starts the ticks. Once; later calls do nothing.
    void start();
    // One tick: while connected, the captures are looked up again and declared; otherwise, or
    // when the declaration broke the connection, the socket is looked for again.
    void tick();

    bool isConnected() const { return fd_ >= 0; }
    const std::optional<AppLanguage> &hostLanguage() const { return hostLang_; }
    std::size_t waitingBytes() const { return waiting_; }
    // $XDG_DATA_HOME/Lumbra/bridge.sock, read afresh.
    static std::filesystem::path socketPath();

    // The "widget.state" message as it would be sent now.
    WidgetMessage stateMessage();
    // The base64 PNG of the tab icon, made on first use and kept; none without a picture.
    const std::optional<std::string> &tabIconPNG();

private:
    void connectIfPossible();
    void declare();
    void sendDismissed();
    void send(const WidgetMessage &message);
    void flush();
    void readAvailable();
    void consume(std::string_view line);
    void applyHostLanguage(const std::optional<std::string> &code);
    void handle(const WidgetMessage &command);
    void openItem(const std::string &item);
    // The file a command's item names (a full path or a local file URL), or none.
    static std::optional<std::filesystem::path> itemFile(const std::string &item);
    void disconnect(std::string_view why);
    void refreshItems();
    std::string text(std::string_view key) const;

    IslandPanel *panel_;
    Hooks hooks_;
    bool started_ = false;
    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> reader_;
    std::unique_ptr<QSocketNotifier> writer_;
    std::unique_ptr<QTimer> timer_;
    WidgetLineFramer framer_;
    std::deque<std::string> output_; // lines the socket has not taken (whole) yet
    std::size_t frontSent_ = 0;      // of the first of them
    std::size_t waiting_ = 0;        // bytes in all of them
    std::uint64_t sentBytes_ = 0;
    std::uint64_t sentAtLastTick_ = 0;
    int stalledTicks_ = 0;
    std::vector<std::string> lastItemPaths_;
    std::optional<AppLanguage> hostLang_;
    std::optional<std::optional<std::string>> tabIcon_;
    std::uint64_t recorderObserver_ = 0;
    IslandSocket::Refusal lastRefusal_ = IslandSocket::Refusal::missing;
};

} // namespace pictavo
