/*
 * Keeps the shared list of terminal sessions and finds them by content key, the string that ties a
 * session to a document or window. terminalContentKey() makes such keys, rebind() moves sessions
 * to a new one, and contentKeyLabel() turns a key back into text by its prefix.
 */
#include "editor/terminal/TerminalSessions.h"

#include "foundation/Localization.h"

#include <algorithm>

namespace pictavo {

TerminalSessionRegistry &TerminalSessionRegistry::shared() {
    static TerminalSessionRegistry registry;
    return registry;
}

void TerminalSessionRegistry::add(std::shared_ptr<TerminalSession> session) {
    if (session)
        sessions_.push_back(std::move(session));
}

bool TerminalSessionRegistry::hasSessionFor(const std::string &key) const {
    return std::any_of(sessions_.begin(), sessions_.end(),
                       [&](const auto &s) { return s->registryKey() == key; });
}

std::shared_ptr<TerminalSession> TerminalSessionRegistry::sessionFor(const std::string &key) const {
    for (const auto &s : sessions_)
        if (s->registryKey() == key)
            return s;
    return nullptr;
}

void TerminalSessionRegistry::forgetEditor(const RegisteredEditor *editor) {
    for (auto &s : sessions_) {
        if (s->homeEditor() == editor)
            s->setHomeEditor(nullptr);
        if (s->hostEditor() == editor)
            s->setHostEditor(nullptr);
    }
}

void TerminalSessionRegistry::shutdownAll(const std::string &key) {
    // The list is replaced before any shutdown() runs, so a call back into the registry no longer
    // finds the ended sessions and cannot disturb this loop. The local vector keeps them alive
    // until all are shut down.
    std::vector<std::shared_ptr<TerminalSession>> kept, ended;
    for (auto &s : sessions_)
        (s->registryKey() == key ? ended : kept).push_back(s);
    sessions_ = std::move(kept);
    for (auto &s : ended)
        s->shutdown();
}

void TerminalSessionRegistry::rebind(const std::string &from, const std::string &to) {
    if (from == to)
        return;
    for (auto &s : sessions_)
        if (s->registryKey() == from)
            s->setRegistryKey(to);
}

std::string terminalContentKey(const ContentKeyInput &in) {
    // The fallback key: serial 7 gives "window:7". It also serves when the history path is unset
    // or empty.
    const std::string windowKey = "window:" + std::to_string(in.editorSerial);
    if (in.cloudFileID)
        return "cloud:" + *in.cloudFileID;
    if (in.blankVideoWithoutAutoSave)
        return windowKey;
    if (in.activeHistoryURL && !in.activeHistoryURL->empty())
        return standardizedPath(*in.activeHistoryURL);
    return windowKey;
}

QString contentKeyLabel(const std::string &key) {
    // Searching back from position 0 tests for a prefix only.
    if (key.rfind("cloud:", 0) == 0)
        return LE("クラウド");
    if (key.rfind("window:", 0) == 0)
        return LE("無題");
    return QString::fromStdString(std::filesystem::path(key).filename().string());
}

} // namespace pictavo
