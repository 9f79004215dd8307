#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <string>

namespace pictavo {

// The outcome of one cloud request as every caller reads it.
struct CloudReply {
    enum class Outcome {
        ok,           // a 2xx answer
        notSent,      // no cloud service is configured (or not over https): nothing left
        failedToSend, // the body could not be written as JSON: nothing left
        transport,    // no HTTP answer (no network, a reset, the idle limit)
        unauthorized, // 401: the token is no longer accepted
        server,       // any other status (3xx included: redirects are never followed)
    };

    Outcome outcome = Outcome::transport;
    long status = 0;
    std::string transportError;
    // The answer's top-level JSON object; empty for any other body (and for failures).
    nlohmann::json object = nlohmann::json::object();

    bool ok() const { return outcome == Outcome::ok; }
    // What went wrong, in the interface language; empty for ok.
    QString describe() const;
};

} // namespace pictavo
