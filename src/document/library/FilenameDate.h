#pragma once

#include <optional>
#include <string>
#include <string_view>

// Dates in file names. Patterns use the ICU (Unicode TR 35) date pattern syntax, not Qt's,
// and always format in the fixed locale "en_US_POSIX" so names do not change with the user's
// language.
namespace pictavo::FilenameDate {

// `millis` since the Unix epoch formatted with `pattern`, UTF-8. `timeZone` is an ICU zone id
// ("UTC", "Asia/Tokyo"); empty means the current zone. nullopt when ICU refuses the pattern.
std::optional<std::string> format(std::string_view pattern, double millis,
                                  std::string_view timeZone = {});

// An ECMAScript regular expression (without anchors) matching every text that `pattern` can
// produce: numeric fields match digits, text fields any run of characters, literals themselves.
std::string matchExpression(std::string_view pattern);

} // namespace pictavo::FilenameDate
