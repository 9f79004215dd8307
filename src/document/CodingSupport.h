#pragma once

// JSON forms shared by the records of the document model: points, lists of points and numbers,
// and the exact comparisons the records' equality needs. Internal to src/document.

#include "foundation/JsonRead.h"
#include <QPointF>
#include <QString>
#include <cstddef>

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace pictavo::coding {

// Coordinates and lengths beyond this magnitude are refused on reading: no canvas is that large,
// and such values would only overflow the geometry and the rasterisers later.
inline constexpr double kCoordinateLimit = 1e7;
// Longest list a record accepts (points of a path, runs, keyframes...).
inline constexpr std::size_t kMaxListCount = 1'000'000;

using OJson = nlohmann::ordered_json;

OJson point(QPointF p, std::string_view key);
QPointF readPoint(const nlohmann::json &value, std::string_view key);
OJson points(const std::vector<QPointF> &list, std::string_view key);
std::vector<QPointF> readPoints(const nlohmann::json &value, std::string_view key);

OJson numbers(const std::vector<double> &list, std::string_view key);
std::vector<double> readNumbers(const nlohmann::json &value, std::string_view key);

// Exact comparisons: QPointF's own operator== is fuzzy, and texts compare by canonical
// equivalence (a precomposed "é" equals "e" + combining acute).
inline bool same(QPointF a, QPointF b) {
    return a.x() == b.x() && a.y() == b.y();
}
bool same(const std::vector<QPointF> &a, const std::vector<QPointF> &b);
bool same(const QString &a, const QString &b);
// UTF-8 texts element by element, by canonical equivalence as above.
bool same(const std::vector<std::string> &a, const std::vector<std::string> &b);

// Reads every element of an array with `read(element, elementKey)`.
template <class T, class F>
std::vector<T> readList(const nlohmann::json &value, std::string_view key, F &&read) {
    if (!value.is_array())
        jsonread::fail(DecodeError::Reason::wrongType, key, "an array");
    if (value.size() > kMaxListCount)
        jsonread::fail(DecodeError::Reason::invalidValue, key,
                       "at most " + std::to_string(kMaxListCount) + " elements");
    std::vector<T> out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i)
        out.push_back(read(value[i], jsonread::elementKey(key, i)));
    return out;
}

} // namespace pictavo::coding
