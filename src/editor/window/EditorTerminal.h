#pragma once

#include "editor/terminal/TerminalSessions.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

class QMenu;

namespace pictavo {

class AnnotationEditor;

// The terminal sessions of one editor: which session its document has, mounting it in the
// terminal host, opening and closing the panel, the session menu, the busy badge on the rail
// button, following the document when it gets a new identity, and routing a picked session to
// the editor that shows its document. Sessions belong to documents, not windows: they live in
// the process-wide registry, and at most one editor shows a session at a time.
class EditorTerminal {
public:
    // Makes a new session (a terminal pane running the user's shell by default); tests may
    // install their own.
    static std::function<std::shared_ptr<TerminalSession>()> &sessionFactory();
    // A session waiting for an editor to show its document; it lapses after 15 s.
    static std::shared_ptr<TerminalSession> pending();
    static void request(const std::shared_ptr<TerminalSession> &session);
    static constexpr double pendingLapseSeconds = 15.0;
    static constexpr double switchFollowUpSeconds = 0.4;

    explicit EditorTerminal(AnnotationEditor &editor);
    ~EditorTerminal();

    QWidget *host() const { return host_; }
    const std::shared_ptr<TerminalSession> &mounted() const { return mounted_; }

    // The first session of the content key; made and registered when `create` and none exists.
    std::shared_ptr<TerminalSession> forCurrentContent(bool create);
    void mount(const std::shared_ptr<TerminalSession> &session);
    void refreshHeader();
    void setOpen(bool open);
    // The panel has just been opened by the panel state: mount the pending session of this
    // document, else this document's own.
    void panelOpened();
    QMenu *buildSessionMenu(QWidget *parent = nullptr);
    void sync();
    void refreshMount();
    void select(const std::shared_ptr<TerminalSession> &session);
    void show(const std::shared_ptr<TerminalSession> &session);
    void updateActivityBadge();
    void rebindKey(const std::string &oldKey);
    nlohmann::json debugInfo() const;
    // Whether the mounted pane sits in this host for this editor.
    bool isMountedHere() const;
    // The badge on the rail button, once made.
    QWidget *activityBadge() const { return badge_; }
    // The window goes away: the mounted pane leaves the host so that it outlives it.
    void detach();

private:
    void unmountCurrent();
    void mountAndFocus(const std::shared_ptr<TerminalSession> &session);
    bool mountPendingIfMatching();

    AnnotationEditor &editor_;
    QPointer<QWidget> host_;
    std::shared_ptr<TerminalSession> mounted_;
    QPointer<QWidget> badge_;
};

} // namespace pictavo
