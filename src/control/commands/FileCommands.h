#pragma once

#include "control/commands/CloudFileService.h"

#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace pictavo {

// The seven library folder commands ("dirList", "dirCreate", "dirRename", "dirDelete",
// "dirSelect", "fileList", "fileMove"), in the local scope (the export folder and its
// subfolders) or, with "scope" "cloud", in the user's personal cloud space. The local scope
// answers at once on the dispatcher's thread. The cloud scope answers later: its arguments are
// checked at once, its calls to the service run on a worker thread of their own, and each
// command gets its reply within `cloudLimit` (the calls still going then are cancelled).
class FileCommands {
public:
    using CloudSource = std::function<std::shared_ptr<CloudFileService>()>;
    using Completion = std::function<void(nlohmann::json)>;
    static constexpr std::chrono::milliseconds defaultCloudLimit{30000};
    static constexpr const char *cloudAnswersAsynchronouslyText =
        "cloud folder and file commands answer asynchronously: send them over the control "
        "connection";

    explicit FileCommands(CloudSource cloud,
                          std::chrono::milliseconds cloudLimit = defaultCloudLimit);
    ~FileCommands();

    // The whole reply for one request (its parsed object) and canonical command name, in the
    // local scope; a cloud-scope request gets `cloudAnswersAsynchronouslyText`.
    nlohmann::json handle(const nlohmann::json &request, const std::string &cmd) const;

    // Whether the request names the cloud scope ("scope" exactly "cloud").
    static bool isCloudScope(const nlohmann::json &request);

    // A cloud-scope command, on the main thread: checks the arguments and returns at once;
    // `completion` runs once, on the main thread, with the reply ("timeout" when the service
    // has not answered within the limit). A listing asked for while another is in flight waits
    // for that one instead of sending its own.
    void startCloud(const nlohmann::json &request, const std::string &cmd,
                    Completion completion) const;

    // A folder path relative to the library root, cleaned: white space around it and slashes
    // at its ends are dropped. Nothing (unusable) for an empty path, or one with a "." or ".."
    // piece.
    static std::optional<std::string> sanitizeRel(const std::optional<std::string> &path);

    struct CloudFlights; // the listing in flight, shared with the worker threads

private:
    nlohmann::json local(const nlohmann::json &request, const std::string &cmd,
                         const std::optional<std::string> &path) const;

    CloudSource cloud_;
    std::chrono::milliseconds cloudLimit_;
    std::shared_ptr<CloudFlights> flights_;
};

} // namespace pictavo
