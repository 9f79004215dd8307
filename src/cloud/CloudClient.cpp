/*
 * Builds requests to the cloud service, sends them and turns the HTTP answer into a CloudReply.
 * send() and sendBlocking() go through makeRequest(), readResponse() and logOutcome(); transfer()
 * and transferBlocking() take a finished request and give back the raw response, logging its
 * status. The two blocking calls use HttpClient::shared() directly, so a transport given to the
 * constructor serves only send() and transfer().
 */
#include "cloud/CloudClient.h"

#include "cloud/CloudConfig.h"
#include "foundation/Localization.h"
#include "platform/BoundedJson.h"
#include "platform/DebugLog.h"
#include "platform/Dispatch.h"

#include <variant>

namespace pictavo {

namespace {
// For requests that were handed to no transport; logOutcome() therefore writes a reason for them
// in place of a status.
CloudReply unsent(CloudReply::Outcome outcome) {
    CloudReply reply;
    reply.outcome = outcome;
    return reply;
}
} // namespace

QString CloudReply::describe() const {
    // With no default label a compiler can warn when a new outcome has no text. The transport's
    // own error is left to the log.
    switch (outcome) {
    case Outcome::ok:
        return {};
    case Outcome::notSent:
        return CloudConfig::unavailableText();
    case Outcome::failedToSend:
        return LE(QStringLiteral("クラウドへの要求を作成できませんでした。"));
    case Outcome::transport:
        return LE(QStringLiteral("クラウドサービスに接続できませんでした。"));
    case Outcome::unauthorized:
        return LE(
            QStringLiteral("サインインの有効期限が切れました。もう一度サインインしてください。"));
    case Outcome::server:
        return LE(QStringLiteral("クラウドサービスがエラーを返しました (%d)。"), qint64(status));
    }
    return {};
}

CloudClient &CloudClient::shared() {
    static CloudClient client;
    return client;
}

CloudClient::CloudClient(Transport transport) : transport_(std::move(transport)) {
    if (!transport_)
        transport_ = [](HttpRequest request, std::function<void(HttpResponse)> done) {
            HttpClient::shared().startOnMain(std::move(request), std::move(done));
        };
}

std::variant<HttpRequest, CloudReply>
CloudClient::makeRequest(const std::string &method, const std::string &path,
                         const std::optional<std::string> &token,
                         const std::optional<nlohmann::json> &body, double idleSeconds) {
    if (CloudConfig::availability() != CloudConfig::Availability::ready)
        return unsent(CloudReply::Outcome::notSent);
    HttpRequest request;
    request.method = method;
    request.url = CloudConfig::apiURL(path);
    request.timeoutSeconds = 0;
    request.idleSeconds = idleSeconds;
    // A redirect then comes back as a 3xx status, which outcomeOf() reports as a server error.
    request.followRedirects = false;
    request.caFile = CloudConfig::caFile();
    request.headers.emplace_back("Accept", "application/json");
    // A request outside the service's origin is still made, but without the token.
    if (token && CloudConfig::isUnderOrigin(request.url))
        request.headers.emplace_back("Authorization", "Bearer " + *token);
    if (body) {
        try {
            // dump() throws on text that is not valid UTF-8.
            request.body = body->dump();
        } catch (const nlohmann::json::exception &) {
            return unsent(CloudReply::Outcome::failedToSend);
        }
        request.headers.emplace_back("Content-Type", "application/json");
    }
    return request;
}

CloudReply CloudClient::readResponse(const HttpResponse &response) {
    CloudReply reply = outcomeOf(response);
    if (reply.outcome != CloudReply::Outcome::ok)
        return reply;
    // An answer nested too deep to read safely counts as an empty one.
    auto parsed = BoundedJson::parse(response.body).value;
    // A successful reply whose body is not a JSON object, an array for example, still counts as ok
    // and leaves object at its default, so callers check for the keys they need.
    if (parsed.is_object())
        reply.object = std::move(parsed);
    return reply;
}

CloudReply CloudClient::outcomeOf(const HttpResponse &response) {
    CloudReply reply;
    reply.status = response.status;
    // The order decides: 0 stands for no HTTP answer, and 401 is taken out before the range test,
    // which would make it a server error. 204 is ok, while 304 and 503 are server errors.
    if (response.status == 0) {
        reply.outcome = CloudReply::Outcome::transport;
        reply.transportError = response.error.empty() ? "no answer" : response.error;
        return reply;
    }
    if (response.status == 401) {
        reply.outcome = CloudReply::Outcome::unauthorized;
        return reply;
    }
    if (response.status < 200 || response.status > 299) {
        reply.outcome = CloudReply::Outcome::server;
        return reply;
    }
    reply.outcome = CloudReply::Outcome::ok;
    return reply;
}

void CloudClient::logOutcome(const std::string &method, const std::string &path,
                             const CloudReply &reply) {
    std::string line = "cloud: " + method + " /api/" + path + " ";
    switch (reply.outcome) {
    case CloudReply::Outcome::notSent:
        line += "not sent (no https cloud address is set)";
        break;
    case CloudReply::Outcome::failedToSend:
        line += "not sent (the body is no JSON)";
        break;
    case CloudReply::Outcome::transport:
        line += "failed: " + reply.transportError;
        break;
    // The outcomes ok, unauthorized and server come with an HTTP status, which tells them apart in
    // the log.
    default:
        line += std::to_string(reply.status);
    }
    DebugLog::log(line);
}

void CloudClient::logTransfer(const std::string &method, std::string path,
                              const HttpResponse &response) {
    // The path only: a query may carry a folder name, which stays out of the log.
    const std::string api = CloudConfig::apiURL("");
    // Cuts the API address off the front: that address followed by "files?folder=x" becomes
    // "files" once the query is dropped too.
    if (path.rfind(api, 0) == 0)
        path.erase(0, api.size());
    path = path.substr(0, path.find('?'));
    // The status is all the line says: the body (a listing can be megabytes) is not read here,
    // on the thread that delivers the answer.
    logOutcome(method, path, outcomeOf(response));
}

void CloudClient::transfer(HttpRequest request, std::function<void(HttpResponse)> done) {
    // The method and address are kept for the log line, never the body (an upload's bytes are
    // handed on without a copy).
    std::string method = request.method, url = request.url;
    transport_(std::move(request), [method, url, done = std::move(done)](HttpResponse response) {
        // Logged before done runs, because done is given the response by move.
        logTransfer(method, url, response);
        if (done)
            done(std::move(response));
    });
}

// Blocks the calling thread inside perform() and logs on it too. The method and address are copied
// first because the request is moved away.
HttpResponse CloudClient::transferBlocking(HttpRequest request, double waitSeconds) {
    std::string method = request.method, url = request.url;
    HttpResponse response = HttpClient::shared().perform(std::move(request), waitSeconds);
    logTransfer(method, url, response);
    return response;
}

void CloudClient::send(const std::string &method, const std::string &path,
                       const std::optional<std::string> &token,
                       const std::optional<nlohmann::json> &body, Done done) {
    auto made = makeRequest(method, path, token, body, idleSeconds_);
    if (auto *early = std::get_if<CloudReply>(&made)) {
        logOutcome(method, path, *early);
        // A request that could not be built still answers through done, on the main thread, where
        // the default transport also delivers.
        Dispatch::onMain([done = std::move(done), reply = *early] {
            if (done)
                done(reply);
        });
        return;
    }
    // The callback keeps copies of the method and path and does not use the client object, so it
    // does not depend on the client still being there.
    transport_(std::move(std::get<HttpRequest>(made)),
               [method, path, done = std::move(done)](HttpResponse response) {
                   CloudReply reply = readResponse(response);
                   logOutcome(method, path, reply);
                   if (done)
                       done(std::move(reply));
               });
}

CloudReply CloudClient::sendBlocking(const std::string &method, const std::string &path,
                                     const std::optional<std::string> &token,
                                     const std::optional<nlohmann::json> &body) {
    auto made = makeRequest(method, path, token, body, idleSeconds_);
    // Returned directly, not through the main thread, since the caller is waiting for the value.
    if (auto *early = std::get_if<CloudReply>(&made)) {
        logOutcome(method, path, *early);
        return *early;
    }
    HttpResponse response =
        HttpClient::shared().perform(std::move(std::get<HttpRequest>(made)), noWaitLimit);
    CloudReply reply = readResponse(response);
    logOutcome(method, path, reply);
    return reply;
}

} // namespace pictavo
