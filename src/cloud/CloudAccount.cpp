/*
 * Signs the user in and out of the cloud service and publishes the result to observers. signIn()
 * opens a browser page, handleCallback() matches the returned address to it, exchange() trades the
 * code for a token, and refreshWith() fetches the account facts. The token stays in the keyring
 * between calls, while state_ and team_ are what observers are shown. The shared account is made
 * once, from a keyring read done on a worker at launch or, if asked for earlier, by shared()
 * itself.
 */
#include "cloud/CloudAccount.h"

#include "cloud/CloudClient.h"
#include "cloud/CloudConfig.h"
#include "cloud/Pkce.h"
#include "cloud/SchemeHandler.h"
#include "cloud/SignInCallback.h"
#include "foundation/Localization.h"
#include "platform/DebugLog.h"
#include "platform/Dispatch.h"
#include "platform/Keychain.h"
#include "platform/Workspace.h"

#include <QUrlQuery>
#include <QUuid>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

namespace pictavo {

struct CloudAccount::Stored {
    State state;
    std::optional<std::string> token;
};

CloudAccount::Stored CloudAccount::readKeyring() {
    // The token alone decides: without one the state is signed out, even when an email or a tier
    // is still stored.
    auto token = Keychain::get(tokenItem);
    if (!token)
        return {};
    return {{true, QString::fromStdString(Keychain::get(emailItem).value_or("")),
             QString::fromStdString(Keychain::get(tierItem).value_or("free"))},
            std::move(token)};
}

namespace {

// Set once by shared() and read without a lock, since the account belongs to the main thread.
CloudAccount *madeAccount = nullptr;
// What the launch's worker read, for the shared account made with it.
std::optional<CloudAccount::State> storedAtStart;
std::vector<std::function<void()>> waitingForShared;

} // namespace

// The static is initialised by the first call only, so storedAtStart has an effect only when it is
// filled before that call; otherwise the keyring is read here, on the calling thread.
CloudAccount &CloudAccount::shared() {
    static CloudAccount account(
        CloudClient::shared(),
        Hooks{.openBrowser = [](const std::string &address) { return Workspace::openURL(address); },
              .ensureSchemeHandler =
                  [](std::string *why) { return SchemeHandler::ensureRegistered(why); }},
        storedAtStart ? *storedAtStart : readKeyring().state);
    if (!madeAccount) {
        // Set before the waiting work runs: a callback that calls shared() again then skips this
        // block, and whenShared() runs new work at once instead of queuing it.
        madeAccount = &account;
        // Those waiting may ask for the account again.
        for (auto &work : std::exchange(waitingForShared, {}))
            work();
    }
    return account;
}

CloudAccount *CloudAccount::sharedIfMade() {
    return madeAccount;
}

void CloudAccount::startShared() {
    Dispatch::background([] {
        Stored stored = readKeyring();
        // Read here too (not made): the sign-in and the sync ask for it on the main thread.
        Keychain::get(deviceIDItem);
        Dispatch::onMain([stored = std::move(stored)]() mutable {
            // Something may have made the account meanwhile, before the keyring was read (it
            // then showed the account signed out): it shows what the keyring holds now.
            const bool madeBefore = madeAccount != nullptr;
            // shared() below takes its first state from storedAtStart. An account made earlier
            // would not look at it and is republished instead.
            if (!madeBefore)
                storedAtStart = stored.state;
            CloudAccount &account = shared();
            storedAtStart.reset();
            if (madeBefore)
                account.publishKeyringState();
            if (stored.token)
                account.refreshWith(std::move(*stored.token), {});
        });
    });
}

void CloudAccount::whenShared(std::function<void()> work) {
    if (madeAccount)
        work();
    else
        waitingForShared.push_back(std::move(work));
}

CloudAccount::CloudAccount(CloudClient &client, Hooks hooks)
    : CloudAccount(client, std::move(hooks), readKeyring().state) {}

// Shown signed in at once from what the keyring holds, before any network call.
CloudAccount::CloudAccount(CloudClient &client, Hooks hooks, State stored)
    : client_(client), hooks_(std::move(hooks)), state_(std::move(stored)) {}

// Callbacks that use the account hold a weak pointer to alive_, which expires as the members are
// destroyed, and they test it before touching anything else.
CloudAccount::~CloudAccount() {
    *alive_ = false;
}

bool CloudAccount::hasToken() const {
    return Keychain::get(tokenItem).has_value();
}

void CloudAccount::start() {
    if (hasToken())
        refresh();
}

QString CloudAccount::signIn() {
    if (CloudConfig::availability() != CloudConfig::Availability::ready) {
        problem_ = CloudConfig::unavailableText();
        notify(Change::problem);
        return problem_;
    }
    // Nothing pending is replaced until both values exist, so a failure up to here leaves an
    // earlier sign-in able to finish.
    const auto verifier = Pkce::randomURLBase64(32);
    const auto state = Pkce::randomURLBase64(16);
    if (!verifier || !state) {
        DebugLog::log("cloud: no secure random bytes for the sign-in");
        problem_ = LE(QStringLiteral("サインインを開始できませんでした。"));
        notify(Change::problem);
        return problem_;
    }
    // A callback of an earlier sign-in now fails the state check.
    pendingVerifier_ = *verifier;
    pendingState_ = *state;
    std::string why;
    // A failed registration is only logged and the sign-in goes on, whereas a browser that does
    // not open ends it below.
    if (hooks_.ensureSchemeHandler && !hooks_.ensureSchemeHandler(&why))
        DebugLog::log("cloud: the pictavo:// handler could not be registered: " + why);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("app"), QStringLiteral("pictavo"));
    // The page gets the challenge derived from the verifier, not the verifier itself, which goes
    // to the service with the code in exchange().
    query.addQueryItem(QStringLiteral("challenge"),
                       QString::fromStdString(Pkce::challenge(*verifier)));
    query.addQueryItem(QStringLiteral("state"), QString::fromStdString(*state));
    const std::string page = CloudConfig::pageURL("app/connect") + "?" +
                             query.toString(QUrl::FullyEncoded).toStdString();
    if (!hooks_.openBrowser || !hooks_.openBrowser(page)) {
        DebugLog::log("cloud: no browser opened the sign-in page");
        problem_ = LE(QStringLiteral("ブラウザを開けませんでした。"));
        notify(Change::problem);
        return problem_;
    }
    DebugLog::log("cloud: the sign-in page was handed to the browser");
    problem_.clear();
    notify(Change::problem);
    return {};
}

bool CloudAccount::handleCallback(std::string_view address) {
    const auto fields = SignInCallback::parse(address);
    if (!fields) {
        DebugLog::log("cloud: a sign-in callback without host auth, code or state; refused");
        return false;
    }
    if (!pendingState_ || *pendingState_ != fields->state) {
        DebugLog::log("cloud: a sign-in callback of no sign-in under way; refused");
        return false;
    }
    if (!pendingVerifier_)
        return false;
    // The pair is used up before the exchange starts, so the same callback arriving twice is
    // refused the second time, and a failed exchange needs a new signIn().
    std::string verifier = std::move(*pendingVerifier_);
    pendingVerifier_.reset();
    pendingState_.reset();
    exchange(fields->code, std::move(verifier));
    return true;
}

// The token goes to the keyring first, and the account is published as signed in only once it is
// stored, because later requests read the token from there.
void CloudAccount::exchange(std::string code, std::string verifier) {
    const nlohmann::json body = {{"code", code}, {"verifier", verifier}, {"deviceId", deviceID()}};
    client_.send(
        "POST", "app/token", std::nullopt, body,
        [this, alive = std::weak_ptr<bool>(alive_)](CloudReply reply) {
            if (alive.expired())
                return;
            auto token = reply.object.find("token");
            // An accepted request without a text token is also a failure, with its own message
            // because describe() is empty for an ok reply.
            if (!reply.ok() || token == reply.object.end() || !token->is_string()) {
                // A token still stored keeps working: say what the keyring says, not "signed out".
                problem_ = reply.ok() ? LE(QStringLiteral("サインインできませんでした。"))
                                      : reply.describe();
                publishKeyringState();
                return;
            }
            const QString email = AccountInfo::text(reply.object, "email", QString());
            const QString tier = AccountInfo::text(reply.object, "tier", QStringLiteral("free"));
            Keychain::write({{tokenItem, token->get<std::string>()},
                             {emailItem, email.toStdString()},
                             {tierItem, tier.toStdString()}},
                            [this, alive, email, tier](bool stored) {
                                if (alive.expired())
                                    return;
                                if (!stored) {
                                    // Set before the publication, so that observers woken by it
                                    // can already read the message. An earlier sign-in whose token
                                    // is still stored stays shown.
                                    problem_ = LE(QStringLiteral(
                                        "サインイン情報をキーリングに保存できませんでした。"));
                                    publishKeyringState();
                                    return;
                                }
                                problem_.clear();
                                setState({true, email, tier});
                                refresh();
                            });
        });
}

void CloudAccount::refresh(std::function<void()> done) {
    auto token = Keychain::get(tokenItem);
    if (!token) {
        if (done)
            done();
        return;
    }
    refreshWith(std::move(*token), std::move(done));
}

// Sends with the given token and compares it with the stored one when the answer comes. If the
// request left with token A and the user has since signed in with B, a 401 for A must not remove
// B. done also runs after a failure, but not once the account is gone.
void CloudAccount::refreshWith(std::string stored, std::function<void()> done) {
    client_.send("GET", "me", stored, std::nullopt,
                 [this, alive = std::weak_ptr<bool>(alive_), token = stored,
                  done = std::move(done)](CloudReply reply) {
                     if (alive.expired())
                         return;
                     // An answer for a token that is no longer stored (signed out, or signed in
                     // anew meanwhile) says nothing about the account now.
                     if (Keychain::get(tokenItem) != token) {
                         if (done)
                             done();
                         return;
                     }
                     if (reply.ok()) {
                         const QString email = AccountInfo::text(reply.object, "email", QString());
                         const QString tier =
                             AccountInfo::text(reply.object, "tier", QStringLiteral("free"));
                         // Stored again so that the next launch can show the current email and
                         // tier before any network call.
                         Keychain::set(email.toStdString(), emailItem);
                         Keychain::set(tier.toStdString(), tierItem);
                         setState({true, email, tier});
                         setTeam(AccountInfo::team(reply.object));
                     } else if (reply.outcome == CloudReply::Outcome::unauthorized) {
                         // Only a 401 ends the sign-in here. A transport or server failure matches
                         // neither branch and leaves token, state and team as they were, so being
                         // offline does not sign the user out.
                         Keychain::remove(tokenItem);
                         Keychain::remove(emailItem);
                         Keychain::remove(tierItem);
                         problem_ = reply.describe();
                         setTeam(std::nullopt);
                         setState({});
                     }
                     if (done)
                         done();
                 });
}

void CloudAccount::signOut() {
    // The token is read before the write below removes it. No callback is passed, as the sign-out
    // does not depend on the service's answer.
    if (const auto token = Keychain::get(tokenItem))
        client_.send("POST", "app/logout", token, nlohmann::json::object(), nullptr);
    // A keyring that keeps the items (locked, refusing, not answering) would sign the user in
    // again at the next start: the account then says so and shows what the keyring holds.
    Keychain::write({{tokenItem, std::nullopt}, {emailItem, std::nullopt}, {tierItem, std::nullopt}},
                    [this, alive = std::weak_ptr<bool>(alive_)](bool removed) {
                        if (alive.expired() || removed)
                            return;
                        problem_ = LE(QStringLiteral(
                            "サインイン情報をキーリングから削除できませんでした。"));
                        publishKeyringState();
                    });
    problem_.clear();
    setTeam(std::nullopt);
    setState({});
}

// The reply callback captures no account, so it needs no alive_ check and done still runs after
// the account is gone. Without a token done runs at once, inside this call.
void CloudAccount::fetchAiUsage(std::function<void(std::optional<AiUsageInfo>)> done) {
    const auto token = Keychain::get(tokenItem);
    if (!token) {
        if (done)
            done(std::nullopt);
        return;
    }
    client_.send("GET", "ai/usage", token, std::nullopt,
                 [done = std::move(done)](CloudReply reply) {
                     if (done)
                         done(reply.ok() ? AccountInfo::aiUsage(reply.object) : std::nullopt);
                 });
}

// Sign-out does not remove this item, so a later sign-in sends the same stored identifier.
std::string CloudAccount::deviceID() {
    if (auto id = Keychain::get(deviceIDItem))
        return *id;
    // Asked for before the keyring was read, the one stored there (if any) stays and is the one
    // of the later requests.
    return Keychain::add(
        deviceIDItem, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString());
}

// Tokens count up from 1 and are not reused, so removing with an old one does not hit a later
// observer.
CloudAccount::Token CloudAccount::observe(Observer observer) {
    const Token t = nextToken_++;
    observers_.emplace_back(t, std::move(observer));
    return t;
}

void CloudAccount::unobserve(Token token) {
    std::erase_if(observers_, [token](const auto &o) { return o.first == token; });
}

void CloudAccount::publishKeyringState() {
    const State s = readKeyring().state;
    // The keyring holds no team: a signed-out account drops it, a signed-in one keeps the team it
    // last fetched.
    if (!s.signedIn)
        setTeam(std::nullopt);
    setState(s);
}

void CloudAccount::setState(State state) {
    state_ = std::move(state);
    notify(Change::state);
}

void CloudAccount::setTeam(std::optional<TeamInfo> team) {
    team_ = std::move(team);
    notify(Change::team);
}

void CloudAccount::notify(Change change) {
    // An observer may add or remove observers while it runs.
    const auto copy = observers_;
    // An observer added during this round first hears the next change, and one removed during it
    // is still called this time.
    for (const auto &[token, observer] : copy)
        if (observer)
            observer(change);
}

} // namespace pictavo
