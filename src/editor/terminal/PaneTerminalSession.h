#pragma once

#include "editor/terminal/TerminalSessions.h"

#include <QPointer>

namespace pictavo {

class TerminalPane;

// A terminal session as the editors' registry holds it: one terminal pane and its shell. The
// session owns the pane; while mounted the pane sits in an editor's terminal host, and it is
// taken out again before that host goes away.
class PaneTerminalSession : public TerminalSession {
public:
    explicit PaneTerminalSession(TerminalPane *pane);
    ~PaneTerminalSession() override;

    TerminalPane *pane() const { return pane_; }

    std::string sessionID() const override;
    std::string registryKey() const override;
    void setRegistryKey(const std::string &key) override;
    RegisteredEditor *homeEditor() const override { return home_; }
    void setHomeEditor(RegisteredEditor *editor) override { home_ = editor; }
    RegisteredEditor *hostEditor() const override { return host_; }
    void setHostEditor(RegisteredEditor *editor) override { host_ = editor; }
    bool isBusy() const override;
    void shutdown() override;
    QWidget *view() const override;
    void setContext(const QString &label, bool borrowed, bool running) override;
    void setMenuBuilder(std::function<QMenu *()> builder) override;
    void focusTerminal() override;

private:
    QPointer<TerminalPane> pane_;
    std::string id_;
    RegisteredEditor *home_ = nullptr;
    RegisteredEditor *host_ = nullptr;
};

} // namespace pictavo
