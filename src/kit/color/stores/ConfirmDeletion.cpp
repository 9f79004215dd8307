/*
 * Builds the deletion warning and runs it, taking the answer from which button was clicked.
 */
#include "kit/color/stores/ConfirmDeletion.h"

#include "foundation/Localization.h"

#include <QMessageBox>
#include <QPushButton>

namespace pictavo {

// The box has no parent, so the caller owns it and must delete it; the buttons belong to the box
// and go with it.
QMessageBox *makeDeletionAlert(const QString &message, QAbstractButton **deleteButton) {
    auto *box = new QMessageBox();
    box->setIcon(QMessageBox::Warning);
    box->setWindowModality(Qt::ApplicationModal);
    box->setText(LE(message));
    box->setInformativeText(LE(QStringLiteral("この操作は元に戻せません。")));
    QPushButton *del = box->addButton(LE(QStringLiteral("削除")), QMessageBox::AcceptRole);
    QPushButton *cancel = box->addButton(LE(QStringLiteral("キャンセル")), QMessageBox::RejectRole);
    box->setDefaultButton(del);
    box->setEscapeButton(cancel);
    if (deleteButton)
        *deleteButton = del;
    return box;
}

bool confirmDeletion(const QString &message) {
    QAbstractButton *del = nullptr;
    QMessageBox *box = makeDeletionAlert(message, &del);
    box->exec();
    // Read before the box is deleted. Escape counts as a click on Cancel and so gives false.
    const bool confirmed = box->clickedButton() == del;
    delete box;
    return confirmed;
}

} // namespace pictavo
