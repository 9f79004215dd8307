#pragma once

#include <string>
#include <vector>

namespace pictavo {

// Sorts UTF-8 names the way file managers show them: by the user's locale, ignoring case at
// first, with runs of digits compared by value ("f9" before "f10"). Stable for equal names.
void sortLikeFileManager(std::vector<std::string> &names);

} // namespace pictavo
