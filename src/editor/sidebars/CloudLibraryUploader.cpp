/*
 * Hands an upload to CloudFiles and turns its result into an Outcome that holds either a link or
 * an error text.
 */
#include "editor/sidebars/CloudLibraryUploader.h"

#include "cloud/CloudFiles.h"
#include "platform/DebugLog.h"

namespace pictavo {

void CloudLibraryUploader::upload(const std::filesystem::path &file,
                                  const std::optional<std::string> &folder, CloudFilesSpace space,
                                  std::function<void(Outcome)> done) {
    // The callback owns done and captures nothing of the uploader, so it does not need this object
    // when the result arrives.
    CloudFiles::uploadFile(
        file, folder, space, [done = std::move(done)](CloudFiles::Result<CloudFile> result) {
            Outcome outcome;
            // The technical text goes to the log, the localized one to the caller.
            if (const auto *error = std::get_if<CloudFiles::UploadError>(&result)) {
                DebugLog::log(std::string("library: upload failed: ") + error->what());
                outcome.error = error->localizedDescription();
            } else {
                outcome.link = QString::fromStdString(std::get<CloudFile>(result).url);
            }
            done(std::move(outcome));
        });
}

} // namespace pictavo
