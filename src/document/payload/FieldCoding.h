#pragma once

// Table-driven JSON coding of the flat records of the editable document (framing state and
// payload). A record lists its fields once, in written order, through a visitor:
//   v(key, member)         a field read and written by its type
//   v.length(key, member)  a length in points (or a factor of one): refused on reading beyond
//                          the coordinate limit, because the canvas sizes layers and
//                          allocations from it
// Writer emits every field, optionals only when present (never null). Reader takes each key
// when present and not null, strictly typed, and leaves the field's default otherwise. Internal
// to src/document/payload.

#include "document/CodingSupport.h"
#include "foundation/Base64.h"
#include "foundation/JsonRead.h"
#include "foundation/JsonWrite.h"

#include <QByteArray>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace pictavo::fieldcoding {

using OJson = nlohmann::ordered_json;
using Json = nlohmann::json;

template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};
template <class T> struct IsVector : std::false_type {};
template <class T> struct IsVector<std::vector<T>> : std::true_type {};

template <class T>
concept Record = requires(const T &t, const Json &j) {
    t.toJson();
    T::fromJson(j);
};

template <class T> OJson encode(const T &v, std::string_view key) {
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::int64_t>)
        return v;
    else if constexpr (std::is_same_v<T, double>)
        return jsonwrite::finite(v, key);
    else if constexpr (std::is_same_v<T, QByteArray>)
        return Base64::encode(v);
    else if constexpr (Record<T>)
        return v.toJson();
    else if constexpr (IsVector<T>::value) {
        OJson out = OJson::array();
        for (const auto &e : v)
            out.push_back(encode(e, key));
        return out;
    } else
        static_assert(sizeof(T) == 0, "no JSON form for this field type");
}

template <class T> T decode(const Json &v, std::string_view key) {
    if constexpr (std::is_same_v<T, bool>)
        return jsonread::boolean(v, key);
    else if constexpr (std::is_same_v<T, std::int64_t>)
        return jsonread::integer(v, key);
    else if constexpr (std::is_same_v<T, double>)
        return jsonread::number(v, key);
    else if constexpr (std::is_same_v<T, QByteArray>)
        return jsonread::data(v, key);
    else if constexpr (Record<T>)
        return jsonread::nested(key, [&] { return T::fromJson(v); });
    else if constexpr (IsVector<T>::value) {
        using E = typename T::value_type;
        return coding::readList<E>(
            v, key, [](const Json &e, const std::string &k) { return decode<E>(e, k); });
    } else
        static_assert(sizeof(T) == 0, "no JSON form for this field type");
}

class Writer {
public:
    explicit Writer(OJson &out) : out_(out) {}

    template <class T> void operator()(std::string_view key, const T &v) {
        if constexpr (IsOptional<T>::value) {
            if (v)
                out_[std::string(key)] = encode(*v, key);
        } else {
            out_[std::string(key)] = encode(v, key);
        }
    }
    template <class T> void length(std::string_view key, const T &v) { (*this)(key, v); }

private:
    OJson &out_;
};

class Reader {
public:
    // `in` must be an object.
    explicit Reader(const Json &in) : in_(in) {}

    template <class T> void operator()(std::string_view key, T &member) {
        if (const Json *p = jsonread::find(in_, key)) {
            if constexpr (IsOptional<T>::value)
                member = decode<typename T::value_type>(*p, key);
            else
                member = decode<T>(*p, key);
        }
    }
    void length(std::string_view key, double &member) {
        if (const Json *p = jsonread::find(in_, key))
            member = jsonread::boundedNumber(*p, key, coding::kCoordinateLimit);
    }

private:
    const Json &in_;
};

} // namespace pictavo::fieldcoding
