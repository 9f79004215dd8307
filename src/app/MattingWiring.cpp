/*
 * Builds a table of callbacks that connects the canvas to the matting store, the built-in
 * background removal, the upscaler and the feedback sheets, then installs it in one assignment.
 * The canvas calls through that table and needs no direct dependency on these modules. Both
 * cut-out callbacks share one template that picks the engine by model id, and both dialogs share
 * one helper that runs the box. A separate hook gives the image commands their account token.
 */
#include "app/MattingWiring.h"

#include "canvas/interaction/MattingServices.h"
#include "cloud/CloudAccount.h"
#include "control/commands/MattingCommands.h"
#include "foundation/Localization.h"
#include "foundation/Toast.h"
#include "kit/feedback/EditorWorkflowFeedback.h"
#include "media/BackgroundRemoval.h"
#include "media/ImageUpscaler.h"
#include "media/MattingModels.h"
#include "media/MattingStore.h"
#include "platform/Keychain.h"

#include <QMessageBox>
#include <QPushButton>
#include <algorithm>

namespace pictavo::MattingWiring {

namespace {

// A window-modal alert (application-modal without a window); the button clicked.
QAbstractButton *askOnWindow(QMessageBox &box, QWidget *window) {
    if (window)
        box.setWindowModality(Qt::WindowModal);
    // Blocks in a nested event loop until the box closes; `clickedButton` has a meaningful answer
    // only after that, so the order matters.
    box.exec();
    return box.clickedButton();
}

// The built-in mask for "vision", else the downloaded model of that id; on PNG bytes or pixels.
template <class Picture>
std::optional<Picture> cutOutWith(const Picture &picture, const std::string &model, bool invert) {
    // The id "vision" is handled here and never reaches the store. With it, invert false calls
    // `removeBackground` and invert true calls `removeSubject`; for another id the flag is passed
    // on to the store.
    if (model == "vision")
        return invert ? BackgroundRemoval::removeSubject(picture)
                      : BackgroundRemoval::removeBackground(picture);
    return MattingStore::applyMatting(picture, model, invert);
}

// The lambdas capture nothing, so the returned table can outlive this call without holding
// dangling references.
MattingServices services() {
    MattingServices s;
    s.catalogue = [] {
        std::vector<MattingModelRow> rows;
        for (const MattingStore::MenuRow &row : MattingStore::menuList())
            rows.push_back({QString::fromStdString(row.id), row.name, row.ready, row.downloadable,
                            double(row.sizeMB)});
        return rows;
    };
    s.entry = [](const std::string &id) -> std::optional<MattingServices::Model> {
        const MattingStore::Entry *e = MattingStore::entry(id);
        // An unknown id becomes an empty optional, so callers must test the result before they
        // read a name or size.
        if (!e)
            return std::nullopt;
        return MattingServices::Model{e->id, QString::fromStdString(e->name), e->sizeMB,
                                      QString::fromStdString(e->license)};
    };
    s.isReady = [](const std::string &id) { return MattingStore::isReady(id); };
    s.isDownloadable = [](const std::string &id) { return MattingStore::isDownloadable(id); };
    s.isLoaded = [](const std::string &id) {
        // Asks which models are loaded at this moment, a different question from `isReady`, which
        // goes to the store. The list is fetched anew on each call, so the answer follows later
        // loads and unloads.
        const std::vector<std::string> loaded = MattingModels::shared().loadedIds();
        return std::find(loaded.begin(), loaded.end(), id) != loaded.end();
    };
    s.ensureModel = [](const std::string &id, const std::function<void(double)> &progress) {
        return MattingStore::ensureModel(id, progress);
    };
    s.markUsed = [](const std::string &id) { MattingStore::markUsed(id); };
    s.cutOut = [](const QByteArray &png, const std::string &model, bool invert) {
        return cutOutWith(png, model, invert);
    };
    s.cutOutImage = [](const QImage &image, const std::string &model, bool invert) {
        return cutOutWith(image, model, invert);
    };
    s.upscale = [](const QByteArray &png, double scale, double sharpen) {
        return ImageUpscaler::upscale(png, scale, sharpen);
    };
    s.beginTask = &EditorWorkflowFeedback::beginTask;
    s.beginBackgroundTask = &EditorWorkflowFeedback::beginBackgroundTask;
    s.showError = &EditorWorkflowFeedback::showError;
    s.confirmDownload = [](QWidget *window, const QString &message, const QString &informative) {
        QMessageBox box(window);
        box.setIcon(QMessageBox::Question);
        box.setText(message);
        box.setInformativeText(informative);
        QPushButton *download =
            box.addButton(LE(QStringLiteral("ダウンロード")), QMessageBox::AcceptRole);
        // Keep this pointer: it is registered below as the escape button, so dismissing the box
        // with Escape counts as cancelling.
        QPushButton *cancel =
            box.addButton(LE(QStringLiteral("キャンセル")), QMessageBox::RejectRole);
        box.setDefaultButton(download);
        box.setEscapeButton(cancel);
        // Only a click on the download button gives true; another way of closing the box gives
        // false, so no download is agreed to by default.
        return askOnWindow(box, window) == download;
    };
    s.showUnavailable = [](QWidget *window, const QString &message, const QString &informative) {
        QMessageBox box(window);
        box.setIcon(QMessageBox::Information);
        box.setText(message);
        box.setInformativeText(informative);
        QPushButton *ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        // The one button is both default and escape, so Enter and Escape both close the notice.
        box.setDefaultButton(ok);
        box.setEscapeButton(ok);
        askOnWindow(box, window);
    };
    s.toast = [](const QString &text, double seconds) { Toast::show(text, seconds); };
    return s;
}

} // namespace

void installHooks() {
    // Replaces the whole table, so callbacks set on it earlier are lost; run this before the
    // canvas asks for a service.
    mattingServices() = services();
    // The account's token as the cloud client keeps it; none while signed out.
    MattingCommands::hooks().cloudToken = []() -> std::optional<std::string> {
        // The returned object is not used; the call comes first so that whatever it sets up is
        // done before the token is read. The token is fetched on each request and not cached here.
        CloudAccount::shared();
        return Keychain::get(CloudAccount::tokenItem);
    };
}

} // namespace pictavo::MattingWiring
