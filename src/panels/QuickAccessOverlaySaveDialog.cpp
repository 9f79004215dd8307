/*
 * Builds a save dialog on the heap, returns at once and reports the outcome later through `done`.
 * The handlers for a chosen file and for a rejection share one flag, so the caller hears at most
 * one answer. The dialog deletes itself when it closes.
 */
#include "panels/QuickAccessOverlaySaveDialog.h"

#include "document/library/ImageSaver.h"
#include "foundation/Localization.h"

#include <QDir>
#include <QFileDialog>
#include <memory>

namespace pictavo::QuickAccessOverlaySaveDialog {

void open(const QString &suggestedName, const QString &extension,
          const std::optional<std::filesystem::path> &source,
          std::function<void(std::optional<std::filesystem::path>)> done) {
    // A source that is a bare file name has no parent path and falls back to the save folder, as a
    // missing source does.
    const std::filesystem::path folder =
        source && source->has_parent_path() ? source->parent_path() : ImageSaver::directory();
    auto *dialog = new QFileDialog(nullptr, LE(QStringLiteral("保存")),
                                   QString::fromStdString(folder.string()));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowFlag(Qt::WindowStaysOnTopHint);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setOption(QFileDialog::DontUseNativeDialog, false);
    // A known image type limits the choice to its own extension.
    const QString lower = extension.toLower();
    if (lower == QLatin1String("png") || lower == QLatin1String("jpg") ||
        lower == QLatin1String("jpeg") || lower == QLatin1String("gif") ||
        lower == QLatin1String("webp") || lower == QLatin1String("mov") ||
        lower == QLatin1String("mp4")) {
        // For "PNG" the filter reads "PNG (*.png)", and a name typed without a suffix gets "png".
        dialog->setNameFilter(QStringLiteral("%1 (*.%2)").arg(lower.toUpper(), lower));
        dialog->setDefaultSuffix(lower);
    }
    dialog->selectFile(suggestedName);
    // Both handlers run after this function has returned, so the flag and the callback are held by
    // shared pointers instead of references to locals.
    auto answered = std::make_shared<bool>(false);
    auto shared = std::make_shared<std::function<void(std::optional<std::filesystem::path>)>>(
        std::move(done));
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [answered, shared](const QString &file) {
                         if (*answered)
                             return;
                         *answered = true;
                         (*shared)(std::filesystem::path(QDir::cleanPath(file).toStdString()));
                     });
    QObject::connect(dialog, &QFileDialog::rejected, dialog, [answered, shared] {
        if (*answered)
            return;
        *answered = true;
        (*shared)(std::nullopt);
    });
    dialog->open();
    dialog->raise();
    dialog->activateWindow();
}

} // namespace pictavo::QuickAccessOverlaySaveDialog
