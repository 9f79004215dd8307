#pragma once

#include "canvas/interaction/ContextMenuModel.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace pictavo {

// What the canvas's background removal, matting and upscaling reach above the canvas: the media
// services (the models, the built-in subject mask, the upscaler), the editor's busy sheet and
// error alert, the questions about a model download, and the worker pool. The application
// installs it; while `cutOut` is empty the commands do nothing. Tests swap in fakes.
struct MattingServices {
    // A catalogue entry as the prompts show it.
    struct Model {
        std::string id;
        QString name;
        int sizeMB = 0;
        QString license;
    };

    // --- Media (the pixel calls may block: they run on a worker)
    // The models as the context menu lists them; while empty the menu offers no matting items.
    std::function<std::vector<MattingModelRow>()> catalogue;
    std::function<std::optional<Model>(const std::string &id)> entry;
    std::function<bool(const std::string &id)> isReady;
    std::function<bool(const std::string &id)> isDownloadable;
    // Whether the model is loaded in memory now, so a run needs no preparation.
    std::function<bool(const std::string &id)> isLoaded;
    // Downloads and prepares the model when needed (blocks); its location, or none.
    std::function<std::optional<std::filesystem::path>(const std::string &id,
                                                       const std::function<void(double)> &progress)>
        ensureModel;
    std::function<void(const std::string &id)> markUsed;
    // The picture with its background (or, with `invert`, its subject) transparent, by the
    // built-in mask for "vision" or the model of that id; none when nothing was found.
    std::function<std::optional<QByteArray>(const QByteArray &png, const std::string &model,
                                            bool invert)>
        cutOut;
    std::function<std::optional<QImage>(const QImage &image, const std::string &model, bool invert)>
        cutOutImage;
    std::function<std::optional<QByteArray>(const QByteArray &png, double scale, double sharpen)>
        upscale;

    // --- Feedback (main thread)
    // The busy sheet over the window and the busy card in its corner; each returns its end.
    std::function<std::function<void()>(const QString &title, QWidget *window)> beginTask;
    std::function<std::function<void()>(const QString &title, QWidget *window)> beginBackgroundTask;
    std::function<void(const QString &title, const QString &detail, QWidget *window)> showError;
    // The download question: true for "ダウンロード" (texts already localised).
    std::function<bool(QWidget *window, const QString &message, const QString &informative)>
        confirmDownload;
    // The alert of a model that cannot be downloaded (texts already localised).
    std::function<void(QWidget *window, const QString &message, const QString &informative)>
        showUnavailable;
    // A toast of a Japanese source text, already formatted.
    std::function<void(const QString &text, double seconds)> toast;

    // Runs `work` on a background worker (the global thread pool unless a test swaps it).
    std::function<void(std::function<void()> work)> runInBackground;
};

// The process's services; empty members until the application installs them.
MattingServices &mattingServices();

} // namespace pictavo
