#pragma once

#include "document/library/CloudFilesSpace.h"

#include <QString>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pictavo {

// Sends one library file to a cloud space. `done` runs on the main thread with the file's share
// link, or with the error text users see.
class LibraryUploader {
public:
    struct Outcome {
        std::optional<QString> link;
        QString error;
    };
    virtual ~LibraryUploader() = default;
    virtual void upload(const std::filesystem::path &file, const std::optional<std::string> &folder,
                        CloudFilesSpace space, std::function<void(Outcome)> done) = 0;
};

// Uploads files one after another. Each file's destination is asked for when its turn comes;
// the first error ends the run (files sent before it stay sent, no link is copied). After the
// last file the links, one a line, go to the clipboard. A file whose upload runs already (in
// this run or another) is not sent a second time meanwhile. Main thread.
class LibraryUpload : public std::enable_shared_from_this<LibraryUpload> {
public:
    struct Destination {
        CloudFilesSpace space;
        std::optional<std::string> folder;
    };
    struct Callbacks {
        std::function<Destination()> destination;
        std::function<void(const QString &, double)> toast;
        std::function<void(const QString &)> copyText;
    };

    // `files` less those whose upload runs now, in their order.
    static std::vector<std::filesystem::path>
    notRunning(const std::vector<std::filesystem::path> &files);
    // Starts a run of the files that are not running yet; false (nothing started) when none
    // is left.
    static bool start(std::shared_ptr<LibraryUploader> uploader,
                      std::vector<std::filesystem::path> files, Callbacks callbacks);
    ~LibraryUpload();

private:
    static std::set<std::filesystem::path> &running();
    LibraryUpload(std::shared_ptr<LibraryUploader> uploader,
                  std::vector<std::filesystem::path> files, Callbacks callbacks)
        : uploader_(std::move(uploader)), files_(std::move(files)),
          callbacks_(std::move(callbacks)) {}
    void next();

    std::shared_ptr<LibraryUploader> uploader_;
    std::vector<std::filesystem::path> files_;
    Callbacks callbacks_;
    std::size_t index_ = 0;
    std::vector<QString> links_;
};

} // namespace pictavo
