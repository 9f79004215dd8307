/*
 * Answers the HTML commands that need no render, directly from the current editor's document.
 * add() registers each body through htmlBody(), which finds the editor and supplies the common "no
 * editor" reply, so the bodies can rely on having one.
 */
#include "control/commands/HTMLCommands.h"

#include "canvas/CanvasView.h"
#include "canvas/automation/ObjectIds.h"
#include "canvas/automation/OptionReaders.h"
#include "canvas/automation/Probes.h"
#include "control/args/FailureReply.h"
#include "control/commands/CommandHost.h"

#include <cmath>

namespace pictavo::HTMLCommands {

namespace {

using json = nlohmann::json;
namespace A = OptionReaders;

// The annotation "nativeToHTML" exports: "index" when it is 0 or more, else the annotation of
// the number "id", else the first member of the number "groupID"; -1 when none applies.
std::int64_t exportChoice(CommandEditor &editor, const json &r) {
    // The index is returned without comparing it to the list's size, so the receiver must cope
    // with one past the end.
    if (const auto index = A::wholeNumber(r, "index"); index && *index >= 0)
        return *index;
    if (const json *id = A::find(r, "id"); id && id->is_number()) {
        // An id that matches no annotation is not an error yet: the search goes on with "groupID".
        if (const auto found = editor.objectIds().debugIndex(A::integer(r, "id", 0)))
            return *found;
    }
    if (const json *group = A::find(r, "groupID"); group && group->is_number()) {
        const std::int64_t wanted = A::integer(r, "groupID", 0);
        const auto &list = editor.canvas().document().annotations();
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].groupID == wanted)
                return std::int64_t(i);
    }
    return -1;
}

json nativeToHTML(CommandEditor &editor, const json &r) {
    // A choice of -1 is passed on as well; the canvas makes the reply in every case.
    return editor.canvas().debugNativeToHTML(exportChoice(editor, r));
}

json htmlInfo(CommandEditor &editor, const json &r) {
    CanvasView &view = editor.canvas();
    const auto &list = view.document().annotations();
    const auto index = A::wholeNumber(r, "index");
    // The range is checked before the list is indexed, and a missing, fractional or negative index
    // gets the same answer.
    if (!index || *index < 0 || *index >= std::int64_t(list.size()))
        return failureReply("bad index");
    const Annotation &a = list[std::size_t(*index)];
    if (a.htmlSource.isEmpty())
        return failureReply("Not an HTML-derived object");
    const json rect = Probes::debugAnnoRect(view, *index);
    // "w" and "h" are the present size on the canvas, which may differ from the render size after
    // a resize. A duration above 0 is what makes an object count as animated.
    json reply{{"ok", true},
               {"index", *index},
               {"html", a.htmlSource.toStdString()},
               {"scale", a.htmlScale},
               {"duration", a.htmlDuration},
               {"fps", a.htmlFPS},
               {"w", rect.value("w", 0.0)},
               {"h", rect.value("h", 0.0)},
               {"animated", a.htmlDuration > 0}};
    // The render size is 0 for a still that "addHTML" placed, and then both keys are left out.
    if (a.htmlRenderW > 0) {
        reply["renderW"] = a.htmlRenderW;
        reply["renderH"] = a.htmlRenderH;
    }
    // Padding is in units of the render size. With renderW 500 and padX 50, an object now 250 wide
    // shows 25 of padding on each side.
    if (a.htmlPadX > 0 || a.htmlPadY > 0) {
        reply["padX"] = a.htmlPadX;
        reply["padY"] = a.htmlPadY;
        reply["padNote"] = padNoteText;
    }
    return reply;
}

// Opens what a double click opens; never fails, also when nothing opened.
json editSmart(CommandEditor &editor, const json &r) {
    // Without a usable "index" the first annotation is meant. An index outside the list opens
    // nothing but still gets the ok reply.
    const std::int64_t index = A::wholeNumber(r, "index").value_or(0);
    const auto count = std::int64_t(editor.canvas().document().annotations().size());
    if (index >= 0 && index < count)
        editor.debugEditSmartObject(index);
    return {{"ok", true}};
}

template <class F> CommandBody htmlBody(F body) {
    // The editor is looked up each time the command runs, not when it is registered, so the
    // command acts on whichever editor is current then.
    return [body](CommandContext &c) -> json {
        CommandEditor *editor = c.host.debugCurrent();
        if (!editor)
            return failureReply("no editor");
        return body(*editor, c.request);
    };
}

} // namespace

void add(CommandBodies &bodies) {
    bodies["nativeToHTML"] = htmlBody(nativeToHTML);
    bodies["htmlInfo"] = htmlBody(htmlInfo);
    bodies["editSmart"] = htmlBody(editSmart);
}

} // namespace pictavo::HTMLCommands
