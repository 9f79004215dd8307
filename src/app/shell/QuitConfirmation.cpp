/*
 * Catches the application's quit event, asks the callback, then exits the loop or logs the
 * refusal.
 */
#include "app/shell/QuitConfirmation.h"

#include "platform/DebugLog.h"

#include <QCoreApplication>
#include <QEvent>

namespace pictavo {

// The application object must already exist, or no filter is installed.
QuitConfirmation::QuitConfirmation(std::function<bool()> confirm) : confirm_(std::move(confirm)) {
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

QuitConfirmation::~QuitConfirmation() {
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool QuitConfirmation::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::Quit || watched != QCoreApplication::instance())
        return false;
    // `confirm_` may run a nested event loop that delivers another quit event here.
    if (asking_)
        return true;
    asking_ = true;
    // Without a callback the program quits unasked.
    const bool quit = !confirm_ || confirm_();
    asking_ = false;
    if (quit) {
        QCoreApplication::exit(0);
    } else {
        DebugLog::log("app: quitting was cancelled");
    }
    return true;
}

} // namespace pictavo
