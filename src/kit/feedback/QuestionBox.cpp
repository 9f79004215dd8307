/*
 * Queues the callback before exec blocks, so that it runs inside the dialog's own event loop; a
 * box destroyed earlier cancels it.
 */
#include "kit/feedback/QuestionBox.h"

#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace pictavo::QuestionBox {

void exec(QMessageBox &box, const std::function<void(QMessageBox &)> &shown) {
    if (shown) {
        QPointer<QMessageBox> guard(&box);
        QTimer::singleShot(0, &box, [guard, shown] {
            if (guard)
                shown(*guard);
        });
    }
    box.exec();
}

} // namespace pictavo::QuestionBox
