#pragma once

#include "cloud/CloudFile.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace pictavo {

// The user's personal cloud file space, as the file commands use it. The calls block their
// thread and may take long; they never need the main thread. A failure is thrown as
// `CloudFileError`, whose text is fit to show the user.
class CloudFileService {
public:
    struct ListResult {
        std::vector<CloudFile> files;
        std::vector<std::string> folders;
        std::int64_t used = 0;
        std::int64_t limit = 0;
    };

    virtual ~CloudFileService() = default;
    virtual ListResult list() = 0;
    virtual void createFolder(const std::string &path) = 0;
    // Deletes the folder with everything in it, for good.
    virtual void removeFolder(const std::string &path) = 0;
    virtual void move(const std::string &id, const std::optional<std::string> &toFolder) = 0;
};

class CloudFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    static constexpr const char *notSignedInText = "クラウドにサインインしていません";
    static constexpr const char *timeoutText = "timeout";
};

} // namespace pictavo
