#pragma once

#include "foundation/DecodeError.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// Strict readers shared by every JSON-coded record. Each takes the value and the key it was found
// under and throws DecodeError naming that key when the JSON type is wrong: no reader converts
// between types, so a string where a number belongs fails the whole record.
namespace pictavo::jsonread {

// Upper bound of a decoded byte blob (PNG pixels, payloads): larger blobs fail the read before
// anything is allocated for them.
inline constexpr std::size_t kMaxBlobBytes = 256u * 1024u * 1024u;

// The member under `key`, or nullptr when it is missing or JSON null (both mean "use the
// default"). `object` must be an object.
const nlohmann::json *find(const nlohmann::json &object, std::string_view key);

// Throws wrongType unless `value` is an object; `key` names it ("" for the outermost record).
void requireObject(const nlohmann::json &value, std::string_view key);

// The member under `key`; throws missingKey when it is missing or null.
const nlohmann::json &required(const nlohmann::json &object, std::string_view key);

bool boolean(const nlohmann::json &value, std::string_view key);
// A JSON integer in the signed 64-bit range; a number with a fractional part or out of range
// fails (an integral float such as 3.0 is accepted).
std::int64_t integer(const nlohmann::json &value, std::string_view key);
// A finite JSON number (integers included).
double number(const nlohmann::json &value, std::string_view key);
// A finite number with |value| <= limit: geometry and counts that later stages allocate or
// loop over must not be absurd.
double boundedNumber(const nlohmann::json &value, std::string_view key, double limit);
std::string string(const nlohmann::json &value, std::string_view key);
QString text(const nlohmann::json &value, std::string_view key);
// Strict base64 text of at most `maxBytes` decoded bytes.
QByteArray data(const nlohmann::json &value, std::string_view key,
                std::size_t maxBytes = kMaxBlobBytes);
// Throws unless `value` is an array of at most `maxCount` elements.
const nlohmann::json &array(const nlohmann::json &value, std::string_view key,
                            std::size_t maxCount);

// "key[index]", the path of one element of an array.
std::string elementKey(std::string_view key, std::size_t index);

// Runs `read` and re-throws its DecodeError as seen from the enclosing record under `key`.
template <class F> auto nested(std::string_view key, F &&read) -> decltype(read()) {
    try {
        return std::forward<F>(read)();
    } catch (const DecodeError &e) {
        throw e.within(key);
    }
}

// Optional members: absent when missing or null, else read strictly.
std::optional<bool> optBoolean(const nlohmann::json &object, std::string_view key);
std::optional<std::int64_t> optInteger(const nlohmann::json &object, std::string_view key);
std::optional<double> optNumber(const nlohmann::json &object, std::string_view key);
std::optional<std::string> optString(const nlohmann::json &object, std::string_view key);

[[noreturn]] void fail(DecodeError::Reason reason, std::string_view key, std::string expected);

} // namespace pictavo::jsonread
