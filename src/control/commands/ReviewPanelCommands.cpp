#include "control/commands/ReviewPanelCommands.h"

#include "canvas/automation/OptionReaders.h"
#include "control/args/FailureReply.h"
#include "control/commands/CommandHost.h"
#include "control/commands/ImageFileReply.h"
#include "control/commands/ReviewPanel.h"
#include "control/commands/SceneCommands.h"

#include <algorithm>

namespace pictavo::ReviewPanelCommands {

namespace {

using json = nlohmann::json;
namespace A = OptionReaders;

json reviewPanel(CommandContext &c) {
    const json &r = c.request;
    // A bound terminal session whose document is not `path` was refused by the frame; with a
    // session the bound editor's document is used as it is.
    const bool bound = !A::string(r, "sessionId", "").empty();
    if (const json *path = A::find(r, "path"); path && path->is_string() && !bound) {
        const std::string &file = path->get_ref<const std::string &>();
        const CapturedImage::Loaded loaded = commandImage(c, file);
        if (!loaded.capture)
            return loadFailedReply(loaded.failure);
        CommandEditor *opened = c.host.presentImage(file, *loaded.capture);
        if (!opened)
            return failureReply("load failed");
        c.host.setCommandTarget(opened);
    }
    CommandEditor *editor = c.host.debugCurrent();
    if (!editor)
        return failureReply("no editor");
    const json *items = A::find(r, "items");
    if (!items || !items->is_array() || items->empty() ||
        !std::all_of(items->begin(), items->end(), [](const json &i) { return i.is_object(); }))
        return failureReply("items required: [{x,y,heading,body}]");
    if (auto refusal = SceneCommands::canvasSideRefusal(r, "panelWidth"))
        return failureReply(*refusal);
    json reply = ReviewPanel::buildReviewPanel(*editor, *items, r);
    const json *exportPath = A::find(r, "exportPath");
    if (!exportPath || !exportPath->is_string())
        return reply;
    const std::string &file = exportPath->get_ref<const std::string &>();
    const bool exported = editor->debugExport(file, false);
    reply["exported"] = exported;
    if (!exported)
        reply["warnings"] = json::array({"export to " + file +
                                         " failed \xE2\x80\x94 the panel was built, only the "
                                         "file write failed"});
    reply["exportPath"] = file;
    return reply;
}

} // namespace

void add(CommandBodies &bodies) {
    bodies["reviewPanel"] = reviewPanel;
}

} // namespace pictavo::ReviewPanelCommands
