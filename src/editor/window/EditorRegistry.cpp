/*
 * Sorts editor pointers into three places: a list of open editors, a list of held ones and a
 * single parked slot. A move takes the pointer out of the other places before storing it, so the
 * lookups, which search the places in turn, do not meet an editor twice. The pointers are raw and
 * get dereferenced by the terminal and path lookups, so an editor has to leave through
 * removeEverywhere before it is destroyed.
 */
#include "editor/window/EditorRegistry.h"

#include <algorithm>

namespace pictavo {

EditorRegistry &EditorRegistry::shared() {
    static EditorRegistry registry;
    return registry;
}

// The moves leave commandTarget alone; here it is cleared too, or debugCurrent would go on
// answering the removed editor.
void EditorRegistry::removeEverywhere(RegisteredEditor *editor) {
    std::erase(editors_, editor);
    std::erase(held_, editor);
    if (parked_ == editor)
        parked_ = nullptr;
    if (commandTarget == editor)
        commandTarget = nullptr;
}

void EditorRegistry::addOpen(RegisteredEditor *editor) {
    if (!editor)
        return;
    std::erase(held_, editor);
    if (parked_ == editor)
        parked_ = nullptr;
    // Erasing first also moves an editor that is already open to the end: with A, B, C open,
    // adding A gives B, C, A and makes A current.
    std::erase(editors_, editor);
    editors_.push_back(editor);
}

void EditorRegistry::addHeld(RegisteredEditor *editor) {
    if (!editor)
        return;
    std::erase(editors_, editor);
    if (parked_ == editor)
        parked_ = nullptr;
    // Unlike in addOpen, an editor already held keeps its position.
    if (std::find(held_.begin(), held_.end(), editor) == held_.end())
        held_.push_back(editor);
}

RegisteredEditor *EditorRegistry::park(RegisteredEditor *editor) {
    if (!editor)
        return nullptr;
    std::erase(editors_, editor);
    std::erase(held_, editor);
    // Parking the parked editor again answers none, so the caller does not close the window it has
    // just parked.
    RegisteredEditor *older = parked_ == editor ? nullptr : parked_;
    parked_ = editor;
    return older;
}

RegisteredEditor *EditorRegistry::unpark() {
    RegisteredEditor *e = parked_;
    if (!e)
        return nullptr;
    parked_ = nullptr;
    // park took the editor out of both lists, so this adds no duplicate; at the end of the list it
    // becomes the current editor.
    editors_.push_back(e);
    return e;
}

bool EditorRegistry::isOpen(const RegisteredEditor *editor) const {
    return std::find(editors_.begin(), editors_.end(), editor) != editors_.end();
}

bool EditorRegistry::isHeld(const RegisteredEditor *editor) const {
    return std::find(held_.begin(), held_.end(), editor) != held_.end();
}

bool EditorRegistry::contains(const RegisteredEditor *editor) const {
    // Without the null check, a null editor would equal an empty parked_ and count as registered.
    return editor && (isOpen(editor) || isHeld(editor) || parked_ == editor);
}

std::vector<RegisteredEditor *> EditorRegistry::candidates() const {
    std::vector<RegisteredEditor *> all = editors_;
    all.insert(all.end(), held_.begin(), held_.end());
    if (parked_)
        all.push_back(parked_);
    return all;
}

RegisteredEditor *EditorRegistry::debugCurrent() const {
    if (commandTarget)
        return commandTarget;
    return editors_.empty() ? nullptr : editors_.back();
}

RegisteredEditor *
EditorRegistry::editorForTerminalSession(const std::string &sessionID,
                                         const TerminalSessionRegistry &terminals) const {
    const auto &sessions = terminals.sessions();
    const auto pane = std::find_if(sessions.begin(), sessions.end(),
                                   [&](const auto &s) { return s->sessionID() == sessionID; });
    if (pane == sessions.end())
        return nullptr;
    const std::string key = (*pane)->registryKey();
    const std::vector<RegisteredEditor *> all = candidates();
    RegisteredEditor *home = (*pane)->homeEditor();
    // The session's home pointer is looked up among the registered editors before it is
    // dereferenced, as that editor may have left the registry.
    if (home && std::find(all.begin(), all.end(), home) != all.end() &&
        home->terminalContentKey() == key)
        return home;
    for (RegisteredEditor *e : all)
        if (e->terminalContentKey() == key)
            return e;
    return nullptr;
}

RegisteredEditor *EditorRegistry::heldEditorFor(const std::filesystem::path &url) const {
    const std::string wanted = standardizedPath(url);
    if (wanted.empty())
        return nullptr;
    for (RegisteredEditor *e : held_) {
        const auto doc = e->documentURL();
        if (doc && standardizedPath(*doc) == wanted)
            return e;
    }
    return nullptr;
}

void EditorRegistry::reset() {
    editors_.clear();
    held_.clear();
    parked_ = nullptr;
    commandTarget = nullptr;
}

} // namespace pictavo
