#pragma once

#include "editor/state/StandardizedPath.h"

#include <QString>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QMenu;
class QWidget;

namespace pictavo {

class RegisteredEditor;

// One terminal session as the editor registry sees it. The terminal pane implements it when the
// terminal panel lands; tests use fakes.
class TerminalSession {
public:
    virtual ~TerminalSession() = default;
    virtual std::string sessionID() const = 0;
    // The content key of the document the session is bound to; empty until bound.
    virtual std::string registryKey() const = 0;
    virtual void setRegistryKey(const std::string &key) = 0;
    // The editor that created or last mounted it; none once that editor is gone.
    virtual RegisteredEditor *homeEditor() const = 0;
    virtual bool isBusy() const = 0;
    virtual void shutdown() = 0;

    // What mounting a session in an editor's terminal host needs; sessions without a view (the
    // registry's own fakes) answer with nothing.
    virtual void setHomeEditor(RegisteredEditor *) {}
    // The editor whose terminal host shows the session now; none while it is not mounted.
    virtual RegisteredEditor *hostEditor() const { return nullptr; }
    virtual void setHostEditor(RegisteredEditor *) {}
    virtual QWidget *view() const { return nullptr; }
    // The header: the label of the document, whether another document's editor borrows it,
    // whether it is running.
    virtual void setContext(const QString &, bool, bool) {}
    // Installs the builder of the header's session menu.
    virtual void setMenuBuilder(std::function<QMenu *()>) {}
    virtual void focusTerminal() {}
};

// The process-wide list of live sessions, in creation order. Main thread only.
class TerminalSessionRegistry {
public:
    static TerminalSessionRegistry &shared();

    void add(std::shared_ptr<TerminalSession> session);
    const std::vector<std::shared_ptr<TerminalSession>> &sessions() const { return sessions_; }
    // Whether a session is bound to the document with this content key.
    bool hasSessionFor(const std::string &key) const;
    // Shuts down and drops every session bound to `key` (several may share it).
    void shutdownAll(const std::string &key);
    // Re-keys every session bound to `from` (a document that got a new identity).
    void rebind(const std::string &from, const std::string &to);
    void clear() { sessions_.clear(); }
    // The first session bound to `key`, in creation order; none when there is none.
    std::shared_ptr<TerminalSession> sessionFor(const std::string &key) const;
    // An editor that goes away: no session keeps it as home or host.
    void forgetEditor(const RegisteredEditor *editor);

private:
    std::vector<std::shared_ptr<TerminalSession>> sessions_;
};

// The content key of what an editor shows: a cloud file, else a document file (its standardised
// path), else the window itself ("window:" and the editor's serial). A blank video that has not
// been saved yet is the window's.
struct ContentKeyInput {
    std::optional<std::string> cloudFileID;
    bool blankVideoWithoutAutoSave = false;
    std::optional<std::filesystem::path> activeHistoryURL;
    std::uint64_t editorSerial = 0;
};
std::string terminalContentKey(const ContentKeyInput &in);
// The label of a key in a session menu: "クラウド", "無題" (localised) or the file's name.
QString contentKeyLabel(const std::string &key);

} // namespace pictavo
