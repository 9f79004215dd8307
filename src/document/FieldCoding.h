#pragma once

#include "document/FieldLimit.h"

// Field-by-field JSON coding shared by the records of the document model: Annotation's key table
// and the flat records listed through a visitor (framing state, payload, presets).
//
// encode(value, key) gives the JSON form of one field value as a tree, encode(writer, value, key)
// writes the same as text; decode<T>(value, key, limit) reads it back strictly typed from a tree
// or a simdjson DOM value, throwing DecodeError naming `key` (or "key[i]" inside a list). A
// visitor record (or its field table) lists its fields once, in written order, calling
// v(key, member) for each: a field read and written by its type.
// Writer (tree) and TextFields (text) emit every field, optionals only when present (never null).
// Reader takes each key when present and not null and leaves the field's default otherwise.
// Internal to src/document.

#include "document/CodingSupport.h"
#include "foundation/Base64.h"
#include "foundation/JsonRead.h"
#include "foundation/JsonWrite.h"

#include <QByteArray>
#include <QPointF>
#include <QString>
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

// Records with their own toJson()/writeJson()/fromJson(value) coding; their read errors are
// re-thrown as seen from the field holding them.
template <class T>
concept Record = requires(const T &t, const Json &j, jsonwrite::TextWriter &w) {
    t.toJson();
    t.writeJson(w);
    T::fromJson(j);
};

// Records whose fromJson(value, key) names the field's key in its errors itself (Color).
template <class T>
concept KeyedRecord = requires(const T &t, const Json &j, std::string_view k,
                               jsonwrite::TextWriter &w) {
    t.toJson();
    t.writeJson(w);
    T::fromJson(j, k);
};

// Records whose lists have a reader of their own: listFromJson(value, key) (annotations, whose
// long lists are read on several threads).
template <class T>
concept ListedRecord = requires(const Json &j, std::string_view k) { T::listFromJson(j, k); };

// Enumerations stored as their integer code 0..<count. A record coding an enumeration
// specialises EnumCodes with `count` and `expected`, the text an out-of-range code fails with.
template <class E> struct EnumCodes {};
template <class T>
concept CodedEnum = std::is_enum_v<T> && requires {
    EnumCodes<T>::count;
    EnumCodes<T>::expected;
};

template <class V> std::int64_t readInteger(const V &v, std::string_view key, Limit limit) {
    const std::int64_t n = jsonread::integer(v, key);
    if (limit == Limit::count && (n > kCountLimit || n < -kCountLimit))
        jsonread::fail(DecodeError::Reason::invalidValue, key, "a count within +/-10000");
    return n;
}

template <class V> double readNumber(const V &v, std::string_view key, Limit limit) {
    switch (limit) {
    case Limit::none:
        return jsonread::number(v, key);
    case Limit::length:
        return jsonread::boundedNumber(v, key, coding::kCoordinateLimit);
    case Limit::count:
        return jsonread::boundedNumber(v, key, kCountLimit);
    }
    return 0;
}

// A code 0..<count; anything else fails with invalidValue and `expected`.
template <class V>
std::int64_t readCode(const V &v, std::string_view key, std::int64_t count, const char *expected) {
    const std::int64_t code = jsonread::integer(v, key);
    if (code < 0 || code >= count)
        jsonread::fail(DecodeError::Reason::invalidValue, key, expected);
    return code;
}

template <class T> OJson encode(const T &v, std::string_view key) {
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::int64_t>)
        return v;
    else if constexpr (std::is_same_v<T, double>)
        return jsonwrite::finite(v, key);
    else if constexpr (std::is_same_v<T, QString>)
        return v.toStdString();
    else if constexpr (std::is_same_v<T, std::string>)
        return v;
    else if constexpr (std::is_same_v<T, QPointF>)
        return coding::point(v, key);
    else if constexpr (CodedEnum<T>)
        return static_cast<std::int64_t>(v);
    else if constexpr (std::is_same_v<T, QByteArray>)
        return Base64::encode(v);
    else if constexpr (Record<T> || KeyedRecord<T>)
        return v.toJson();
    else if constexpr (IsOptional<T>::value)
        return encode(*v, key); // callers write optionals only when present
    else if constexpr (IsVector<T>::value) {
        OJson out = OJson::array();
        for (const auto &e : v)
            out.push_back(encode(e, key));
        return out;
    } else
        static_assert(sizeof(T) == 0, "no JSON form for this field type");
}

// The text of encode(v, key), written straight into `w`.
template <class T> void encode(jsonwrite::TextWriter &w, const T &v, std::string_view key) {
    if constexpr (std::is_same_v<T, bool>)
        w.boolean(v);
    else if constexpr (std::is_same_v<T, std::int64_t>)
        w.integer(v);
    else if constexpr (std::is_same_v<T, double>)
        w.number(v, key);
    else if constexpr (std::is_same_v<T, QString> || std::is_same_v<T, std::string>)
        w.string(v);
    else if constexpr (std::is_same_v<T, QPointF>)
        coding::point(w, v, key);
    else if constexpr (CodedEnum<T>)
        w.integer(static_cast<std::int64_t>(v));
    else if constexpr (std::is_same_v<T, QByteArray>)
        w.string(Base64::encode(v));
    else if constexpr (Record<T> || KeyedRecord<T>)
        v.writeJson(w);
    else if constexpr (IsOptional<T>::value)
        encode(w, *v, key); // callers write optionals only when present
    else if constexpr (IsVector<T>::value) {
        w.beginArray();
        for (const auto &e : v)
            encode(w, e, key);
        w.endArray();
    } else
        static_assert(sizeof(T) == 0, "no JSON form for this field type");
}

template <class T, class V> T decode(const V &v, std::string_view key, Limit limit = Limit::none) {
    if constexpr (std::is_same_v<T, bool>)
        return jsonread::boolean(v, key);
    else if constexpr (std::is_same_v<T, std::int64_t>)
        return readInteger(v, key, limit);
    else if constexpr (std::is_same_v<T, double>)
        return readNumber(v, key, limit);
    else if constexpr (std::is_same_v<T, QString>)
        return jsonread::text(v, key);
    else if constexpr (std::is_same_v<T, std::string>)
        return jsonread::string(v, key);
    else if constexpr (std::is_same_v<T, QPointF>)
        return coding::readPoint(v, key);
    else if constexpr (KeyedRecord<T>)
        return T::fromJson(v, key);
    else if constexpr (CodedEnum<T>)
        return static_cast<T>(readCode(v, key, EnumCodes<T>::count, EnumCodes<T>::expected));
    else if constexpr (std::is_same_v<T, QByteArray>)
        return jsonread::data(v, key);
    else if constexpr (Record<T>)
        return jsonread::nested(key, [&] { return T::fromJson(v); });
    else if constexpr (IsOptional<T>::value)
        return decode<typename T::value_type>(v, key, limit);
    else if constexpr (IsVector<T>::value && ListedRecord<typename T::value_type>)
        return T::value_type::listFromJson(v, key);
    else if constexpr (IsVector<T>::value) {
        using E = typename T::value_type;
        return coding::readList<E>(v, key, [limit](const auto &e, const std::string &k) {
            return decode<E>(e, k, limit);
        });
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

private:
    OJson &out_;
};

// Writes each field as text, as Writer does into a tree.
class TextFields {
public:
    explicit TextFields(jsonwrite::TextWriter &out) : out_(out) {}

    template <class T> void operator()(std::string_view key, const T &v) {
        if constexpr (IsOptional<T>::value) {
            if (!v)
                return;
        }
        out_.key(key);
        encode(out_, v, key);
    }

private:
    jsonwrite::TextWriter &out_;
};

// Reads the fields from an object of nlohmann's tree or of simdjson's DOM.
template <class V> class Reader {
public:
    // `in` must be an object.
    explicit Reader(const V &in) : in_(in) {}

    template <class T> void operator()(std::string_view key, T &member) {
        read(key, member, Limit::none);
    }

private:
    template <class T> void read(std::string_view key, T &member, Limit limit) {
        if (const auto p = jsonread::find(in_, key))
            member = decode<T>(*p, key, limit);
    }

    const V &in_;
};

} // namespace pictavo::fieldcoding
