#include "app/CloudWiring.h"

#include "app/shell/CloudCallback.h"
#include "cloud/CloudAccount.h"
#include "cloud/CloudSync.h"
#include "cloud/history/CloudHistoryController.h"
#include "editor/sidebars/CloudLibraryUploader.h"
#include "editor/sidebars/CloudSidebar.h"
#include "editor/sidebars/CloudSignInPrompt.h"
#include "editor/sidebars/HistorySidebar.h"
#include "editor/sidebars/LibraryFileOps.h"
#include "editor/window/CloudEditSession.h"
#include "foundation/ImproveReporter.h"
#include "foundation/Toast.h"
#include "panels/HotKeyCenter.h"
#include "platform/Keychain.h"
#include "settings/SettingsBridge.h"
#include "settings/SettingsHooks.h"

#include <QObject>

namespace pictavo::CloudWiring {

void installHooks() {
    CloudCallback::hooks().handleCallback = [](const QString &address) {
        return CloudAccount::shared().handleCallback(address.toStdString());
    };
    CloudSignInPrompt::hooks().startSignIn = [] {
        const QString why = CloudAccount::shared().signIn();
        if (!why.isEmpty())
            Toast::show(why, 4);
    };
    ImproveReporter::shared().setTokenProvider(
        [] { return Keychain::get(CloudAccount::tokenItem); });
    SettingsHooks::shared().cloudAccount = [] { return &CloudAccount::shared(); };
    SettingsHooks::shared().openCloudHistory = [] { CloudHistoryController::shared().show(); };
    CloudSidebar::install();
    CloudEditSession::install();
    LibraryFileOps::hooks().uploader = std::make_shared<CloudLibraryUploader>();
}

void startAccount() {
    CloudAccount::startShared();
}

void startSync() {
    // Once the account is made, not with the hooks: the sync reads the account, whose state
    // comes from the keyring (a session-bus call that may start the keyring's service, tens of
    // milliseconds), read on a worker that neither the main thread nor an editor window opened
    // at launch waits for.
    CloudAccount::whenShared([] {
        CloudSync::Hooks &sync = CloudSync::shared().hooks();
        sync.refreshSettingsWindow = [] { SettingsBridge::shared().refresh(); };
        sync.applyHotKeys = [] { HotKeyCenter::shared().applyAll(); };
        sync.clearImproveQueue = [] { ImproveReporter::shared().clearQueue(); };
        QObject::connect(&SettingsBridge::shared(), &SettingsBridge::changed,
                         [] { CloudSync::shared().schedulePush(); });
        CloudSync::shared().start();
    });
}

} // namespace pictavo::CloudWiring
