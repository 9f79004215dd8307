/*
 * Shows two questions as window-modal dialogs without blocking: each function creates its dialog
 * on the heap, connects `finished` to the caller's callback, calls open() and returns while the
 * dialog is still up. The answer arrives later through `done`, so whatever the callback captures
 * must still be valid then. The dialogs delete themselves on close, so nobody has to keep a
 * pointer to them.
 */
#include "editor/inspector/PresetSheets.h"

#include "foundation/Localization.h"

#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace pictavo::PresetSheets {

void askText(QWidget *window, const QString &message, const QString &placeholder,
             const QString &initial, std::function<void(std::optional<QString>)> done) {
    auto *dialog = new QInputDialog(window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setInputMode(QInputDialog::TextInput);
    dialog->setLabelText(message);
    dialog->setTextValue(initial);
    if (auto *field = dialog->findChild<QLineEdit *>()) {
        field->setPlaceholderText(placeholder);
        field->setMinimumSize(220, 24);
    }
    // A close without accepting gives nullopt, whereas accepting an empty field gives an empty
    // string, so callers have to handle the two separately.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done](int result) {
        if (result == QDialog::Accepted)
            done(dialog->textValue());
        else
            done(std::nullopt);
    });
    dialog->open();
    // Buttons of our own (the dialog lays itself out as it opens): its stock buttons would get
    // their stock texts back.
    if (auto *buttons = dialog->findChild<QDialogButtonBox *>()) {
        // clear() deletes the stock buttons; the roles of the new ones still drive the box's
        // accepted and rejected signals, so no further connections are needed.
        buttons->clear();
        buttons->addButton(LE("保存"), QDialogButtonBox::AcceptRole)->setDefault(true);
        buttons->addButton(LE("キャンセル"), QDialogButtonBox::RejectRole);
    }
}

void confirmDelete(QWidget *window, std::function<void()> done) {
    auto *box = new QMessageBox(window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Warning);
    box->setText(LE("このスタイルプリセットを削除しますか？"));
    box->setInformativeText(LE("この操作は取り消せません。"));
    // Buttons of our own: their texts are not the stock ones a language change restores.
    QPushButton *remove = box->addButton(LE("削除"), QMessageBox::AcceptRole);
    QPushButton *cancel = box->addButton(LE("キャンセル"), QMessageBox::RejectRole);
    box->setEscapeButton(cancel);
    // Return and Escape both mean cancel, so deleting takes a deliberate choice.
    box->setDefaultButton(cancel);
    // With custom buttons the integer result does not identify the choice, so the handler compares
    // the clicked button instead.
    QObject::connect(box, &QMessageBox::finished, box, [box, remove, done](int) {
        if (box->clickedButton() == remove)
            done();
    });
    box->open();
}

} // namespace pictavo::PresetSheets
