// The save menu, saving through a file dialog, quick save and Done.
#include "editor/window/AnnotationEditor.h"

#include "editor/terminal/EditorTerminal.h"
#include "editor/window/CloudEditSession.h"
#include "editor/window/EditorSharing.h"
#include "editor/window/ExportUsage.h"

#include "canvas/CanvasView.h"
#include "cloud/history/CloudHistoryController.h"
#include "document/library/ImageSaver.h"
#include "editor/document/DocumentExport.h"
#include "editor/video/StillToMovieExport.h"

#include "editor/video/VideoExports.h"
#include "editor/video/VideoMode.h"
#include "foundation/Localization.h"
#include "foundation/Settings.h"
#include "foundation/Toast.h"
#include "kit/hosting/EditorKeyWindow.h"
#include "kit/pills/PulldownPill.h"
#include "platform/DebugLog.h"

#include <QElapsedTimer>
#include <QFileDialog>
#include <QMenu>

namespace pictavo {

QMenu *AnnotationEditor::buildSaveMenu(QWidget *parent) {
    auto *menu = new QMenu(parent);
    const auto add = [&](const char *title, std::function<void()> action) {
        QAction *a = menu->addAction(LE(QString::fromUtf8(title)));
        if (action)
            QObject::connect(a, &QAction::triggered, this, std::move(action));
        else
            a->setEnabled(false);
        return a;
    };
    if (video_->isVideoMode()) {
        // The video edit's own exports; the image formats do not apply to a movie.
        add("動画に書き出す (焼き込み)", [this] { video_->exports().exportBakedVideo(); });
        add("GIF で書き出す", [this] { video_->exports().videoExportGIFPressed(); });
        add("FCPXML で書き出す (Final Cut/Resolve)…",
            [this] { video_->exports().exportResolvePressed(); });
        add("プロジェクトを保存 (再編集用)", [this] { video_->saveProjectReporting(); });
        menu->addSeparator();
        add("クラウドへアップロード (リンクをコピー)",
            [this] { EditorSharing::uploadToCloud(*this); });
        add("クラウド履歴…", [] { CloudHistoryController::shared().show(); });
        return menu;
    }
    add("PNG で保存", [this] { saveAs(QStringLiteral("png")); });
    add("PNG で保存 (メタデータなし)", [this] {
        saveAs(QStringLiteral("png"),
               DocumentExport::exportData(*canvas_, QStringLiteral("png"), false));
    });
    add("JPG で保存", [this] { saveAs(QStringLiteral("jpg")); });
    add("WebP で保存", [this] { saveAs(QStringLiteral("webp")); });
    add("PDF で保存", [this] { saveAs(QStringLiteral("pdf")); });
    add("SVG で保存", [this] { saveAs(QStringLiteral("svg")); });
    if (!canvas_->document().selection().empty()) {
        menu->addSeparator();
        for (auto [title, ext] :
             {std::pair{"選択を PNG で保存", "png"}, std::pair{"選択を JPG で保存", "jpg"},
              std::pair{"選択を WebP で保存", "webp"}, std::pair{"選択を SVG で保存", "svg"}}) {
            const QString key = QString::fromLatin1(ext);
            add(title, [this, key] {
                const auto data = DocumentExport::exportSelectionData(*canvas_, key);
                if (!data) {
                    Toast::show(QStringLiteral("書き出しに失敗しました"), 2.0);
                    return;
                }
                saveAs(key, data);
            });
        }
    }
    if (canvas_->hasVideoObjects()) {
        menu->addSeparator();
        add("動画として書き出す", [this] { StillToMovieExport::start(*canvas_); });
    }
    menu->addSeparator();
    add("クラウドへアップロード (リンクをコピー)", [this] { EditorSharing::uploadToCloud(*this); });
    add("クラウド履歴…", [] { CloudHistoryController::shared().show(); });
    return menu;
}

void AnnotationEditor::showSaveMenu() {
    QMenu *menu = buildSaveMenu(window_);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setMinimumWidth(savePill_->width());
    menu->popup(savePill_->mapToGlobal(QPoint(0, savePill_->height() + 4)));
}

void AnnotationEditor::saveAs(const QString &ext, std::optional<QByteArray> data) {
    const auto record = [](const QVariantMap &properties) {
        if (shellHooks().recordUsage)
            shellHooks().recordUsage(QString::fromLatin1(ExportUsage::eventName), properties);
    };
    // Rendered when a path is known: the dialog comes up at once rather than after the encode of
    // the whole picture (a second and more for a large capture), and a cancelled dialog costs no
    // render. The answering hook is asked only when there is something to write.
    const auto render = [self = QPointer(this), ext, data,
                         record]() -> std::optional<std::pair<QByteArray, QElapsedTimer>> {
        QElapsedTimer started;
        started.start();
        std::optional<QByteArray> bytes = data;
        if (!bytes && self)
            bytes = DocumentExport::exportData(*self->canvas_, ext, true);
        if (!bytes) {
            Toast::show(QStringLiteral("書き出しに失敗しました"), 2.0);
            record(ExportUsage::failed(ext, QStringLiteral("renderFailed")));
            return std::nullopt;
        }
        return std::pair{std::move(*bytes), started};
    };
    const auto write = [self = QPointer(this), ext, record](const QString &path,
                                                            const QByteArray &bytes,
                                                            const QElapsedTimer &started) {
        if (!self)
            return;
        if (self->document_.writeChosenFile(path.toStdString(), bytes)) {
            record(ExportUsage::succeeded(ext, bytes.size(), started.elapsed()));
            DocumentExport::announceReduction(*self->canvas_);
        } else
            record(ExportUsage::failed(ext, QStringLiteral("writeFailed")));
    };
    const QString suggested = QString::fromStdString(
        (Settings::shared().exportDirectory() / ImageSaver::filename(ext.toStdString())).string());
    if (shellHooks().chooseSavePath) {
        const auto rendered = render();
        if (!rendered)
            return;
        if (const auto path = shellHooks().chooseSavePath(suggested, ext))
            write(*path, rendered->first, rendered->second);
        return;
    }
    auto *dialog = new QFileDialog(window_, QString(), suggested);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QString filter = ext == QLatin1String("jpg")    ? QStringLiteral("JPEG (*.jpg *.jpeg)")
                           : ext == QLatin1String("webp") ? QStringLiteral("WebP (*.webp)")
                           : ext == QLatin1String("pdf")  ? QStringLiteral("PDF (*.pdf)")
                           : ext == QLatin1String("svg")  ? QStringLiteral("SVG (*.svg)")
                                                          : QStringLiteral("PNG (*.png)");
    dialog->setNameFilter(filter);
    dialog->setDefaultSuffix(ext == QLatin1String("jpg") ? QStringLiteral("jpg") : ext);
    QObject::connect(dialog, &QFileDialog::fileSelected, this,
                     [render, write](const QString &path) {
                         if (const auto rendered = render())
                             write(path, rendered->first, rendered->second);
                     });
    dialog->open();
}

bool AnnotationEditor::quickSave() {
    // A cloud file's edits go back over that cloud file, not into the library.
    if (document_.cloudEditSession) {
        if (isVideoMode())
            CloudEditSession::saveCloudVideoSession(*this);
        else
            CloudEditSession::saveCloudSession(*this);
        return true;
    }
    return document_.quickSave();
}

void AnnotationEditor::donePressed() {
    if (applyHtmlNested(true))
        return;
    if (isVideoMode() && video_->nested().linked) {
        // The linked movie's project is saved beside it; a failed save keeps the window and
        // its edits (the save showed why).
        if (videoSaveProjectReporting().value("ok", false) && window_)
            window_->close();
        return;
    }
    if (isVideoMode() && video_->nested().onDone) {
        // The parent gets the project and its poster once; the child closes first.
        auto onDone = std::move(video_->nested().onDone);
        video_->nested().onDone = nullptr;
        const auto [project, poster] = video_->nestedResult();
        closeForReal();
        onDone(project, poster);
        return;
    }
    if (document_.nestedOnDone) {
        // The child hands its document to the parent once and closes.
        auto onDone = std::move(document_.nestedOnDone);
        document_.nestedOnDone = nullptr;
        const auto [png, json] = document_.nestedResult();
        closeForReal();
        onDone(png, json);
        return;
    }
    if (document_.cloudEditSession) {
        // Uploaded over the cloud file (a video rendered first); the window stays open.
        if (isVideoMode())
            CloudEditSession::saveCloudVideoSession(*this);
        else
            CloudEditSession::saveCloudSession(*this);
        return;
    }
    if (isVideoMode()) {
        // The project is saved; a window whose terminal pane is bound to it stays in the
        // background so the session keeps running.
        if (!document_.saveBeforeLeaving())
            return;
        if (terminal_->forCurrentContent(false))
            holdInBackground();
        else if (window_)
            window_->close();
        return;
    }
    const EditorDocument::DoneSave done = document_.saveForDone();
    if (!done.saved)
        return; // the failure was shown; the window stays
    park();
    if (done.capture && shellHooks().showQuickAccess)
        shellHooks().showQuickAccess(*done.capture);
}

} // namespace pictavo
