#include "editor/sidebars/CloudSignInPrompt.h"

#include "foundation/Localization.h"
#include "platform/DebugLog.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace pictavo::CloudSignInPrompt {

Hooks &hooks() {
    static Hooks h;
    return h;
}

bool promptCloudSignIn() {
    QMessageBox box(QMessageBox::Information, QString(),
                    LE(QStringLiteral("Pictavo Cloud にサインインが必要です")));
    box.setInformativeText(LE(QStringLiteral(
        "アップロードとリンク共有には Zantrel アカウントが必要です。無料プランでは 1GB まで利用できます。")));
    QPushButton *signIn =
        box.addButton(LE(QStringLiteral("サインアップ / サインイン")), QMessageBox::AcceptRole);
    QPushButton *cancel = box.addButton(LE(QStringLiteral("キャンセル")), QMessageBox::RejectRole);
    box.setDefaultButton(signIn);
    box.setEscapeButton(cancel);
    box.setWindowModality(Qt::ApplicationModal);
    if (hooks().shown) {
        QPointer<QMessageBox> guard(&box);
        QTimer::singleShot(0, &box, [guard] {
            if (guard)
                hooks().shown(*guard);
        });
    }
    box.exec();
    if (box.clickedButton() != signIn)
        return false;
    if (hooks().startSignIn)
        hooks().startSignIn();
    else
        DebugLog::log("library: the cloud sign-in is not part of this build");
    return true;
}

} // namespace pictavo::CloudSignInPrompt
