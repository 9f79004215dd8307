#include "cloud/CloudDeleteQuestion.h"

#include "foundation/Localization.h"
#include "kit/feedback/QuestionBox.h"

#include <QMessageBox>
#include <QPushButton>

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
    QuestionBox::exec(box, hooks().shown);
    return box.clickedButton() == remove;
}

} // namespace pictavo::CloudDeleteQuestion
