#pragma once

#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pictavo::ExceptionLog {

// "Pictavo-exception.log" in the user's log folder ($XDG_STATE_HOME/Pictavo/Logs). It only grows.
std::filesystem::path file();

// "[Pictavo] Uncaught exception: <type> — <text>\n<frame>\n…": the record of one exception.
std::string text(std::string_view type, std::string_view what,
                 const std::vector<std::string> &frames);

// Appends the record of `exception` (with the current call stack) to file() and to stderr.
void record(std::exception_ptr exception);

// Makes an exception nobody caught leave its record before the process ends as it would have.
void installTerminateHandler();

} // namespace pictavo::ExceptionLog
