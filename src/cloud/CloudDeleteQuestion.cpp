#include "cloud/CloudDeleteQuestion.h"

#include "foundation/Localization.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace pictavo::CloudDeleteQuestion {

Hooks &hooks() {
    static Hooks h;
    return h;
}

bool ask(QWidget *parent) {
    QMessageBox box(QMessageBox::Warning, QString(),
                    LE(QStringLiteral("クラウドから削除しますか？")), QMessageBox::NoButton,
                    parent);
    box.setInformativeText(LE(QStringLiteral("共有リンクも無効になります。元に戻せません。")));
    QPushButton *remove = box.addButton(LE(QStringLiteral("削除")), QMessageBox::DestructiveRole);
    QPushButton *cancel = box.addButton(LE(QStringLiteral("キャンセル")), QMessageBox::RejectRole);
    box.setDefaultButton(remove);
    box.setEscapeButton(cancel);
    box.setWindowModality(Qt::ApplicationModal);
    remove->setObjectName(QStringLiteral("delete"));
    cancel->setObjectName(QStringLiteral("cancel"));
    if (hooks().shown) {
        QPointer<QMessageBox> guard(&box);
        QTimer::singleShot(0, &box, [guard] {
            if (guard)
                hooks().shown(*guard);
        });
    }
    box.exec();
    return box.clickedButton() == remove;
}

} // namespace pictavo::CloudDeleteQuestion
