#pragma once

// The island bridge fed by a notch host of the check's own over the bridge's real socket: any
// bytes from the host, then a marker command. Whatever the bytes, the bridge carries out the
// marker (or has dropped the host, and the next tick connects afresh), shows the panel only
// inside the screens, and opens only regular files. Shared by the libFuzzer target and the
// panels tests (over the seeds); a broken promise aborts with the input. Main thread; the
// caller owns a QGuiApplication.
#include "FakeIslandHost.h"
#include "panels/island/IslandBridge.h"
#include "panels/island/IslandFrame.h"
#include "panels/island/IslandPanel.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace pictavo::fuzz {

class IslandBridgeCheck {
public:
    IslandBridgeCheck() : host_(IslandBridge::socketPath()) {
        if (!host_.bound())
            die("the host's socket cannot be bound", {});
        IslandBridge::Hooks h;
        h.openSettings = [this] { ++markers_; };
        h.coordinator.openFile = [this](const std::filesystem::path &file) {
            struct stat st {};
            if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
                die("opened what is no regular file: " + file.string(), {});
        };
        h.tabIcon = [] { return QImage(); };
        h.isRecording = [] { return false; };
        h.recentPaths = [] { return std::vector<std::filesystem::path>{}; };
        h.startTicks = [this](std::function<void()> tick) { tick_ = std::move(tick); };
        h.uid = ::getuid();
        bridge_ = std::make_unique<IslandBridge>(panel_, std::move(h));
        bridge_->start();
    }

    void feed(std::string_view bytes) {
        if (!bridge_->isConnected() || host_.client() < 0) {
            host_.closeClient();
            if (tick_)
                tick_();
            if (!host_.accept(3000))
                die("the bridge does not connect again", bytes);
        }
        const int before = markers_;
        host_.send(bytes);
        host_.send("\n{\"v\":1,\"type\":\"widget.command\",\"app\":\"jp.example.lumbra\","
                   "\"actionId\":\"settings.open\"}\n");
        bool settled = false;
        for (int round = 0; round < 3000 && !settled; ++round) {
            host_.linesWithin(1);
            settled = markers_ > before || !bridge_->isConnected();
        }
        if (!settled)
            die("the marker after the input was never carried out", bytes);
        if (panel_.showing) {
            QRect screens;
            for (const QRect &s : IslandFrame::screenGeometries())
                screens = screens.united(s);
            if (!QRectF(screens).contains(panel_.frame))
                die("the panel shows outside the screens", bytes);
        }
    }

private:
    struct Panel : IslandPanel {
        void show(const QRectF &f) override {
            frame = f;
            showing = true;
        }
        void hide() override { showing = false; }
        bool isShowing() const override { return showing; }
        QRectF frame;
        bool showing = false;
    };

    [[noreturn]] static void die(const std::string &what, std::string_view input) {
        std::fprintf(stderr, "island bridge check: %s\n--- input ---\n%.*s\n--- end ---\n",
                     what.c_str(), int(std::min<std::size_t>(input.size(), 4000)), input.data());
        std::abort();
    }

    test::FakeIslandHost host_;
    Panel panel_;
    std::function<void()> tick_;
    int markers_ = 0;
    std::unique_ptr<IslandBridge> bridge_;
};

} // namespace pictavo::fuzz
