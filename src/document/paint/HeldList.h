#pragma once

// Internal to the paint stores: whether a key of the user defaults holds a list at all. The
// stores treat "a list, even an empty one" differently from "nothing, or something unreadable".

#include <string_view>

namespace pictavo {

class Defaults;

// True when the key holds JSON data of an array, or an array value.
bool holdsList(const Defaults &defaults, std::string_view key);

} // namespace pictavo
