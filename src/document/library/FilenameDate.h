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

// The text with every character that no file name can hold ("/" and NUL) replaced by "-".
// Applied to each formatted date before it becomes part of a name, so a pattern such as
// "yyyy/MM/dd" keeps its fields and order ("2025-03-14").
std::string fileNameSafe(std::string_view text);

// An ECMAScript regular expression (without anchors) matching every text that `pattern` can
// produce, made file-name safe: numeric fields match digits, text fields any run of characters,
// literals themselves (as fileNameSafe leaves them).
std::string matchExpression(std::string_view pattern);

} // namespace pictavo::FilenameDate
