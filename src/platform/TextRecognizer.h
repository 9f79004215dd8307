#pragma once

#include <optional>
#include <string>
#include <vector>

namespace pictavo {

// The system text recogniser (Tesseract).
namespace TextRecognizer {

// Language tags ("en-US", "ja-JP", "zh-Hans", ...) of the installed recognition languages, in
// the recogniser's order; absent when the recogniser cannot be started. Asked once per process.
std::optional<std::vector<std::string>> supportedLanguages();

// The Tesseract language code of a tag ("ja-JP" -> "jpn"), and back; absent for unknown ones.
std::optional<std::string> tesseractCode(const std::string &tag);
std::optional<std::string> tagForTesseractCode(const std::string &code);

} // namespace TextRecognizer

} // namespace pictavo
