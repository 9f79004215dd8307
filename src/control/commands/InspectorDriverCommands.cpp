/*
 * Answers requests about the inspector by taking the target editor's views, running an
 * InspectorProbes function on them and returning its JSON. Most bodies go through onViews, which
 * deals with an editor that has no views; those that need something else from the editor, or a
 * reply of another shape, use onEditor directly. The halftone dump is the one that leaves the
 * inspector: it asks the canvas for a picture, encodes it and writes it to disk, with a refusal of
 * its own for each step that fails.
 */
#include "control/commands/InspectorDriverCommands.h"

#include "canvas/CanvasView.h"
#include "canvas/automation/OptionReaders.h"
#include "control/args/FailureReply.h"
#include "control/commands/EditorBody.h"
#include "document/payload/PngEncode.h"
#include "editor/inspector/InspectorProbes.h"
#include "platform/AtomicFile.h"
#include "platform/DebugLog.h"

#include <filesystem>

namespace pictavo::InspectorDriverCommands {

namespace {

using json = nlohmann::json;
namespace A = OptionReaders;

constexpr const char *noViews = "the editor has no inspector (no window)";
constexpr const char *noPanel =
    "the inspector does not show what this command needs (no panel, window or scroll area)";

// A body on the target editor's inspector views; an editor without them answers so.
template <class F> CommandBody onViews(F body) {
    // The closure keeps its own copy of `body`, because it runs long after onViews has returned.
    // The views are asked for on each request, so none are kept from an earlier one.
    return onEditor([body](CommandEditor &e, const json &request) -> json {
        const std::optional<InspectorViews> views = e.debugInspectorViews();
        if (!views)
            return failureReply(noViews);
        return withReason(body(*views, request), noPanel);
    });
}

QString text(const json &request, const char *key) {
    return QString::fromStdString(A::string(request, key, ""));
}

// The card halftone's pipeline stage as a PNG, written atomically: a link planted at the path
// is replaced, never written through.
json halftoneDump(CanvasView &canvas, const std::string &path, int stage) {
    if (path.empty())
        return failureReply("path is empty");
    const QImage image =
        canvas.cardImages().debugHalftoneStage(canvas.document(), canvas.viewState(), stage);
    // A null image is not sent to the encoder; it and a failed encoding both end as an empty `png`
    // and share the refusal below.
    const std::optional<QByteArray> png = image.isNull() ? std::nullopt : PngEncode::encode(image);
    if (!png) {
        DebugLog::log("htDump: stage " + std::to_string(stage) + " gave no picture");
        return failureReply("halftone stage " + std::to_string(stage) +
                            " gave no picture (no card halftone in this document)");
    }
    std::string error;
    // The view gets its length explicitly because PNG data contains zero bytes: made from the
    // pointer alone, it would end after the eight signature bytes.
    if (!writeFileAtomically(std::filesystem::path(path),
                             std::string_view(png->constData(), std::size_t(png->size())),
                             &error)) {
        DebugLog::log("htDump: cannot write " + path + ": " + error);
        return failureReply("cannot write " + path + ": " + error);
    }
    return {{"ok", true}, {"path", path}};
}

} // namespace

void add(CommandBodies &bodies) {
    bodies["accordionToggle"] = onViews([](const InspectorViews &v, const json &r) {
        return InspectorProbes::toggleAccordion(v, text(r, "title"));
    });
    bodies["accordionDump"] = onViews(
        [](const InspectorViews &v, const json &) { return InspectorProbes::accordionDump(v); });
    bodies["chipPin"] = onViews([](const InspectorViews &v, const json &r) {
        return InspectorProbes::chipPin(v, text(r, "id"));
    });
    bodies["iv2Frames"] = onViews(
        [](const InspectorViews &v, const json &) { return InspectorProbes::iv2Frames(v); });
    bodies["segProbe"] =
        onViews([](const InspectorViews &v, const json &) { return InspectorProbes::segProbe(v); });
    bodies["alignProbe"] = onViews(
        [](const InspectorViews &v, const json &) { return InspectorProbes::alignProbe(v); });
    // Not built on onViews, since the refusal for an editor without views must also carry the
    // requested name under "view".
    bodies["viewProbe"] = onEditor([](CommandEditor &e, const json &r) -> json {
        const std::string name = A::string(r, "name", "");
        const std::optional<InspectorViews> views = e.debugInspectorViews();
        if (!views)
            return json{{"ok", false}, {"view", name}, {"error", noViews}};
        return withReason(InspectorProbes::viewProbe(*views, name),
                          "no view named " + name + " in the editor's window");
    });
    bodies["inspectorScroll"] = onViews([](const InspectorViews &v, const json &r) {
        return InspectorProbes::inspectorScroll(v, A::number(r, "y", -1));
    });
    bodies["fitState"] = onEditor([](CommandEditor &e, const json &) -> json {
        json state = e.debugFitState();
        // Tested before "ok" is set, because after that the object could no longer be empty.
        if (state.empty())
            return failureReply("the editor has no canvas fit to report");
        state["ok"] = true;
        return state;
    });
    bodies["htDump"] = onEditor([](CommandEditor &e, const json &r) -> json {
        const json *given = A::find(r, "path");
        // A path of the wrong type is refused instead of falling back to the default file. An
        // empty string passes here and is refused by halftoneDump.
        if (given && !given->is_string())
            return failureReply("path must be a string: the PNG file to write");
        const std::string path = given ? given->get<std::string>() : "/tmp/ht.png";
        // Clamped while still 64 bits wide, then narrowed: 4294967299 becomes 4, where narrowing
        // first would have wrapped it to 3. A stage of -9 becomes -1.
        const auto stage = int(std::clamp<std::int64_t>(A::integer(r, "stage", 3), -1, 4));
        return halftoneDump(e.canvas(), path, stage);
    });
}

} // namespace pictavo::InspectorDriverCommands
