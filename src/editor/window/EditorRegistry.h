#pragma once

#include "editor/terminal/TerminalSessions.h"
#include "editor/window/RegisteredEditor.h"

#include <filesystem>
#include <string>
#include <vector>

namespace pictavo {

// The type-level registry of editors: the open ones (the last is the current editor), the held
// ones (hidden, alive in the background) and at most one parked one (hidden, reused before a new
// window is made). An editor is in at most one of them; every move removes it from the others
// first. Main thread only; the registry does not own the editors' lifetime (their windows do).
class EditorRegistry {
public:
    static EditorRegistry &shared();

    const std::vector<RegisteredEditor *> &editors() const { return editors_; }
    const std::vector<RegisteredEditor *> &heldEditors() const { return held_; }
    RegisteredEditor *parkedEditor() const { return parked_; }
    // The editor the control command being run addresses (set per command by the server).
    RegisteredEditor *commandTarget = nullptr;

    // Moves: each removes the editor from every place first.
    void addOpen(RegisteredEditor *editor);
    void addHeld(RegisteredEditor *editor);
    // Parks `editor` and answers the editor parked before it (its window must now close for
    // real), or none.
    RegisteredEditor *park(RegisteredEditor *editor);
    // Takes the parked editor back into the open ones; none when nothing is parked.
    RegisteredEditor *unpark();
    void removeEverywhere(RegisteredEditor *editor);

    bool isOpen(const RegisteredEditor *editor) const;
    bool isHeld(const RegisteredEditor *editor) const;
    bool contains(const RegisteredEditor *editor) const;
    // Open, then held, then parked: every editor alive in the registry.
    std::vector<RegisteredEditor *> candidates() const;

    // commandTarget, else the current editor.
    RegisteredEditor *debugCurrent() const;
    // The editor of a terminal session: its home editor while registered and still showing the
    // session's document, else the first registered editor showing it. None for an unknown id.
    RegisteredEditor *editorForTerminalSession(const std::string &sessionID,
                                               const TerminalSessionRegistry &terminals) const;
    // The first held editor whose document is `url`; paths compare standardised, so
    // "/a/./b.png" finds the editor of "/a/b.png". An untitled editor never matches.
    RegisteredEditor *heldEditorFor(const std::filesystem::path &url) const;

    // Test support: forgets every editor.
    void reset();

private:
    std::vector<RegisteredEditor *> editors_;
    std::vector<RegisteredEditor *> held_;
    RegisteredEditor *parked_ = nullptr;
};

} // namespace pictavo
