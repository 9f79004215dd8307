#include "editor/document/EditorDocument.h"

#include "foundation/Localization.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace pictavo {

QString EditorDocument::unsavedChangesQuestion() const {
    const bool video = hooks_.isVideoMode && hooks_.isVideoMode();
    return video ? LE(QStringLiteral("動画への変更を保存しますか？"))
                 : LE(QStringLiteral("スクリーンショットへの変更を保存しますか？"));
}

SaveChoice EditorDocument::confirmUnsavedChanges() {
    return confirmUnsavedChanges(hooks_.dialogParent ? hooks_.dialogParent() : nullptr);
}

SaveChoice EditorDocument::confirmUnsavedChanges(QWidget *parent) {
    if (!hasUnsavedEdits())
        return SaveChoice::discard;
    QMessageBox box(parent);
    box.setIcon(QMessageBox::NoIcon);
    box.setWindowTitle(QStringLiteral("Pictavo"));
    box.setText(unsavedChangesQuestion());
    box.setInformativeText(LE(QStringLiteral("保存しないと、加えた変更は失われます。")));
    // The question reads as the heading; the explanation gets room for one line in most
    // languages instead of wrapping after a few words.
    box.setStyleSheet(QStringLiteral("QLabel#qt_msgbox_label { font-weight: bold; }"
                                     "QLabel#qt_msgbox_informativelabel { min-width: 300px; }"));
    // One role for all three: the desktop's button layout would reorder different roles, and
    // the order here is fixed. Escape is bound to the third explicitly.
    QPushButton *save = box.addButton(LE(QStringLiteral("保存")), QMessageBox::AcceptRole);
    QPushButton *discard = box.addButton(LE(QStringLiteral("保存しない")), QMessageBox::AcceptRole);
    QPushButton *cancel = box.addButton(LE(QStringLiteral("キャンセル")), QMessageBox::AcceptRole);
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    if (parent)
        box.setWindowModality(Qt::WindowModal);
    if (hooks_.questionShown) {
        QPointer<QMessageBox> shown(&box);
        QTimer::singleShot(0, &box, [this, shown] {
            if (shown)
                hooks_.questionShown(*shown);
        });
    }
    box.exec();
    const QAbstractButton *clicked = box.clickedButton();
    if (clicked == save)
        return SaveChoice::save;
    if (clicked == discard)
        return SaveChoice::discard;
    return SaveChoice::cancel;
}

} // namespace pictavo
