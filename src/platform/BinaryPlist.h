#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace pictavo::BinaryPlist {

// A property list read or written in the binary form ("bplist00"), modelled as JSON: dictionaries
// are objects (keys in the order given), arrays arrays, booleans booleans, integers integers,
// reals floating-point numbers, strings UTF-8 strings, data blobs binary values and null the
// null marker. Dates read as reals (seconds since 2001-01-01); UIDs read as integers.

// Why a byte string is no readable binary property list.
class ReadError : public std::runtime_error {
public:
    explicit ReadError(const std::string &message) : std::runtime_error(message) {}
};

// Writes `root` as a binary property list. Equal scalars (strings, numbers, booleans) are stored
// once and shared, as the standard writer does.
std::vector<std::uint8_t> write(const nlohmann::ordered_json &root);

// Reads a binary property list. Throws ReadError for anything malformed: a bad header or
// trailer, offsets or references out of range, a reference cycle, nesting deeper than 512,
// more values than 64 per byte plus a million (shared objects count once per reference; at most
// 50 million), a non-string dictionary key, an invalid string.
nlohmann::ordered_json read(std::span<const std::uint8_t> bytes);

// Whether the bytes start with the binary property list header.
bool looksBinary(std::span<const std::uint8_t> bytes);

} // namespace pictavo::BinaryPlist
