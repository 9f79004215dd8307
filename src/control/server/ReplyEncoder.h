#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace pictavo {

// Reply lines of the control protocol: one compact JSON object and a line feed. Strings are
// written as raw UTF-8 with "/" escaped as "\/"; a number with an integral value is written
// without a fraction (1.0 as 1). A reply that has no JSON form (a non-finite number, a string
// that is not UTF-8) is replaced by a fixed error reply, so one bad reply never stops a
// connection.
namespace ReplyEncoder {

inline constexpr const char *missingErrorText =
    "command failed without detail — please report this as a Pictavo bug";
inline constexpr const char *unserializableLine =
    "{\"ok\":false,\"error\":\"response was not JSON-serializable — report this as a Pictavo "
    "bug\"}";

// A non-empty reply whose "ok" is false and which has no "error" gets the default error text.
nlohmann::json normalize(nlohmann::json reply);

// The reply line, line feed included.
std::string encode(const nlohmann::json &reply);

// The compact text of one JSON value as the protocol writes it; false when it has no JSON form.
bool write(const nlohmann::json &value, std::string &out);

} // namespace ReplyEncoder

} // namespace pictavo
