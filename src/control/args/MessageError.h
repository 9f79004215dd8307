#pragma once

#include <string>

namespace pictavo {

// A command's own failure text, thrown or returned by argument parsers; the dispatcher answers
// it as {"ok": false, "error": message}.
struct MessageError {
    std::string message;
    MessageError(std::string text) : message(std::move(text)) {} // NOLINT: made from texts
    MessageError(const char *text) : message(text) {}            // NOLINT
};

} // namespace pictavo
