#include "control/server/ControlAuth.h"

#include "control/args/FailureReply.h"
#include "platform/DebugLog.h"
#include "platform/Defaults.h"
#include "platform/Folders.h"

#include <QString>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pictavo {

namespace {

// Reads the file without following a link at its own name; nullopt when it cannot be read.
std::optional<std::string> readNoFollow(const std::filesystem::path &file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string content;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        content.append(buf, static_cast<std::size_t>(n));
        if (content.size() > 65536)
            break; // a token is short; do not read a huge file into memory
    }
    ::close(fd);
    return content;
}

bool randomBytes(unsigned char *out, std::size_t n) {
    std::size_t got = 0;
    while (got < n) {
        const ssize_t r = ::getrandom(out + got, n - got, 0);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        got += static_cast<std::size_t>(r);
    }
    return true;
}

// Writes through a new file made with O_EXCL|O_NOFOLLOW and mode 0600, then renames it over
// the token file: no reader ever sees a partial token or a file readable by others.
bool writeToken(const std::filesystem::path &file, const std::string &token, std::string &why) {
    const std::filesystem::path temp = file.string() + ".new";
    ::unlink(temp.c_str()); // a leftover of an interrupted write, never followed
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    const bool written =
        ::write(fd, token.data(), token.size()) == static_cast<ssize_t>(token.size()) &&
        ::fsync(fd) == 0;
    if (!written)
        why = std::strerror(errno);
    ::close(fd);
    if (!written || ::rename(temp.c_str(), file.c_str()) != 0) {
        if (written)
            why = std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

} // namespace

ControlAuth::ControlAuth(std::filesystem::path tokenFile,
                         std::function<std::optional<bool>()> userDefault)
    : tokenFile_(std::move(tokenFile)), userDefault_(std::move(userDefault)) {}

std::filesystem::path ControlAuth::defaultTokenFile() {
    return Folders::controlTokenFile();
}

ControlAuth &ControlAuth::shared() {
    static ControlAuth auth(defaultTokenFile(),
                            [] { return Defaults::standard().boolValue(defaultsKey); });
    return auth;
}

bool ControlAuth::required() const {
    if (const char *env = std::getenv(envVariable))
        return QString::fromUtf8(env).toLower() == QLatin1String("required");
    const bool byDefault = SettingsKeys::controlAuthRequired.defaultValue;
    return userDefault_ ? userDefault_().value_or(byDefault) : byDefault;
}

std::string ControlAuth::readToken(const std::filesystem::path &tokenFile) {
    const auto content = readNoFollow(tokenFile);
    return content ? trimmedUtf8(*content) : std::string();
}

std::string ControlAuth::loadOrCreate() const {
    {
        const std::string token = readToken(tokenFile_);
        if (!token.empty()) {
            ::chmod(tokenFile_.c_str(), 0600);
            return token;
        }
    }
    unsigned char bytes[32];
    if (!randomBytes(bytes, sizeof bytes)) {
        DebugLog::log("ControlAuth: getrandom failed — auth token unavailable (required mode "
                      "will deny all)");
        return {};
    }
    static const char hex[] = "0123456789abcdef";
    std::string token;
    for (const unsigned char b : bytes) {
        token.push_back(hex[b >> 4]);
        token.push_back(hex[b & 0x0F]);
    }
    const std::filesystem::path folder = tokenFile_.parent_path();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    ::chmod(folder.c_str(), 0700);
    std::string why;
    if (!writeToken(tokenFile_, token, why))
        DebugLog::log("ControlAuth: cannot write the token file " + tokenFile_.string() + ": " +
                      why + " — clients cannot read the token");
    return token;
}

const std::string &ControlAuth::token() {
    std::call_once(once_, [this] { token_ = loadOrCreate(); });
    return token_;
}

std::optional<nlohmann::json> ControlAuth::deny(const nlohmann::json *request) {
    std::string given;
    if (request && request->is_object()) {
        const auto it = request->find("token");
        if (it != request->end() && it->is_string())
            given = it->get<std::string>();
    }
    if (accepts(given))
        return std::nullopt;
    return nlohmann::json{{"ok", false}, {"error", refusalText}};
}

bool ControlAuth::accepts(const std::string &given) {
    if (!required())
        return true;
    const std::string &expected = token();
    // Compare without an early exit, so the time taken says nothing about the token.
    bool same = !expected.empty() && given.size() == expected.size();
    unsigned char diff = 0;
    for (std::size_t i = 0; same && i < expected.size(); ++i)
        diff |= static_cast<unsigned char>(given[i] ^ expected[i]);
    return same && diff == 0;
}

} // namespace pictavo
