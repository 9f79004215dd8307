#pragma once

#include <stdexcept>
#include <string>

namespace pictavo::term {

// Thrown when a stored terminal record (a colour, a line mode, a checkpoint part) cannot be read
// back. The message names what was wrong; it is English diagnostic text, never shown as is.
class DecodeError : public std::runtime_error {
public:
    explicit DecodeError(const std::string &message) : std::runtime_error(message) {}
};

} // namespace pictavo::term
