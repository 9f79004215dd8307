#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace pictavo::ModelFileCheck {

// Whether the file reads as an ONNX model: a protocol-buffer message whose top-level fields
// (only varint, 64-bit, length-delimited and 32-bit ones) end exactly at the end of the file and
// hold an IR version (field 1) and a graph (field 7). A truncated download, an HTML error page or
// any other file fails; the fields' insides are left to the model reader.
bool looksLikeOnnx(const std::filesystem::path &file);

// The SHA-256 of a file as lower-case hex; none when it cannot be read.
std::optional<std::string> sha256(const std::filesystem::path &file);

} // namespace pictavo::ModelFileCheck
