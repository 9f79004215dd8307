/*
 * Turns on a line edit's clear button at once if it is visible, otherwise through a one-shot event
 * filter.
 */
#include "kit/controls/ClearButtonOnShow.h"

#include <QEvent>
#include <QLineEdit>

namespace pictavo {

namespace {

class ClearButtonOnShow : public QObject {
public:
    // As a child of the field, the filter goes with it if the field is never shown.
    explicit ClearButtonOnShow(QLineEdit *field) : QObject(field), field_(field) {}

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == field_ && event->type() == QEvent::Show) {
            field_->removeEventFilter(this);
            field_->setClearButtonEnabled(true);
            // Deletion is deferred because this object's own method is still running.
            deleteLater();
        }
        return false;
    }

private:
    QLineEdit *field_;
};

} // namespace

void enableClearButtonOnShow(QLineEdit *field) {
    if (!field)
        return;
    if (field->isVisible()) {
        field->setClearButtonEnabled(true);
        return;
    }
    field->installEventFilter(new ClearButtonOnShow(field));
}

} // namespace pictavo
