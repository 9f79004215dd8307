#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace pictavo {

// What the account tab needs of the cloud account. The cloud layer installs the real one
// through SettingsHooks; until then the tab shows a signed-out account without a token.
class CloudAccount {
public:
    struct State {
        bool signedIn = false;
        QString email;
    };
    struct TeamInfo {
        QString name;
        QString role;
        std::int64_t memberCount = 0;
    };
    struct AiUsageInfo {
        std::int64_t used = 0;
        std::int64_t limit = 0;
        std::int64_t costMicros = 0;
        std::int64_t costLimitMicros = 0;
        std::optional<QDateTime> resetAt;
    };

    virtual ~CloudAccount() = default;
    virtual State state() const = 0;
    virtual std::optional<TeamInfo> team() const = 0;
    // Whether the keyring holds a cloud token (the empty token counts).
    virtual bool hasToken() const = 0;
    // Whether signing in can start at all (false until the cloud service is built in).
    virtual bool canSignIn() const = 0;
    virtual void signIn() = 0;
    virtual void signOut() = 0;
    // Answers on the main thread with the usage, or none on any failure.
    virtual void fetchAiUsage(std::function<void(std::optional<AiUsageInfo>)> done) = 0;
    // Called after state or team changed.
    std::function<void()> onChange;
};

// The account of a build without the cloud service: signed out, no token, no sign-in.
class SignedOutAccount : public CloudAccount {
public:
    State state() const override { return {}; }
    std::optional<TeamInfo> team() const override { return std::nullopt; }
    bool hasToken() const override { return false; }
    bool canSignIn() const override { return false; }
    void signIn() override {}
    void signOut() override {}
    void fetchAiUsage(std::function<void(std::optional<AiUsageInfo>)> done) override {
        if (done)
            done(std::nullopt);
    }
};

} // namespace pictavo
