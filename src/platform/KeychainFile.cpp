// The keychain's private file.
#include "platform/KeychainFile.h"

#include "platform/BoundedJson.h"
#include "platform/DebugLog.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

namespace pictavo {

namespace {

// The file holds a few short items; anything larger is not ours.
constexpr off_t keychainFileMaxBytes = 1 << 20;

// The file store: one JSON object of names to values. `unreadable` tells of a regular file there
// that gave no object (too long, too deep, no JSON), which a write keeps aside.
std::map<std::string, std::string> readItems(const std::filesystem::path &path,
                                             bool *unreadable = nullptr) {
    std::map<std::string, std::string> items;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ELOOP)
            DebugLog::log("keychain: " + path.string() + " is a symbolic link; not followed");
        else if (errno != ENOENT)
            DebugLog::log("keychain: cannot read " + path.string() + ": " + std::strerror(errno));
        return items;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > keychainFileMaxBytes) {
        DebugLog::log("keychain: " + path.string() + " is no small regular file; ignored");
        if (unreadable && S_ISREG(st.st_mode))
            *unreadable = true;
        ::close(fd);
        return items;
    }
    if ((st.st_mode & 077) != 0 && ::fchmod(fd, 0600) == 0)
        DebugLog::log("keychain: " + path.string() + " was readable by others; made private");
    std::string text(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    text.resize(got);
    const BoundedJson::Parsed parsed = BoundedJson::parse(text);
    const nlohmann::json &j = parsed.value;
    if (!j.is_object()) {
        if (unreadable && !text.empty())
            *unreadable = true;
        if (!text.empty())
            DebugLog::log("keychain: " + path.string() + " is not a JSON object (" +
                          (parsed.refusal().empty() ? "another value" : parsed.refusal()) +
                          "); ignored");
        return items;
    }
    for (const auto &[name, value] : j.items())
        if (value.is_string())
            items.emplace(name, value.get<std::string>());
    return items;
}

bool writeItems(const std::filesystem::path &path,
                const std::map<std::string, std::string> &items) {
    const std::filesystem::path folder = path.parent_path();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    nlohmann::json j = nlohmann::json::object();
    for (const auto &[name, value] : items)
        j[name] = value;
    const std::string text = j.dump(2) + "\n";
    // mkstemp makes the file 0600 and never follows a link; the rename replaces whatever is at
    // the path (a link included) in one step.
    std::string tmpl = (folder / ".keychain.json.tmp-XXXXXX").string();
    const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0) {
        DebugLog::log("keychain: cannot write in " + folder.string() + ": " + std::strerror(errno));
        return false;
    }
    ::fchmod(fd, 0600);
    bool ok = true;
    std::size_t put = 0;
    while (ok && put < text.size()) {
        const ssize_t n = ::write(fd, text.data() + put, text.size() - put);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            put += static_cast<std::size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(tmpl.c_str(), path.c_str()) != 0) {
        DebugLog::log("keychain: cannot write " + path.string() + ": " + std::strerror(errno));
        ::unlink(tmpl.c_str());
        return false;
    }
    return true;
}

} // namespace

std::optional<std::string> KeychainFile::get(const std::filesystem::path &path,
                                             std::string_view name) {
    const auto items = readItems(path);
    if (auto it = items.find(std::string(name)); it != items.end())
        return it->second;
    return std::nullopt;
}

bool KeychainFile::put(const std::filesystem::path &path, std::string_view name,
                       const std::optional<std::string> &value) {
    bool unreadable = false;
    auto items = readItems(path, &unreadable);
    if (!value) {
        // Nothing to take out of a file that holds nothing readable: it stays as it is.
        return items.erase(std::string(name)) == 0 || writeItems(path, items);
    }
    if (unreadable) {
        // The user's file may still hold their items in a form this reader refuses: kept.
        std::error_code ec;
        std::filesystem::rename(path, path.string() + ".unreadable", ec);
        DebugLog::log("keychain: kept the unreadable " + path.string() + " as " + path.string() +
                      ".unreadable" + (ec ? " (failed: " + ec.message() + ")" : std::string()));
        if (ec)
            return false;
    }
    items[std::string(name)] = *value;
    return writeItems(path, items);
}

} // namespace pictavo
