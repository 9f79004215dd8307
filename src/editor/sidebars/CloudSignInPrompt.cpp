/*
 * Builds a modal question with a sign-in and a cancel button, and starts the sign-in through a
 * hook when the first is chosen.
 */
#include "editor/sidebars/CloudSignInPrompt.h"

#include "foundation/Localization.h"
#include "kit/feedback/QuestionBox.h"
#include "platform/DebugLog.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace pictavo::CloudSignInPrompt {

Hooks &hooks() {
    static Hooks h;
    return h;
}

bool promptCloudSignIn() {
    QMessageBox box(QMessageBox::Information, QString(),
                    LE(QStringLiteral("Pictavo Cloud にサインインが必要です")));
    box.setInformativeText(
        LE(QStringLiteral("アップロードとリンク共有には Zantrel "
                          "アカウントが必要です。無料プランでは 1GB まで利用できます。")));
    QPushButton *signIn =
        box.addButton(LE(QStringLiteral("サインアップ / サインイン")), QMessageBox::AcceptRole);
    QPushButton *cancel = box.addButton(LE(QStringLiteral("キャンセル")), QMessageBox::RejectRole);
    box.setDefaultButton(signIn);
    // Escape answers as the cancel button does.
    box.setEscapeButton(cancel);
    box.setWindowModality(Qt::ApplicationModal);
    QuestionBox::exec(box, hooks().shown);
    // Compared with the one button that means yes, so another way of leaving the box counts as a
    // refusal.
    if (box.clickedButton() != signIn)
        return false;
    // True is returned below even with the hook empty: it reports the choice, not a finished
    // sign-in.
    if (hooks().startSignIn)
        hooks().startSignIn();
    else
        DebugLog::log("library: the cloud sign-in is not part of this build");
    return true;
}

} // namespace pictavo::CloudSignInPrompt
