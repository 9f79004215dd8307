#pragma once

#include <QDateTime>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace pictavo {

// One file of the user's cloud library, as the service lists it.
struct CloudFile {
    std::string id;
    // The share link; the content lies at the link plus "/raw", the thumbnail at "/thumb".
    std::string url;
    std::string name;
    std::int64_t size = 0;
    std::string contentType;
    // The folder path inside the space; none: the top level.
    std::optional<std::string> folder;
    QDateTime createdAt = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    std::string visibility = "public";
    // Who uploaded it, in the team space.
    std::optional<std::string> uploader;
    // Whether the signed-in user uploaded it.
    bool mine = true;

    bool operator==(const CloudFile &) const = default;

    // One object of a listing's "files". "id", "url" and "name" must be texts, else the object is
    // refused; any other key that is missing or of the wrong type takes its default. "createdAt"
    // counts only as whole milliseconds since 1970 (a fraction or a text counts as missing).
    static std::optional<CloudFile> fromJson(const nlohmann::json &object);
};

} // namespace pictavo
