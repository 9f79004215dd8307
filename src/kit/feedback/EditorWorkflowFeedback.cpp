/*
 * Reports errors and running tasks on a window. hasSheet() decides between the forms: with a sheet
 * already up, showError() falls back to a toast and beginTask() shows nothing, while the
 * background card appears regardless. Both begin functions return a closure that the caller runs
 * when the work ends. It holds a QPointer, so it does nothing once the widget has gone, for
 * instance along with its window.
 */
#include "kit/feedback/EditorWorkflowFeedback.h"

#include "foundation/Localization.h"
#include "foundation/Toast.h"
#include "kit/feedback/EditorWorkflowState.h"

#include <QDialog>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace pictavo::EditorWorkflowFeedback {

namespace {

const QString busySymbol = QStringLiteral("sparkles");

// Keeps a busy card 20 points in from the window's trailing edge and 64 above its bottom.
class CornerPlacer : public QObject {
public:
    // Owned by the card, so the placer and its event filter end with it.
    CornerPlacer(QWidget *card, QWidget *host) : QObject(card), card_(card) {
        host->installEventFilter(this);
        // Placed at once, since the host may never be resized while the card is up.
        place(host);
    }
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() == QEvent::Resize)
            place(static_cast<QWidget *>(o));
        return false;
    }

private:
    void place(QWidget *host) {
        // heightForWidth() is -1 for a widget whose height does not depend on its width; the size
        // hint serves then.
        const int h = card_->heightForWidth(320) > 0 ? card_->heightForWidth(320)
                                                     : card_->sizeHint().height();
        // In a host of 1000 by 700, a card 60 high goes to x = 660, y = 576.
        card_->setGeometry(host->width() - 20 - 320, host->height() - 64 - h, 320, h);
        card_->raise();
    }
    QWidget *card_;
};

} // namespace

bool hasSheet(const QWidget *window) {
    if (!window)
        return false;
    const auto dialogs = window->findChildren<QDialog *>(Qt::FindDirectChildrenOnly);
    return std::any_of(dialogs.begin(), dialogs.end(), [](const QDialog *d) {
        // Visibility matters because a closed dialog can remain a child of the window; modality
        // leaves out dialogs that do not block it.
        return d->isVisible() && d->windowModality() == Qt::WindowModal;
    });
}

void showError(const QString &title, const QString &detail, QWidget *window) {
    if (window && !hasSheet(window)) {
        auto *box =
            new QMessageBox(QMessageBox::Warning, title, title, QMessageBox::NoButton, window);
        box->setInformativeText(detail);
        QPushButton *close = box->addButton(LE(QStringLiteral("閉じる")), QMessageBox::RejectRole);
        // Names the button that the Escape key triggers.
        box->setEscapeButton(close);
        // open() returns at once and nothing here keeps the pointer, so the box has to delete
        // itself when closed.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::WindowModal);
        box->open();
        return;
    }
    // The toast is all there is: it carries the detail too, so the reason is not lost.
    Toast::show(detail.isEmpty() ? title : title + QStringLiteral(": ") + detail, 2);
}

std::function<void()> beginTask(const QString &title, QWidget *window) {
    if (!window || hasSheet(window))
        return [] {};
    auto *sheet = new QDialog(window);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setFixedSize(380, 80);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new EditorWorkflowState(title, {}, busySymbol, true, std::nullopt, nullptr));
    sheet->open();
    QPointer<QDialog> held(sheet);
    return [held] {
        if (held)
            held->close();
    };
}

std::function<void()> beginBackgroundTask(const QString &title, QWidget *window) {
    if (!window)
        return [] {};
    auto *card =
        new EditorWorkflowState(title, {}, busySymbol, true, std::nullopt, nullptr, window);
    // Not kept in a variable, as the card owns it.
    new CornerPlacer(card, window);
    card->show();
    QPointer<QWidget> held(card);
    return [held] {
        // Deletion waits for the event loop, so the closure may run from inside one of the card's
        // own event handlers.
        if (held)
            held->deleteLater();
    };
}

} // namespace pictavo::EditorWorkflowFeedback
