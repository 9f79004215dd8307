#pragma once

#include "cloud/CloudReply.h"
#include "platform/HttpClient.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>

namespace pictavo {

// How every request to the cloud's API is formed and its answer read: the API address under the
// configured origin, the bearer token when one is given (only ever to that origin), JSON bodies,
// no redirects followed, the idle limit in place of a total one (a large upload may take its
// time as long as it moves), the cloud's own CA bundle when one is set. Each request writes one
// diagnostic line: method, path and status, never a token, code or body.
class CloudClient {
public:
    // Sends a request; the completion runs once, on the main thread.
    using Transport = std::function<void(HttpRequest, std::function<void(HttpResponse)>)>;
    using Done = std::function<void(CloudReply)>;

    static constexpr double idleLimitSeconds = 60;

    static CloudClient &shared();
    // Over the process's HTTP client; a test passes its own transport.
    explicit CloudClient(Transport transport = {});

    // `path` is under the API root ("me", "sync/pictavo"); `token` adds the bearer header;
    // `body` (an object) is sent as JSON. `done` runs on the main thread, also when nothing
    // was sent.
    void send(const std::string &method, const std::string &path,
              const std::optional<std::string> &token, const std::optional<nlohmann::json> &body,
              Done done);
    // The same, waiting for the answer: for worker threads only (never the main thread).
    CloudReply sendBlocking(const std::string &method, const std::string &path,
                            const std::optional<std::string> &token,
                            const std::optional<nlohmann::json> &body);

    // A request made by makeRequest and completed by the caller (a raw body, more headers), with
    // the whole answer back: for calls that read the bodies of failure statuses. `done` runs
    // once, on the main thread.
    void transfer(HttpRequest request, std::function<void(HttpResponse)> done);
    // The same, waiting for the answer: for worker threads only. After `waitSeconds` a transfer
    // still going ends (a status-0 response with the error "wait ended"): nothing of it runs on.
    HttpResponse transferBlocking(HttpRequest request, double waitSeconds = noWaitLimit);

    // The wait of a blocking call that has no deadline of its own: the idle limit ends a stalled
    // transfer first, this only guards against a lost completion.
    static constexpr double noWaitLimit = 24 * 3600.0;

    // The request as sent, or the reply that says why none can be (not configured, a body
    // that is no JSON).
    static std::variant<HttpRequest, CloudReply>
    makeRequest(const std::string &method, const std::string &path,
                const std::optional<std::string> &token, const std::optional<nlohmann::json> &body,
                double idleSeconds = idleLimitSeconds);
    // Reads an answer: 2xx with an object, "", "[]" or other text → ok with that object or an
    // empty one; 401 → unauthorized; other statuses → server; no answer → transport.
    static CloudReply readResponse(const HttpResponse &response);

    // The idle limit of this client's requests (tests shorten it).
    void setIdleSeconds(double seconds) { idleSeconds_ = seconds; }

private:
    // The outcome and status of an answer, its body unread.
    static CloudReply outcomeOf(const HttpResponse &response);
    static void logOutcome(const std::string &method, const std::string &path,
                           const CloudReply &reply);
    static void logTransfer(const std::string &method, std::string path,
                            const HttpResponse &response);

    Transport transport_;
    double idleSeconds_ = idleLimitSeconds;
};

} // namespace pictavo
