#include "control/commands/PersonalCloudFiles.h"

#include "cloud/CloudFiles.h"

namespace pictavo {

namespace {

// Waits for one call on this (worker) thread, at most until `deadline`; its error becomes the
// commands' own.
template <class T> T run(CloudFiles::Call<T> call, CloudFileService::Deadline deadline) {
    try {
        return CloudFiles::waitUntil(std::move(call), deadline);
    } catch (const CloudFiles::UploadError &error) {
        throw CloudFileError(error.localizedDescription().toStdString());
    }
}

} // namespace

CloudFileService::ListResult PersonalCloudFiles::list(Deadline deadline) {
    CloudFiles::Listing listing = run(CloudFiles::list(CloudFiles::Space::personal), deadline);
    return {std::move(listing.files), std::move(listing.folders), listing.used, listing.limit};
}

void PersonalCloudFiles::createFolder(const std::string &path, Deadline deadline) {
    run(CloudFiles::createFolder(path, CloudFiles::Space::personal), deadline);
}

void PersonalCloudFiles::removeFolder(const std::string &path, Deadline deadline) {
    run(CloudFiles::removeFolder(path, CloudFiles::Space::personal), deadline);
}

void PersonalCloudFiles::move(const std::string &id, const std::optional<std::string> &toFolder,
                              Deadline deadline) {
    run(CloudFiles::move(id, toFolder), deadline);
}

} // namespace pictavo
