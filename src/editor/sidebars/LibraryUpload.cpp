#include "editor/sidebars/LibraryUpload.h"

#include "foundation/Localization.h"

#include <QStringList>

namespace pictavo {

void LibraryUpload::start(std::shared_ptr<LibraryUploader> uploader,
                          std::vector<std::filesystem::path> files, Callbacks callbacks) {
    std::shared_ptr<LibraryUpload> run(
        new LibraryUpload(std::move(uploader), std::move(files), std::move(callbacks)));
    run->next();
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
            return;
        }
        self->links_.push_back(*outcome.link);
        ++self->index_;
        self->next();
    });
}

} // namespace pictavo
