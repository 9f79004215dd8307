/*
 * Passes session calls on to one terminal pane through a QPointer, which turns null if Qt deletes
 * the pane first; the calls then do nothing or answer empty, false or null. The ID is copied at
 * construction and so outlives the pane.
 */
#include "editor/terminal/PaneTerminalSession.h"

#include "editor/terminal/PVTermView.h"
#include "editor/terminal/TerminalPane.h"

namespace pictavo {

PaneTerminalSession::PaneTerminalSession(TerminalPane *pane)
    : pane_(pane), id_(pane ? pane->sessionID().toStdString() : std::string()) {}

PaneTerminalSession::~PaneTerminalSession() {
    if (pane_) {
        // Ends the shell and detaches the pane even when shutdown() was not called before. The
        // pane then has no parent, so this delete is what frees it.
        pane_->shutdown();
        delete pane_.data();
    }
}

std::string PaneTerminalSession::sessionID() const {
    return id_;
}

std::string PaneTerminalSession::registryKey() const {
    return pane_ ? pane_->registryKey : std::string();
}

void PaneTerminalSession::setRegistryKey(const std::string &key) {
    if (pane_)
        pane_->registryKey = key;
}

bool PaneTerminalSession::isBusy() const {
    return pane_ && pane_->isBusy();
}

void PaneTerminalSession::shutdown() {
    if (pane_)
        pane_->shutdown();
    host_ = nullptr;
}

QWidget *PaneTerminalSession::view() const {
    return pane_;
}

void PaneTerminalSession::setContext(const QString &label, bool borrowed, bool running) {
    if (pane_)
        pane_->setContext(label, borrowed, running);
}

void PaneTerminalSession::setMenuBuilder(std::function<QMenu *()> builder) {
    if (pane_)
        pane_->onBuildSessionMenu = std::move(builder);
}

void PaneTerminalSession::focusTerminal() {
    if (pane_ && pane_->terminalView())
        pane_->terminalView()->setFocus(Qt::OtherFocusReason);
}

} // namespace pictavo
