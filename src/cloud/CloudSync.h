#pragma once

#include "cloud/CloudAccount.h"
#include "cloud/SyncPayload.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QTimer;

namespace pictavo {

class CloudClient;
class L10n;
class Settings;

// Keeps the 25 synced settings the same on every machine signed in to the account: a change is
// pushed 2.0 s after the last change signal, the stored blob is pulled when the account is
// published signed in and when sync is switched on, and a newer blob from another machine is
// applied (and never pushed back). It sends only real changes: it remembers the service version
// the local settings are based on ("cloudSyncBaseVersion") and the exact text last pushed or
// taken over ("cloudSyncLastBlob"). Main thread only.
//
// Beyond the original behaviour: a payload that cannot be written (a non-finite number) is never
// pushed, and a refused push (409) followed by a forced pull and a push again stops after three
// rounds with `error`.
class CloudSync {
public:
    enum class Status { idle, syncing, error };

    static constexpr double debounceSeconds = 2.0;
    static constexpr int maxRounds = 3;
    static constexpr const char *enabledKey = "cloudSyncEnabled";
    static constexpr const char *baseVersionKey = "cloudSyncBaseVersion";
    static constexpr const char *lastBlobKey = "cloudSyncLastBlob";

    // What applying a remote blob reaches above this layer, installed by the application.
    struct Hooks {
        std::function<void()> refreshSettingsWindow;
        std::function<void()> applyHotKeys;
        std::function<void()> clearImproveQueue;
        // Runs `work` once `seconds` from now, replacing what was scheduled before (a single-shot
        // timer by default; tests pass a clock of their own).
        std::function<void(double seconds, std::function<void()> work)> schedule;
    };

    static CloudSync &shared();
    CloudSync(CloudAccount &account, CloudClient &client, Settings &settings, L10n &l10n);
    ~CloudSync();
    CloudSync(const CloudSync &) = delete;
    CloudSync &operator=(const CloudSync &) = delete;

    Hooks &hooks() { return hooks_; }

    // Listens to the language, "PictavoShortcutsChanged" and the account's state (a signed-in
    // publication pulls, also the one current now). The settings window's change signal is
    // connected to schedulePush() by the application.
    void start();

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    Status status() const { return status_; }
    using StatusObserver = std::function<void(Status)>;
    void observeStatus(StatusObserver observer) { statusObservers_.push_back(std::move(observer)); }

    // A change signal: pushes 2.0 s after the last one when something synced changed.
    void schedulePush();
    // Pulls the stored blob (forced: applied whatever the local base version).
    void pull(bool force);
    // The blob of the current settings; none when it cannot be written.
    std::optional<std::string> snapshotBlob() const;

private:
    bool ready() const;
    void pushIfChanged();
    void push(const std::string &blob, int round);
    void pullNow(bool force, int round);
    void applyRemote(const std::string &blob, std::int64_t version);
    void setStatus(Status status);
    std::int64_t baseVersion() const;

    CloudAccount &account_;
    CloudClient &client_;
    Settings &settings_;
    L10n &l10n_;
    Hooks hooks_;
    bool enabled_ = true;
    Status status_ = Status::idle;
    bool isApplyingRemote_ = false;
    bool started_ = false;
    std::unique_ptr<QTimer> timer_;
    std::vector<StatusObserver> statusObservers_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace pictavo
