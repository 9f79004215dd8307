/*
 * Exchanges one text of the synced settings with the service, by GET and PUT on the same path. A
 * change signal restarts a delay, after which a fresh snapshot is compared with the last synced
 * text and pushed when it differs. A pull either applies the stored text or ends in a push of the
 * local one, and a push answered with 409 leads back to a forced pull, with a round count passed
 * along. The base version and last text, kept in the defaults, decide which way a sync goes.
 */
#include "cloud/CloudSync.h"

#include "cloud/CloudClient.h"
#include "cloud/CloudConfig.h"
#include "foundation/Localization.h"
#include "foundation/Settings.h"
#include "platform/DebugLog.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/Keychain.h"
#include "platform/NotificationCenter.h"

#include <QTimer>
#include <nlohmann/json.hpp>

namespace pictavo {

namespace {
constexpr const char *syncPath = "sync/pictavo";
constexpr const char *shortcutsChanged = "PictavoShortcutsChanged";
} // namespace

CloudSync &CloudSync::shared() {
    static CloudSync sync(CloudAccount::shared(), CloudClient::shared(), Settings::shared(),
                          L10n::shared());
    return sync;
}

CloudSync::CloudSync(CloudAccount &account, CloudClient &client, Settings &settings, L10n &l10n)
    : account_(account), client_(client), settings_(settings), l10n_(l10n) {
    // A missing value counts as switched on.
    enabled_ = settings_.defaults().boolValue(enabledKey).value_or(true);
}

CloudSync::~CloudSync() {
    *alive_ = false;
}

void CloudSync::start() {
    if (started_)
        return;
    started_ = true;
    // The observers are held elsewhere and can outlive this object. The weak pointer expires when
    // alive_ is destroyed with its owner, and they then do nothing.
    std::weak_ptr<bool> alive = alive_;
    l10n_.observe([this, alive](AppLanguage) {
        if (!alive.expired())
            schedulePush();
    });
    NotificationCenter::shared().addObserver(shortcutsChanged, [this, alive](const Notification &) {
        if (!alive.expired())
            schedulePush();
    });
    account_.observe([this, alive](CloudAccount::Change change) {
        if (!alive.expired() && change == CloudAccount::Change::state && account_.state().signedIn)
            pull(false);
    });
    if (account_.state().signedIn)
        pull(false);
}

void CloudSync::setEnabled(bool enabled) {
    // Set before the pull, which checks it through ready(). Switching off leaves a running delay
    // alone: pushIfChanged() finds ready() false and sends nothing.
    enabled_ = enabled;
    settings_.defaults().setBool(enabledKey, enabled);
    if (enabled)
        pull(false);
}

bool CloudSync::ready() const {
    return enabled_ && Keychain::get(CloudAccount::tokenItem).has_value() &&
           CloudConfig::availability() == CloudConfig::Availability::ready;
}

std::int64_t CloudSync::baseVersion() const {
    // 0 means nothing synced yet, so an unforced first pull that finds version 5 applies it over
    // the local settings.
    return settings_.defaults().integer(baseVersionKey).value_or(0);
}

void CloudSync::setStatus(Status status) {
    status_ = status;
    for (const auto &observer : statusObservers_)
        if (observer)
            observer(status);
}

std::optional<std::string> CloudSync::snapshotBlob() const {
    return SyncPayload::from(settings_).encode();
}

void CloudSync::schedulePush() {
    if (!ready() || isApplyingRemote_)
        return;
    std::weak_ptr<bool> alive = alive_;
    auto work = [this, alive] {
        if (!alive.expired())
            pushIfChanged();
    };
    if (hooks_.schedule) {
        hooks_.schedule(debounceSeconds, std::move(work));
        return;
    }
    if (!timer_) {
        timer_ = std::make_unique<QTimer>();
        timer_->setSingleShot(true);
    }
    // Without this, each signal would add another connection and one timeout would run the work
    // several times. Starting a running timer begins the wait anew: signals at 0 s and 1.5 s give
    // one check at 3.5 s.
    timer_->disconnect();
    QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), work);
    timer_->start(int(debounceSeconds * 1000));
}

void CloudSync::pushIfChanged() {
    // Sync may have been switched off or the token removed during the delay.
    if (!ready())
        return;
    const auto snapshot = snapshotBlob();
    if (!snapshot) {
        DebugLog::log("cloud sync: a synced setting cannot be written as JSON; nothing pushed");
        setStatus(Status::error);
        return;
    }
    // A setting changed and changed back within the delay gives the same text, and nothing is
    // sent.
    if (settings_.defaults().string(lastBlobKey) == *snapshot)
        return;
    push(*snapshot, 1);
}

void CloudSync::push(const std::string &blob, int round) {
    const auto token = Keychain::get(CloudAccount::tokenItem);
    if (!token || !ready())
        return;
    setStatus(Status::syncing);
    const nlohmann::json body = {
        {"blob", blob}, {"baseVersion", baseVersion()}, {"deviceId", CloudAccount::deviceID()}};
    std::weak_ptr<bool> alive = alive_;
    // The text is captured as sent. Settings changed while the request runs still differ from the
    // recorded text, so a later check pushes them.
    client_.send("PUT", syncPath, token, body, [this, alive, blob, round](CloudReply reply) {
        if (alive.expired())
            return;
        if (reply.ok()) {
            const std::int64_t version =
                AccountInfo::integer(reply.object, "version", baseVersion());
            settings_.defaults().setInt(baseVersionKey, version);
            settings_.defaults().setString(lastBlobKey, blob);
            setStatus(Status::idle);
            return;
        }
        if (reply.outcome == CloudReply::Outcome::server && reply.status == 409) {
            // Refusals of rounds 1 and 2 pull again; the one of round 3 stops.
            if (round >= maxRounds) {
                DebugLog::log("cloud sync: the service refused the push " + std::to_string(round) +
                              " times; stopped");
                setStatus(Status::error);
                return;
            }
            // Forced, so a usable stored text replaces the local settings and the exchange ends
            // there. Without one, the pull pushes again under the raised round.
            pullNow(true, round + 1);
            return;
        }
        // Base version and last text stay as they were, so the next change signal tries again.
        setStatus(Status::error);
    });
}

void CloudSync::pull(bool force) {
    pullNow(force, 1);
}

void CloudSync::pullNow(bool force, int round) {
    const auto token = Keychain::get(CloudAccount::tokenItem);
    if (!token || !ready())
        return;
    setStatus(Status::syncing);
    std::weak_ptr<bool> alive = alive_;
    client_.send(
        "GET", syncPath, token, std::nullopt, [this, alive, force, round](CloudReply reply) {
            if (alive.expired())
                return;
            if (reply.outcome == CloudReply::Outcome::unauthorized) {
                setStatus(Status::idle);
                return;
            }
            if (!reply.ok()) {
                setStatus(Status::error);
                return;
            }
            const std::int64_t version = AccountInfo::integer(reply.object, "version", 0);
            auto blobIt = reply.object.find("blob");
            const bool hasBlob = blobIt != reply.object.end() && blobIt->is_string();
            // With base version 7, an unforced pull keeps the local settings at stored version 7
            // and applies version 8; a forced one applies both.
            if (version == 0 || !hasBlob || (!force && baseVersion() >= version)) {
                // Nothing usable stored, or the local settings are current: send ours when they
                // changed since the last sync.
                const auto snapshot = snapshotBlob();
                if (!snapshot) {
                    DebugLog::log("cloud sync: a synced setting cannot be written as JSON; nothing "
                                  "pushed");
                    setStatus(Status::error);
                    return;
                }
                // When the service holds nothing usable, a snapshot equal to the last synced text
                // must still be sent, or the service would stay without one.
                const bool current = hasBlob && version != 0;
                if (current && settings_.defaults().string(lastBlobKey) == *snapshot) {
                    setStatus(Status::idle);
                    return;
                }
                push(*snapshot, round);
                return;
            }
            applyRemote(blobIt->get<std::string>(), version);
        });
}

void CloudSync::applyRemote(const std::string &blob, std::int64_t version) {
    if (const auto payload = SyncPayload::decode(blob)) {
        // Every change signal the apply raises (language, hot keys, the settings window's
        // announcement on the next turn of the loop) is dropped: the applied settings are not
        // pushed back.
        isApplyingRemote_ = true;
        payload->apply(
            settings_,
            {.applyLanguage = [this](const std::optional<std::string> &code) { l10n_.apply(code); },
             .clearImproveQueue = hooks_.clearImproveQueue,
             .applyHotKeys = hooks_.applyHotKeys,
             .refreshSettingsWindow = hooks_.refreshSettingsWindow});
        std::weak_ptr<bool> alive = alive_;
        Dispatch::onMain([this, alive] {
            if (!alive.expired())
                isApplyingRemote_ = false;
        });
    } else {
        DebugLog::log("cloud sync: the stored settings do not decode; none applied");
    }
    // With this version recorded, an unforced pull that finds it again does not apply it a second
    // time.
    settings_.defaults().setInt(baseVersionKey, version);
    settings_.defaults().setString(lastBlobKey, blob);
    setStatus(Status::idle);
}

} // namespace pictavo
