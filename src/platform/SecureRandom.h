#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace pictavo::SecureRandom {

// `count` bytes from the kernel's random generator (getrandom(2)), for secrets such as the
// sign-in's code verifier. None when the kernel gives none: a caller never gets weak bytes.
std::optional<std::string> bytes(std::size_t count);

} // namespace pictavo::SecureRandom
