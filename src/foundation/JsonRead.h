#pragma once

#include "foundation/DecodeError.h"
#include "foundation/JsonFwd.h"

#include <QByteArray>
#include <QString>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// Members of an object in key order ("params" of a keyframe).
bool isObject(const nlohmann::json &value);
std::size_t memberCount(const nlohmann::json &object);
std::vector<std::pair<std::string_view, std::reference_wrapper<const nlohmann::json>>>
members(const nlohmann::json &object);

// Checks shared by the nlohmann and the DOM readers.
namespace detail {
std::int64_t integerFromUnsigned(std::uint64_t value, std::string_view key);
std::int64_t integerFromDouble(double value, std::string_view key);
[[noreturn]] void notFinite(std::string_view key);
[[noreturn]] void outOfBounds(std::string_view key, double limit);
// Every number read passes these: the checks are inline, the throws are not.
inline double finiteNumber(double value, std::string_view key) {
    // The parser turns an overflowing literal such as 1e999 into infinity.
    if (!std::isfinite(value)) [[unlikely]]
        notFinite(key);
    return value;
}
inline double bounded(double value, std::string_view key, double limit) {
    if (std::fabs(value) > limit) [[unlikely]]
        outOfBounds(key, limit);
    return value;
}
QByteArray base64Data(std::string_view text, std::string_view key, std::size_t maxBytes);
void checkCount(std::size_t count, std::string_view key, std::size_t maxCount);
} // namespace detail

// Parses `text` with simdjson and calls `read` with the root value. False, without calling
// `read`, when simdjson refuses the text: the caller then reads it with nlohmann's parser, which
// accepts a few forms simdjson refuses (a byte-order mark, integers beyond 64 bits, very deep
// nesting) and words the syntax errors its own way.
bool readText(std::string_view text, const std::function<void(const Dom &)> &read);

// The same readers over a value of simdjson's DOM (defined in JsonReadDom.h), for the text readers
// of the records: the results and errors are those of the nlohmann overloads for the same text. An
// object holding a key twice counts with its last value, as nlohmann's parser keeps it.
template <DomValue D> std::optional<D> find(const D &object, std::string_view key);
template <DomValue D> void requireObject(const D &value, std::string_view key);
template <DomValue D> D required(const D &object, std::string_view key);
template <DomValue D> bool boolean(const D &value, std::string_view key);
template <DomValue D> std::int64_t integer(const D &value, std::string_view key);
template <DomValue D> double number(const D &value, std::string_view key);
template <DomValue D> double boundedNumber(const D &value, std::string_view key, double limit);
template <DomValue D> std::string string(const D &value, std::string_view key);
template <DomValue D> QString text(const D &value, std::string_view key);
template <DomValue D>
QByteArray data(const D &value, std::string_view key, std::size_t maxBytes = kMaxBlobBytes);
template <DomValue D>
simdjson::dom::array array(const D &value, std::string_view key, std::size_t maxCount);
// The optional members also of the members a record named (KnownMembers, JsonReadDom.h).
template <MemberLookup O> std::optional<bool> optBoolean(const O &object, std::string_view key);
template <MemberLookup O>
std::optional<std::int64_t> optInteger(const O &object, std::string_view key);
template <MemberLookup O> std::optional<double> optNumber(const O &object, std::string_view key);
template <MemberLookup O>
std::optional<std::string> optString(const O &object, std::string_view key);
template <DomValue D> bool isNull(const D &value);
template <DomValue D> bool isObject(const D &value);
template <DomValue D> std::size_t memberCount(const D &object);
// Sorted by key, each key once with its last value: nlohmann's view of the same object.
template <DomValue D> std::vector<std::pair<std::string_view, D>> members(const D &object);

} // namespace pictavo::jsonread
