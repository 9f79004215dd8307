/*
 * Sends files one by one: start() reserves their paths in a set shared by all runs, next() uploads
 * the current file, and a successful answer advances the index and calls next() again. The pending
 * callback's shared pointer keeps the run alive; once it is released, the destructor frees the
 * paths.
 */
#include "editor/sidebars/LibraryUpload.h"

#include "foundation/Localization.h"
#include "platform/DebugLog.h"

#include <QStringList>
#include <algorithm>

namespace pictavo {

std::set<std::filesystem::path> &LibraryUpload::running() {
    static std::set<std::filesystem::path> files;
    return files;
}

std::vector<std::filesystem::path>
LibraryUpload::notRunning(const std::vector<std::filesystem::path> &files) {
    std::vector<std::filesystem::path> out;
    for (const auto &file : files) {
        // The second test drops a path repeated within the list itself.
        if (running().count(file) || std::find(out.begin(), out.end(), file) != out.end())
            DebugLog::log("library: " + file.filename().string() + " is being uploaded already");
        else
            out.push_back(file);
    }
    return out;
}

bool LibraryUpload::start(std::shared_ptr<LibraryUploader> uploader,
                          std::vector<std::filesystem::path> files, Callbacks callbacks) {
    files = notRunning(files);
    if (files.empty())
        return false;
    // Has to precede the construction below, which moves the list away.
    running().insert(files.begin(), files.end());
    // The constructor is private, which rules out make_shared. The shared pointer must exist
    // before next(), which calls shared_from_this().
    std::shared_ptr<LibraryUpload> run(
        new LibraryUpload(std::move(uploader), std::move(files), std::move(callbacks)));
    run->next();
    return true;
}

// The run ends when its last answer has been handled: its files may be sent again.
LibraryUpload::~LibraryUpload() {
    for (const auto &file : files_)
        running().erase(file);
}

void LibraryUpload::next() {
    if (index_ >= files_.size()) {
        QStringList links;
        for (const QString &l : links_)
            links << l;
        if (callbacks_.copyText)
            callbacks_.copyText(links.join(QLatin1Char('\n')));
        const QString message =
            links_.size() < 2
                ? LE(QStringLiteral("クラウドへアップロードしました — リンクをコピー"))
                : LE(QStringLiteral("%d件をアップロード — リンクをコピー"), int(links_.size()));
        if (callbacks_.toast)
            callbacks_.toast(message, 2.0);
        return;
    }
    const Destination to = callbacks_.destination
                               ? callbacks_.destination()
                               : Destination{CloudFilesSpace::personal, std::nullopt};
    const auto file = files_[index_];
    // The run keeps itself alive until the uploader answers.
    auto self = shared_from_this();
    uploader_->upload(file, to.folder, to.space, [self](LibraryUploader::Outcome outcome) {
        if (!outcome.link) {
            if (self->callbacks_.toast)
                self->callbacks_.toast(outcome.error, 2.0);
            // Without another next() nothing holds the run any longer, so the paths of files not
            // yet sent are released too.
            return;
        }
        self->links_.push_back(*outcome.link);
        ++self->index_;
        self->next();
    });
}

} // namespace pictavo
