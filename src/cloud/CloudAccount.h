#pragma once

#include "cloud/AccountInfo.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pictavo {

class CloudClient;

// The user's account at the cloud service: the browser sign-in with a proof-key code exchange,
// the token and the account facts in the keyring, the published state and team, the refresh,
// the sign-out and the AI quota. Every caller reads the token from the keychain, which keeps it in
// memory; a missing token is the signed-out case everywhere, and so is a token not yet read at the
// launch (the start reads it on a worker, then shows the account as the keyring holds it). Main
// thread only; observers hear every publication (repeats included) on the main thread.
class CloudAccount {
public:
    using TeamInfo = AccountInfo::TeamInfo;
    using AiUsageInfo = AccountInfo::AiUsageInfo;

    struct State {
        bool signedIn = false;
        QString email;
        QString tier;
        bool operator==(const State &) const = default;
    };
    // `problem` alone changed: nothing was published.
    enum class Change { state, team, problem };
    using Observer = std::function<void(Change)>;
    using Token = std::uint64_t;

    // Keyring items.
    static constexpr const char *tokenItem = "cloudToken";
    static constexpr const char *emailItem = "cloudEmail";
    static constexpr const char *tierItem = "cloudTier";
    static constexpr const char *deviceIDItem = "cloudDeviceID";

    struct Hooks {
        // Opens the sign-in page in the browser; false when nothing opened it.
        std::function<bool(const std::string &address)> openBrowser;
        // Makes sure the browser's pictavo:// address comes back to this program (the desktop
        // entry and its x-scheme-handler default); false with a reason when it could not.
        std::function<bool(std::string *why)> ensureSchemeHandler;
    };

    static CloudAccount &shared();
    // The shared account when something has made it already, else null: making it reads the
    // keyring (a session-bus call), which a question such as "is there a team?" (none before
    // the first refresh) need not wait on.
    static CloudAccount *sharedIfMade();
    // The launch's start: reads the keyring on a worker (a session-bus call that may start the
    // keyring's service: the main thread never waits on it), then, on the main thread, makes the
    // shared account from what it read and refreshes it when a token is stored.
    static void startShared();
    // Runs `work` on the main thread once the shared account is made (at once when it is).
    static void whenShared(std::function<void()> work);
    CloudAccount(CloudClient &client, Hooks hooks);
    ~CloudAccount();
    CloudAccount(const CloudAccount &) = delete;
    CloudAccount &operator=(const CloudAccount &) = delete;

    State state() const { return state_; }
    std::optional<TeamInfo> team() const { return team_; }
    // Whether the keyring holds a token (the empty one included).
    bool hasToken() const;
    // What last went wrong that the user should read (localised), empty when nothing did.
    QString problem() const { return problem_; }

    // With a stored token, refreshes the account in the background.
    void start();
    // Opens the sign-in page with a new proof-key pair and state (a callback of an earlier
    // sign-in is then refused). Answers why it could not (localised), empty when the page is
    // being opened.
    QString signIn();
    // Takes the browser's return address: true when it is the callback of the sign-in under way
    // (the code exchange then starts). Refused addresses keep the sign-in pending.
    bool handleCallback(std::string_view address);
    // GET "me": updates the facts, the state and the team; a 401 signs out locally.
    void refresh(std::function<void()> done = {});
    // Forgets the token at once, also offline; the service is told in the background.
    void signOut();
    // The day's AI quota; none on any failure. `done` runs on the main thread.
    void fetchAiUsage(std::function<void(std::optional<AiUsageInfo>)> done);

    // The device identifier ("cloudDeviceID"), made and stored the first time it is needed.
    static std::string deviceID();

    Token observe(Observer observer);
    void unobserve(Token token);

    bool signInPending() const { return pendingState_.has_value(); }

private:
    struct Stored;
    CloudAccount(CloudClient &client, Hooks hooks, State stored);
    static Stored readKeyring();
    void refreshWith(std::string token, std::function<void()> done);
    void exchange(std::string code, std::string verifier);
    // The state the keyring implies: signed in with the stored facts when a token is stored.
    void publishKeyringState();
    void setState(State state);
    void setTeam(std::optional<TeamInfo> team);
    void notify(Change change);

    CloudClient &client_;
    Hooks hooks_;
    State state_;
    std::optional<TeamInfo> team_;
    std::optional<std::string> pendingVerifier_;
    std::optional<std::string> pendingState_;
    QString problem_;
    std::vector<std::pair<Token, Observer>> observers_;
    Token nextToken_ = 1;
    // Answers that arrive after the account is gone are dropped.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace pictavo
