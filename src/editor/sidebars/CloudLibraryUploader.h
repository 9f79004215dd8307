#pragma once

#include "editor/sidebars/LibraryUpload.h"

namespace pictavo {

// The library's uploads sent to the cloud: one file from disk with its share link (a movie with
// its thumbnail), or the error text users see.
class CloudLibraryUploader : public LibraryUploader {
public:
    void upload(const std::filesystem::path &file, const std::optional<std::string> &folder,
                CloudFilesSpace space, std::function<void(Outcome)> done) override;
};

} // namespace pictavo
