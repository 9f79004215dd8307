#include "control/commands/ObjectCommands.h"

#include "canvas/CanvasView.h"
#include "canvas/automation/ObjectOps.h"
#include "control/args/ArgReaders.h"
#include "control/args/FailureReply.h"
#include "control/commands/CommandHost.h"

#include <cmath>

namespace pictavo::ObjectCommands {

namespace {

using json = nlohmann::json;
namespace A = ArgReaders;

std::int64_t integerArg(const json &request, const char *key, std::int64_t fallback) {
    return A::wholeNumber(request, key).value_or(fallback);
}

json okOf(bool result) {
    return {{"ok", result}};
}

// A body of the target editor's canvas; "no editor" without one.
template <class F> CommandBody onCanvas(F body) {
    return [body](CommandContext &c) -> json {
        CommandEditor *editor = c.host.debugCurrent();
        if (!editor)
            return failureReply("no editor");
        return body(editor->canvas(), c.request);
    };
}

json curveShape(CanvasView &view, const json &r) {
    const auto index = A::wholeNumber(r, "index");
    if (!index)
        return failureReply("missing index (or id)");
    const auto &list = view.document().annotations();
    const auto count = static_cast<std::int64_t>(list.size());
    if (*index < 0 || *index >= count)
        return failureReply("bad index " + std::to_string(*index) + " (annotation count " +
                            std::to_string(count) + ")");
    if (ObjectOps::debugCurveShape(view, *index))
        return {{"ok", true}, {"index", *index}};
    return failureReply("index " + std::to_string(*index) + " (" +
                        ToolInfo::caseName(list[static_cast<std::size_t>(*index)].tool) +
                        ") cannot be curved \xE2\x80\x94 applies to shapes/polygons");
}

} // namespace

void add(CommandBodies &bodies) {
    bodies["linkInfo"] = onCanvas([](CanvasView &v, const json &r) {
        return ObjectOps::debugLinkInfo(v, integerArg(r, "index", 0));
    });
    bodies["setMaskShape"] = onCanvas([](CanvasView &v, const json &r) {
        return okOf(
            ObjectOps::debugSetMaskShape(v, integerArg(r, "index", 0), integerArg(r, "shape", 0)));
    });
    bodies["clipToObject"] = onCanvas([](CanvasView &v, const json &r) {
        return okOf(ObjectOps::debugClipToObject(v, integerArg(r, "index", 0),
                                                 integerArg(r, "maskIndex", 0)));
    });
    bodies["releaseClip"] = onCanvas([](CanvasView &v, const json &r) {
        return okOf(ObjectOps::debugReleaseClip(v, integerArg(r, "index", 0)));
    });
    bodies["setAutoContrast"] = onCanvas([](CanvasView &v, const json &r) {
        return okOf(ObjectOps::debugSetAutoContrast(v, integerArg(r, "index", 0),
                                                    A::boolean(r, "on", true)));
    });
    bodies["setSilhouette"] = onCanvas([](CanvasView &v, const json &r) {
        return okOf(ObjectOps::debugSetSilhouette(v, integerArg(r, "index", -1), r));
    });
    bodies["convertAnchors"] = onCanvas([](CanvasView &v, const json &r) {
        return okOf(ObjectOps::debugConvertAnchors(v, integerArg(r, "index", 0)));
    });
    bodies["moveAnchor"] = onCanvas([](CanvasView &v, const json &r) {
        return okOf(ObjectOps::debugMoveAnchor(v, integerArg(r, "index", 0), integerArg(r, "k", 0),
                                               A::numberCountingFlags(r, "dx", 0),
                                               A::numberCountingFlags(r, "dy", 0)));
    });
    bodies["curveShape"] = onCanvas(curveShape);
    bodies["toggleAnchor"] = onCanvas([](CanvasView &v, const json &r) {
        return okOf(
            ObjectOps::debugToggleAnchorCurve(v, integerArg(r, "index", 0), integerArg(r, "k", 0)));
    });
    bodies["selectAnchor"] = onCanvas([](CanvasView &v, const json &r) {
        return okOf(
            ObjectOps::debugSelectAnchor(v, integerArg(r, "index", 0), integerArg(r, "k", 0)));
    });
    bodies["anchorsDump"] = onCanvas([](CanvasView &v, const json &r) {
        json dump = ObjectOps::debugAnchorsDump(v, integerArg(r, "index", 0));
        dump["ok"] = true;
        return dump;
    });
}

} // namespace pictavo::ObjectCommands
