#pragma once

#include "control/commands/CommandHost.h"

namespace pictavo {

// The command host of a program that has no editor window yet: no editor is open, none is held,
// and a terminal session finds none. The session and catalogue commands run against it; those
// that address an editor answer that none is open.
class EditorlessHost : public CommandHost {
public:
    CommandEditor *debugCurrent() override { return nullptr; }
    CommandEditor *editorForTerminalSession(const std::string &) override { return nullptr; }
    void setCommandTarget(CommandEditor *) override {}
    int editorCount() override { return 0; }
    int heldEditorCount() override { return 0; }
};

} // namespace pictavo
