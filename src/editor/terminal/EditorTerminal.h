#pragma once

#include "editor/terminal/TerminalSessions.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

class QMenu;

namespace pictavo {

class EditorShellView;
struct EditorState;

// The terminal sessions of one editor: which session its document has, mounting it in the
// terminal host, opening and closing the panel, the session menu, the busy badge on the rail
// button, following the document when it gets a new identity, and routing a picked session to
// the editor that shows its document. Sessions belong to documents, not windows: they live in
// the process-wide registry, and at most one editor shows a session at a time.
class EditorTerminal : public QObject {
public:
    // What the terminal asks of its editor window (installed by the editor).
    struct Window {
        // The editor as the registry and the sessions know it: the home and host of sessions.
        RegisteredEditor *editor = nullptr;
        // The window's state: its panel choice, whether the pane is open, whether it is held.
        std::function<EditorState &()> state;
        std::function<std::string()> contentKey;
        // Copies the panel state into the shell and saves it.
        std::function<void()> applyPanelState;
        std::function<void()> focusCanvas;
        // The pane takes the keys: the canvas takes the select tool and no tool pill reads as
        // active.
        std::function<void()> yieldTools;
        // Whether the window is on screen.
        std::function<bool()> visible;
        // The shell whose rail button carries the busy badge; none while it is built.
        std::function<EditorShellView *()> shell;
        // The interactive switch of the window to a library file, behind the leave question.
        std::function<void(const std::filesystem::path &)> requestSwitch;
        // The terminal of a live registered editor; none for any other.
        std::function<EditorTerminal *(RegisteredEditor *)> terminalOf;
        // The live editor whose window shows the session's document; none when there is none.
        std::function<RegisteredEditor *(const TerminalSession &)> ownerOf;
        // Brings `owner` forward in place of this window: a held owner takes this window's
        // frame, any other one comes to the front.
        std::function<void(RegisteredEditor *owner)> bringForward;
    };

    // Makes a new session (a terminal pane running the user's shell by default); tests may
    // install their own.
    static std::function<std::shared_ptr<TerminalSession>()> &sessionFactory();
    // A session waiting for an editor to show its document; it lapses after 15 s.
    static std::shared_ptr<TerminalSession> pending();
    static void request(const std::shared_ptr<TerminalSession> &session);
    static constexpr double pendingLapseSeconds = 15.0;
    static constexpr double switchFollowUpSeconds = 0.4;

    explicit EditorTerminal(Window window);
    ~EditorTerminal() override;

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

    // The terminal shown by the owner of a session, when that owner is another live editor.
    EditorTerminal *otherOwner(const TerminalSession &session);

    Window window_;
    QPointer<QWidget> host_;
    std::shared_ptr<TerminalSession> mounted_;
    QPointer<QWidget> badge_;
};

} // namespace pictavo
