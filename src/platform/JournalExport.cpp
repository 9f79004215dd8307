#include "platform/JournalExport.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string_view>
#include <systemd/sd-journal.h>
#include <unistd.h>

namespace pictavo::JournalExport {

namespace {

std::string journalField(sd_journal *j, const char *name) {
    const void *data = nullptr;
    size_t length = 0;
    if (sd_journal_get_data(j, name, &data, &length) < 0)
        return {};
    std::string_view field(static_cast<const char *>(data), length);
    const auto eq = field.find('=');
    return eq == std::string_view::npos ? std::string() : std::string(field.substr(eq + 1));
}

std::string journalFailure(int r) {
    return "(oslog export failed: " + std::string(std::strerror(-r)) + ")";
}

} // namespace

std::string ownProcessSince(double sinceSeconds, int maxLines, pid_t pid) {
    // Without a running journald the library opens an empty journal: say why nothing follows.
    if (::access("/run/systemd/journal", F_OK) != 0)
        return "(oslog export failed: no systemd journal is running)";
    sd_journal *j = nullptr;
    int r = sd_journal_open(&j, SD_JOURNAL_LOCAL_ONLY | SD_JOURNAL_CURRENT_USER);
    if (r < 0)
        return journalFailure(r);
    const std::string match = "_PID=" + std::to_string(pid);
    r = sd_journal_add_match(j, match.data(), match.size());
    if (r >= 0) {
        const double since = sinceSeconds > 0 ? sinceSeconds : 0;
        r = sd_journal_seek_realtime_usec(j, uint64_t(since * 1e6));
    }
    if (r < 0) {
        sd_journal_close(j);
        return journalFailure(r);
    }
    std::string out;
    int lines = 0;
    while (lines < maxLines) {
        r = sd_journal_next(j);
        if (r < 0) {
            sd_journal_close(j);
            return journalFailure(r);
        }
        if (r == 0)
            break;
        uint64_t usec = 0;
        sd_journal_get_realtime_usec(j, &usec);
        const std::time_t secs = std::time_t(usec / 1000000);
        std::tm tm{};
        gmtime_r(&secs, &tm);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
        if (lines)
            out += '\n';
        out += stamp;
        out += " [";
        out += journalField(j, "SYSLOG_IDENTIFIER");
        out += "] ";
        out += journalField(j, "MESSAGE");
        ++lines;
    }
    sd_journal_close(j);
    return out;
}

} // namespace pictavo::JournalExport
