/*
 * Decides whether and where a finished capture goes to the cloud, then carries the upload out. The
 * planning functions depend only on their arguments, which signedIn() and browseNow() can supply
 * from the application's state. start() takes the resulting Plan and reports the end through
 * Hooks, skipping those that are empty.
 */
#include "capture/flows/CaptureCloudUpload.h"

#include "capture/CaptureFlowHooks.h"
#include "cloud/CloudAccount.h"
#include "cloud/CloudFiles.h"
#include "document/library/HistoryStore.h"
#include "foundation/Localization.h"
#include "platform/Clipboard.h"
#include "platform/DebugLog.h"
#include "platform/Keychain.h"
#include "platform/NotificationCenter.h"

namespace pictavo::CaptureCloudUpload {

std::optional<Plan> afterCapture(bool autoUpload, bool signedIn, const Browse &browse) {
    if (autoUpload && signedIn)
        return Plan{true, CloudFilesSpace::personal, browse.personalFolder};
    // With automatic upload on, this is reached only when signed out, and the call then gives no
    // plan either.
    return intoBrowsedFolder(autoUpload, signedIn, browse);
}

std::optional<Plan> intoBrowsedFolder(bool autoUpload, bool signedIn, const Browse &browse) {
    // With automatic upload on, that upload has the file already.
    if (!browse.active || !signedIn || autoUpload)
        return std::nullopt;
    const bool team = browse.space == CloudFilesSpace::team;
    // The space picks which remembered folder applies; the other space's folder is ignored.
    return Plan{false, browse.space, team ? browse.teamFolder : browse.personalFolder};
}

CaptureCloudUpload::Hooks Hooks::live() {
    Hooks h;
    h.toast = [](const QString &message, double seconds) {
        CaptureFlowHooks::showToast(message, seconds);
    };
    h.copyText = [](const QString &text) { Clipboard::copyText(text); };
    h.changed = [] { NotificationCenter::shared().post(CloudFiles::didChange); };
    return h;
}

void start(const std::filesystem::path &file, const Plan &plan, Hooks hooks) {
    // The callback owns copies of the plan and the hooks, because the upload can end after start()
    // has returned and the caller's plan is gone.
    CloudFiles::uploadFile(
        file, plan.folder, plan.space,
        [plan, hooks = std::move(hooks)](CloudFiles::Result<CloudFile> result) {
            if (const auto *error = std::get_if<CloudFiles::UploadError>(&result)) {
                DebugLog::log(std::string("capture: cloud upload failed: ") + error->what());
                if (hooks.toast)
                    hooks.toast(error->localizedDescription(), 2.0);
                // A failed upload leaves the clipboard alone and posts no change notice.
                return;
            }
            const CloudFile &uploaded = std::get<CloudFile>(result);
            if (plan.automatic) {
                if (hooks.copyText)
                    hooks.copyText(QString::fromStdString(uploaded.url));
                if (hooks.toast)
                    hooks.toast(
                        LE(QStringLiteral("クラウドへアップロードしました — リンクをコピー")), 2.0);
            } else if (hooks.toast) {
                hooks.toast(plan.space == CloudFilesSpace::team
                                ? LE(QStringLiteral("チームへ保存しました"))
                                : LE(QStringLiteral("クラウドへ保存しました")),
                            2.0);
            }
            // Reached after either kind of successful upload, once its message has been shown.
            if (hooks.changed)
                hooks.changed();
        });
}

bool signedIn() {
    // Checks only that a token is stored, not that the service still accepts it.
    return Keychain::get(CloudAccount::tokenItem).has_value();
}

Browse browseNow() {
    return {HistoryStore::cloudBrowseActive(), HistoryStore::cloudBrowseSpace(),
            HistoryStore::cloudSubfolder(), HistoryStore::teamSubfolder()};
}

} // namespace pictavo::CaptureCloudUpload
