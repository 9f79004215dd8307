#pragma once

#include "cloud/CloudFile.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace pictavo {

// The user's personal cloud file space, as the file commands use it. The calls block their
// (worker) thread and never need the main thread. Each ends by `deadline`: a transfer still
// going then is cancelled and the call throws `CloudFileError(timeoutText)`. Any other failure
// is thrown as `CloudFileError` too, its text fit to show the user.
class CloudFileService {
public:
    using Deadline = std::chrono::steady_clock::time_point;

    struct ListResult {
        std::vector<CloudFile> files;
        std::vector<std::string> folders;
        std::int64_t used = 0;
        std::int64_t limit = 0;
    };

    virtual ~CloudFileService() = default;
    virtual ListResult list(Deadline deadline) = 0;
    virtual void createFolder(const std::string &path, Deadline deadline) = 0;
    // Deletes the folder with everything in it, for good.
    virtual void removeFolder(const std::string &path, Deadline deadline) = 0;
    virtual void move(const std::string &id, const std::optional<std::string> &toFolder,
                      Deadline deadline) = 0;
};

class CloudFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    static constexpr const char *notSignedInText = "クラウドにサインインしていません";
    static constexpr const char *timeoutText = "timeout";
};

} // namespace pictavo
