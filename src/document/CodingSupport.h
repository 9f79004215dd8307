#pragma once

// JSON forms shared by the records of the document model: points, lists of points and numbers,
// and the exact comparisons the records' equality needs. Readers take a value of nlohmann's tree
// or of simdjson's DOM (JsonReadDom.h), writers a tree or a TextWriter. Internal to src/document.

#include "foundation/JsonRead.h"
#include "foundation/JsonWrite.h"
#include <QPointF>
#include <QString>
#include <cstddef>

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pictavo::coding {

// Coordinates and lengths beyond this magnitude are refused on reading: no canvas is that large,
// and such values would only overflow the geometry and the rasterisers later.
inline constexpr double kCoordinateLimit = 1e7;
// Longest list a record accepts (points of a path, runs, keyframes...).
inline constexpr std::size_t kMaxListCount = 1'000'000;

using OJson = nlohmann::ordered_json;
using jsonwrite::TextWriter;

OJson point(QPointF p, std::string_view key);
void point(TextWriter &w, QPointF p, std::string_view key);
void points(TextWriter &w, const std::vector<QPointF> &list, std::string_view key);
OJson numbers(const std::vector<double> &list, std::string_view key);
void numbers(TextWriter &w, const std::vector<double> &list, std::string_view key);

// Exact comparisons: QPointF's own operator== is fuzzy, and texts compare by canonical
// equivalence (a precomposed "é" equals "e" + combining acute).
inline bool same(QPointF a, QPointF b) {
    return a.x() == b.x() && a.y() == b.y();
}
bool same(const std::vector<QPointF> &a, const std::vector<QPointF> &b);
bool same(const QString &a, const QString &b);
// UTF-8 texts element by element, by canonical equivalence as above.
bool same(const std::vector<std::string> &a, const std::vector<std::string> &b);

// The error `e` of element `index` of the list under `key`, as seen from the list.
inline DecodeError elementError(const DecodeError &e, std::string_view key, std::size_t index) {
    return e.within(jsonread::elementKey(key, index));
}

// Reads every element of an array with `append(out, element, key)`, which adds what it reads to
// `out` (in place, for records too large to move cheaply). `out` is emptied first and keeps its
// storage, so that a field's default list is refilled rather than allocated anew. The elements
// are read under an empty key and their errors re-thrown as seen from "key[index]", so that no
// path is built unless something fails.
template <class T, class V, class F>
void readListOnto(const V &value, std::string_view key, std::vector<T> &out, F &&append) {
    const auto &list = jsonread::array(value, key, kMaxListCount);
    static const std::string unnamed;
    out.clear();
    out.reserve(list.size());
    std::size_t index = 0;
    try {
        for (const auto &e : list) {
            append(out, e, unnamed);
            ++index;
        }
    } catch (const DecodeError &e) {
        throw elementError(e, key, index);
    }
}

// The same into a new list.
template <class T, class V, class F>
std::vector<T> readListInto(const V &value, std::string_view key, F &&append) {
    std::vector<T> out;
    readListOnto(value, key, out, std::forward<F>(append));
    return out;
}

// Reads every element of an array with `read(element, key)`, as readListInto.
template <class T, class V, class F>
std::vector<T> readList(const V &value, std::string_view key, F &&read) {
    return readListInto<T>(value, key,
                           [&](std::vector<T> &out, const auto &e, const std::string &k) {
                               out.push_back(read(e, k));
                           });
}

template <class V> QPointF readPoint(const V &value, std::string_view key) {
    if (!value.is_array())
        jsonread::fail(DecodeError::Reason::wrongType, key, "an array of 2 numbers");
    const auto &list = jsonread::array(value, key, kMaxListCount);
    if (list.size() != 2)
        jsonread::fail(DecodeError::Reason::wrongType, key, "an array of 2 numbers");
    auto it = list.begin();
    const double x = jsonread::boundedNumber(*it, key, kCoordinateLimit);
    ++it;
    return {x, jsonread::boundedNumber(*it, key, kCoordinateLimit)};
}

template <class V> std::vector<QPointF> readPoints(const V &value, std::string_view key) {
    return readList<QPointF>(value, key,
                             [](const auto &e, const std::string &k) { return readPoint(e, k); });
}

// Reads the numbers of an array into `out`, keeping its storage, as readListOnto.
template <class V>
void readNumbersOnto(const V &value, std::string_view key, std::vector<double> &out) {
    readListOnto(value, key, out, [](std::vector<double> &list, const auto &e, const std::string &k) {
        list.push_back(jsonread::number(e, k));
    });
}

template <class V> std::vector<double> readNumbers(const V &value, std::string_view key) {
    std::vector<double> out;
    readNumbersOnto(value, key, out);
    return out;
}

} // namespace pictavo::coding
