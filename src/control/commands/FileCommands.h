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
// subfolders) or, with "scope" "cloud", in the user's personal cloud space. Runs on the
// dispatcher's thread; a cloud command blocks it at most `cloudLimit`.
class FileCommands {
public:
    using CloudSource = std::function<std::shared_ptr<CloudFileService>()>;
    static constexpr std::chrono::milliseconds defaultCloudLimit{30000};

    explicit FileCommands(CloudSource cloud,
                          std::chrono::milliseconds cloudLimit = defaultCloudLimit);

    // The whole reply for one request (its parsed object) and canonical command name.
    nlohmann::json handle(const nlohmann::json &request, const std::string &cmd) const;

    // A folder path relative to the library root, cleaned: white space around it and slashes
    // at its ends are dropped. Nothing (unusable) for an empty path, or one with a "." or ".."
    // piece.
    static std::optional<std::string> sanitizeRel(const std::optional<std::string> &path);

private:
    nlohmann::json local(const nlohmann::json &request, const std::string &cmd,
                         const std::optional<std::string> &path) const;
    nlohmann::json cloud(const nlohmann::json &request, const std::string &cmd,
                         const std::optional<std::string> &path) const;

    CloudSource cloud_;
    std::chrono::milliseconds cloudLimit_;
};

} // namespace pictavo
