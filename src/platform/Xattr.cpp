/*
 * Stores, reads, removes and probes a file's extended attributes through the Linux xattr calls,
 * passing each name through platformName first.
 */
#include "platform/Xattr.h"

#include <cerrno>
#include <sys/xattr.h>
#include <vector>

namespace pictavo::Xattr {

namespace {
// Attribute values are small flags and tags; anything larger is not ours.
constexpr std::size_t kMaxValue = 64 * 1024;
} // namespace

// A name already in the namespace is kept, so "user.a" stays and "a" becomes "user.a"; applying
// this twice changes nothing more.
std::string platformName(std::string_view name) {
    if (name.rfind("user.", 0) == 0)
        return std::string(name);
    return "user." + std::string(name);
}

bool set(const std::filesystem::path &file, std::string_view name, std::string_view value) {
    return ::setxattr(file.c_str(), platformName(name).c_str(), value.data(), value.size(), 0) == 0;
}

bool remove(const std::filesystem::path &file, std::string_view name) {
    return ::removexattr(file.c_str(), platformName(name).c_str()) == 0;
}

bool exists(const std::filesystem::path &file, std::string_view name) {
    return ::getxattr(file.c_str(), platformName(name).c_str(), nullptr, 0) >= 0;
}

std::optional<std::string> get(const std::filesystem::path &file, std::string_view name) {
    const std::string n = platformName(name);
    // The first call asks for the length alone. If the value grows before the second call, the
    // buffer is too small and the result is nullopt.
    const ssize_t size = ::getxattr(file.c_str(), n.c_str(), nullptr, 0);
    if (size < 0 || static_cast<std::size_t>(size) > kMaxValue)
        return std::nullopt;
    std::string value(static_cast<std::size_t>(size), '\0');
    const ssize_t got = ::getxattr(file.c_str(), n.c_str(), value.data(), value.size());
    if (got < 0)
        return std::nullopt;
    // A value that shrank between the calls is cut to what was read.
    value.resize(static_cast<std::size_t>(got));
    return value;
}

} // namespace pictavo::Xattr
