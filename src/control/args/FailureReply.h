#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <string>

namespace pictavo {

// The reply of a request that failed: {"ok": false, "error": text}.
inline nlohmann::json failureReply(const std::string &error) {
    return {{"ok", false}, {"error", error}};
}

// `reply` with `reason` as its "error" when it reports a failure without naming one: every
// refusal tells the client why.
inline nlohmann::json withReason(nlohmann::json reply, const std::string &reason) {
    const auto ok = reply.find("ok");
    if (ok != reply.end() && ok->is_boolean() && !ok->get<bool>() && !reply.contains("error"))
        reply["error"] = reason;
    return reply;
}

// UTF-8 text without the white space at either end, as Qt trims it.
inline std::string trimmedUtf8(const std::string &s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).trimmed().toStdString();
}

} // namespace pictavo
