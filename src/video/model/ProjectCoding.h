#pragma once

// JSON forms shared by the records of the video project: lists of numbers and lists of such
// lists, read strictly (a wrong JSON type fails naming "key[index]") and written with the
// non-finite check. Internal to src/video/model.

#include "foundation/DecodeError.h"
#include "foundation/JsonRead.h"

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace pictavo::projectcoding {

using OJson = nlohmann::ordered_json;

// Longest list a project accepts (ranges, envelope points, clips...): far beyond any edit, and
// it bounds what a hostile file can make the reader allocate.
inline constexpr std::size_t kMaxListCount = 1'000'000;

// Reads each element of the array under `key` with `read(element)`; an element's DecodeError
// is re-thrown as seen from "key[index]".
template <class T, class F>
std::vector<T> readList(const nlohmann::json &value, std::string_view key, F &&read) {
    const auto &list = jsonread::array(value, key, kMaxListCount);
    std::vector<T> out;
    out.reserve(list.size());
    std::size_t index = 0;
    try {
        for (const auto &e : list) {
            out.push_back(read(e));
            ++index;
        }
    } catch (const DecodeError &e) {
        throw e.within(jsonread::elementKey(key, index));
    }
    return out;
}

// An array of numbers; any length.
std::vector<double> readNumbers(const nlohmann::json &value, std::string_view key);
// An array of arrays of numbers, each of any length ([start, end] ranges, [x, y] points).
std::vector<std::vector<double>> readNumberLists(const nlohmann::json &value, std::string_view key);

// Throw EncodeError naming `key` when a number is not finite.
OJson numbers(const std::vector<double> &list, std::string_view key);
OJson numberLists(const std::vector<std::vector<double>> &lists, std::string_view key);
OJson number(double value, std::string_view key);

} // namespace pictavo::projectcoding
