#pragma once

#include <QString>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
// The form file keys and file look-ups compare: absolute, "." and ".." resolved lexically.
std::string standardizedPath(const std::filesystem::path &path);
// The label of a key in a session menu: "クラウド", "無題" (localised) or the file's name.
QString contentKeyLabel(const std::string &key);

} // namespace pictavo
