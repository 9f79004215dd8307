#pragma once

#include "canvas/CanvasView.h"
#include "control/args/FailureReply.h"
#include "control/commands/CommandContext.h"
#include "control/commands/CommandHost.h"

namespace pictavo {

// What a command body owes the canvas after it ran.
enum class AfterBody { nothing, redraw };

// A command body that works on the target editor and the request, answering "no editor"
// without one; with `redraw` the editor's canvas is redrawn after the body.
template <class F> CommandBody onEditor(F body, AfterBody after = AfterBody::nothing) {
    return [body, after](CommandContext &c) -> nlohmann::json {
        CommandEditor *editor = c.host.debugCurrent();
        if (!editor)
            return failureReply("no editor");
        nlohmann::json reply = body(*editor, c.request);
        if (after == AfterBody::redraw)
            editor->canvas().refresh();
        return reply;
    };
}

} // namespace pictavo
