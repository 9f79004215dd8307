#include "CloudRepliesCheck.h"

#include "cloud/AccountInfo.h"
#include "cloud/CloudClient.h"
#include "cloud/CloudFiles.h"

#include <array>
#include <nlohmann/json.hpp>
#include <set>

namespace pictavo::fuzz {

namespace {

// The statuses an answer may carry: none (no answer), the successes, a redirect, the refusals
// the readers tell apart, and server failures.
constexpr std::array<long, 12> statuses{0, 200, 201, 204, 301, 400, 401, 403, 404, 413, 500, 507};

bool success(long status) {
    return status >= 200 && status <= 299;
}

} // namespace

std::string checkCloudReply(std::string_view input) {
    if (input.empty())
        return {};
    HttpResponse response;
    response.status = statuses[static_cast<unsigned char>(input[0]) % statuses.size()];
    response.body = std::string(input.substr(1));
    if (response.status == 0)
        response.error = "reset";

    const CloudReply reply = CloudClient::readResponse(response);
    if (!reply.object.is_object())
        return "the reply's object is not an object";
    if (reply.ok() != success(response.status))
        return "the outcome does not follow the status";
    if ((response.status == 401) != (reply.outcome == CloudReply::Outcome::unauthorized))
        return "401 is not told as a refused token";
    if (!reply.ok() && reply.describe().isEmpty())
        return "a failed reply says nothing";
    // The account's facts read from the reply's object, as the account reads them.
    (void)AccountInfo::text(reply.object, "email", QString());
    (void)AccountInfo::integer(reply.object, "used", 0);
    if (const auto team = AccountInfo::team(reply.object); team && team->memberCount < 0)
        return "a team of fewer than no members";
    (void)AccountInfo::aiUsage(reply.object);

    const auto listing = CloudFiles::list(CloudFiles::Space::personal).read(response);
    if (const auto *files = std::get_if<CloudFiles::Listing>(&listing)) {
        if (!success(response.status))
            return "a listing read from a failed answer";
        const auto body = nlohmann::json::parse(response.body, nullptr, false);
        if (!body.is_object() || !body.contains("files") || !body["files"].is_array())
            return "a listing read from a body without a list of files";
        if (files->files.size() > body["files"].size())
            return "more files listed than the body held";
        std::set<std::string> ids;
        for (const auto &entry : body["files"])
            if (entry.is_object() && entry.contains("id") && entry["id"].is_string())
                ids.insert(entry["id"].get<std::string>());
        for (const CloudFile &file : files->files)
            if (!ids.count(file.id))
                return "a listed file whose id the body did not hold";
    } else if (std::get<CloudFiles::UploadError>(listing).localizedDescription().isEmpty()) {
        return "a refused listing says nothing";
    }

    const auto upload = CloudFiles::upload("bytes", "shot.png", "image/png", "token", std::nullopt,
                                           CloudFiles::Space::personal)
                            .read(response);
    if (const auto *file = std::get_if<CloudFile>(&upload)) {
        if (!success(response.status))
            return "an upload read from a failed answer";
        if (file->url.empty())
            return "an uploaded file without a link";
    } else if (std::get<CloudFiles::UploadError>(upload).localizedDescription().isEmpty()) {
        return "a refused upload says nothing";
    }
    return {};
}

} // namespace pictavo::fuzz
