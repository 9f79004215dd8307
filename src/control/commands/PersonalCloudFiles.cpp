#include "control/commands/PersonalCloudFiles.h"

#include "cloud/CloudFiles.h"

namespace pictavo {

namespace {

// Waits for one call on this (worker) thread; its error becomes the commands' own.
template <class T> T run(CloudFiles::Call<T> call) {
    try {
        return CloudFiles::wait(std::move(call));
    } catch (const CloudFiles::UploadError &error) {
        throw CloudFileError(error.localizedDescription().toStdString());
    }
}

} // namespace

CloudFileService::ListResult PersonalCloudFiles::list() {
    CloudFiles::Listing listing = run(CloudFiles::list(CloudFiles::Space::personal));
    return {std::move(listing.files), std::move(listing.folders), listing.used, listing.limit};
}

void PersonalCloudFiles::createFolder(const std::string &path) {
    run(CloudFiles::createFolder(path, CloudFiles::Space::personal));
}

void PersonalCloudFiles::removeFolder(const std::string &path) {
    run(CloudFiles::removeFolder(path, CloudFiles::Space::personal));
}

void PersonalCloudFiles::move(const std::string &id, const std::optional<std::string> &toFolder) {
    run(CloudFiles::move(id, toFolder));
}

} // namespace pictavo
