#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace pictavo {

// The application's diagnostic log: one-line English diagnostics from every subsystem, appended
// to "tester.log" in the application's folder under Application Support. The file rotates to
// "tester.log.1" once it grows past 512 KiB. Safe from any thread; never fails visibly.
class DebugLog {
public:
    static constexpr std::uintmax_t rotateAboveBytes = 524288;
    static constexpr std::size_t tailCharacters = 262144;

    // Appends "2025-01-31T09:05:07Z message\n". The message is written verbatim.
    static void log(std::string_view message);

    // The last 262,144 characters (code points) of "tester.log.1" followed by "tester.log".
    static std::string tail();

    // Appends "2025-01-31T09:05:07Z message\n" to `file` as one write, creating it (mode 0600)
    // when missing and refusing to follow a link planted in its place. Never fails visibly. The
    // caller serialises writers of one file.
    static void appendEntry(const std::filesystem::path &file, std::string_view message);

    // The folder holding the log files (created when missing).
    static std::filesystem::path dir();
};

} // namespace pictavo
