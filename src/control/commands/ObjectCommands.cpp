/*
 * Registers the commands that act on single canvas objects, their masks, anchors and background
 * cut-outs, each as a body stored under its command name. Most bodies are wrapped by onCanvas,
 * which finds the current editor at call time and passes on its canvas and the request. The
 * operations themselves live in ObjectOps and MattingOps; the code here reads arguments, supplies
 * defaults and turns a plain refusal into a readable failure reply.
 */
#include "control/commands/ObjectCommands.h"

#include "canvas/CanvasView.h"
#include "canvas/automation/MattingOps.h"
#include "canvas/automation/ObjectIds.h"
#include "canvas/automation/ObjectOps.h"
#include "canvas/automation/OptionReaders.h"
#include "control/args/FailureReply.h"
#include "control/commands/CommandHost.h"
#include "media/MattingStore.h"

#include <cmath>

namespace pictavo::ObjectCommands {

namespace {

using json = nlohmann::json;
namespace A = OptionReaders;

// Gives the fallback for a missing key as well as for a value that is not a whole number, so a
// caller cannot tell the two apart.
std::int64_t integerArg(const json &request, const char *key, std::int64_t fallback) {
    return A::wholeNumber(request, key).value_or(fallback);
}

// The reply of an operation that either applies or not; `why` says what a refusal means.
json okOf(bool result, const json &r, const std::string &why) {
    if (result)
        return {{"ok", true}};
    // A refused moveAnchor on index 3 reads "index 3: no anchor k there (annoSummary lists the
    // indices and kinds)".
    return failureReply("index " + std::to_string(integerArg(r, "index", 0)) + ": " + why +
                        " (annoSummary lists the indices and kinds)");
}

// A body of the target editor's canvas; "no editor" without one.
template <class F> CommandBody onCanvas(F body) {
    // The wrapper keeps a copy of the body but no editor: the current one is looked up on each
    // call, so a command follows the user from one editor to the next.
    return [body](CommandContext &c) -> json {
        CommandEditor *editor = c.host.debugCurrent();
        if (!editor)
            return failureReply("no editor");
        return body(editor->canvas(), c.request);
    };
}

// Separates three failures, each with its own text: no index, an index outside the list, and an
// object that cannot be curved.
json curveShape(CanvasView &view, const json &r) {
    const auto index = A::wholeNumber(r, "index");
    if (!index)
        return failureReply("missing index (or id)");
    const auto &list = view.document().annotations();
    const auto count = static_cast<std::int64_t>(list.size());
    // Must come before the element access below, which does no bounds check. With 4 annotations
    // the valid indices are 0 to 3, so 4 and -1 both end here.
    if (*index < 0 || *index >= count)
        return failureReply("bad index " + std::to_string(*index) + " (annotation count " +
                            std::to_string(count) + ")");
    if (ObjectOps::debugCurveShape(view, *index))
        return {{"ok", true}, {"index", *index}};
    // The escapes are the UTF-8 bytes of a long dash. The space after them matters: a hex escape
    // runs on through any hex digit, so an "a" directly behind it would be read as part of the
    // last byte.
    return failureReply("index " + std::to_string(*index) + " (" +
                        ToolInfo::caseName(list[static_cast<std::size_t>(*index)].tool) +
                        ") cannot be curved \xE2\x80\x94 applies to shapes/polygons");
}

// The base photo's background removed with the built-in mask; blank and video canvases have
// no base photo to cut.
json removeBg(CommandEditor &editor) {
    // The canvas kind is read from the file info and refused here, before the mask is tried, so
    // each unsuitable canvas gets a text pointing to the commands for image objects.
    const json info = editor.debugCurrentFileInfo();
    const json *kind = A::find(info, "kind");
    const bool blank = (kind && kind->is_string() && kind->get<std::string>() == "blank") ||
                       A::boolean(info, "blankVideo", false);
    // Tested before the video case: a canvas of kind "video" with "blankVideo" set gets the
    // blank-canvas reply.
    if (blank)
        return failureReply("no base photo to mask on this canvas (blank canvas) \xE2\x80\x94 for "
                            "image objects use removeObjectBg {index} / setMatting {index, model}");
    if (kind && kind->is_string() && kind->get<std::string>() == "video")
        return failureReply("removeBg works on the screenshot base of an image canvas, not on "
                            "video \xE2\x80\x94 for video/image objects use removeObjectBg "
                            "{index} / setMatting {index, model}");
    // By now blank and video canvases are ruled out, so a refusal is reported as a mask without a
    // subject.
    if (!MattingOps::debugRemoveBackgroundCard(editor.canvas()))
        return failureReply("background removal found no foreground subject in the base photo "
                            "(Vision mask empty) \xE2\x80\x94 try setMatting {index, model} on an "
                            "image object, or a different model");
    return {{"ok", true},
            {"note", "base photo background removed (non-destructive; restore with "
                     "restoreObjectBg / undo)"}};
}

// Needs no editor: the rows come from the model store, and each tells whether the model is ready
// and whether it can be downloaded.
json mattingModels() {
    json models = json::array();
    for (const MattingStore::MenuRow &row : MattingStore::menuList())
        models.push_back({{"id", row.id},
                          {"name", row.name.toStdString()},
                          {"ready", row.ready},
                          {"downloadable", row.downloadable},
                          {"sizeMB", row.sizeMB}});
    return {{"ok", true}, {"models", models}};
}

} // namespace

// Fills the table once; the lambdas hold no state of their own and take everything from the
// context they are called with.
void add(CommandBodies &bodies) {
    // Not wrapped by onCanvas, because removeBg also needs the editor's file info, not just its
    // canvas.
    bodies["removeBg"] = [](CommandContext &c) -> json {
        CommandEditor *editor = c.host.debugCurrent();
        return editor ? removeBg(*editor) : failureReply("no editor");
    };
    // Looks up the editor itself, since the operation takes the editor's object ids besides the
    // canvas.
    bodies["restoreObjectBg"] = [](CommandContext &c) -> json {
        CommandEditor *editor = c.host.debugCurrent();
        if (!editor)
            return failureReply("no editor");
        // The result goes straight into "ok", so a refusal carries no text from here. A missing
        // index becomes -1 rather than 0, which would name the first annotation.
        return {{"ok", MattingOps::debugRestoreObjectBg(editor->canvas(), editor->objectIds(),
                                                        integerArg(c.request, "index", -1))}};
    };
    bodies["mattingModels"] = [](CommandContext &) { return mattingModels(); };
    // Doubles the size request by default: without "scale" the operation is given 2.
    bodies["upscaleObject"] = onCanvas([](CanvasView &v, const json &r) -> json {
        return {{"ok", MattingOps::debugUpscaleObject(v, integerArg(r, "index", -1),
                                                      A::numberCountingFlags(r, "scale", 2))}};
    });
    bodies["linkInfo"] = onCanvas([](CanvasView &v, const json &r) {
        return withReason(ObjectOps::debugLinkInfo(v, integerArg(r, "index", 0)),
                          "bad index " + std::to_string(integerArg(r, "index", 0)));
    });
    // Here and in the commands below that default to 0, a request without a whole "index" acts on
    // the first annotation.
    bodies["setMaskShape"] = onCanvas([](CanvasView &v, const json &r) {
        return okOf(
            ObjectOps::debugSetMaskShape(v, integerArg(r, "index", 0), integerArg(r, "shape", 0)),
            r, "not a mask, or not a known shape");
    });
    // Takes two positions in the same list: the object to clip and the mask. A refusal names both,
    // such as "index 4: cannot be clipped to maskIndex 2".
    bodies["clipToObject"] = onCanvas([](CanvasView &v, const json &r) {
        return okOf(
            ObjectOps::debugClipToObject(v, integerArg(r, "index", 0),
                                         integerArg(r, "maskIndex", 0)),
            r, "cannot be clipped to maskIndex " + std::to_string(integerArg(r, "maskIndex", 0)));
    });
    bodies["releaseClip"] = onCanvas([](CanvasView &v, const json &r) {
        return okOf(ObjectOps::debugReleaseClip(v, integerArg(r, "index", 0)), r,
                    "no annotation there, or it is not clipped");
    });
    // Leaving out "on" switches the contrast on; turning it off needs an explicit false.
    bodies["setAutoContrast"] = onCanvas([](CanvasView &v, const json &r) {
        return okOf(ObjectOps::debugSetAutoContrast(v, integerArg(r, "index", 0),
                                                    A::boolean(r, "on", true)),
                    r, "no annotation there, or auto contrast does not apply to it");
    });
    // The whole request is passed on, so the operation reads its own options from it and new ones
    // need no change here.
    bodies["setSilhouette"] = onCanvas([](CanvasView &v, const json &r) {
        return okOf(ObjectOps::debugSetSilhouette(v, integerArg(r, "index", -1), r), r,
                    "no annotation there, or a silhouette does not apply to it");
    });
    bodies["convertAnchors"] = onCanvas([](CanvasView &v, const json &r) {
        return okOf(ObjectOps::debugConvertAnchors(v, integerArg(r, "index", 0)), r,
                    "no annotation there, or it has no anchors to convert");
    });
    // "k" picks the anchor within the object. dx and dy each default to 0, so a request may give
    // just one axis.
    bodies["moveAnchor"] = onCanvas([](CanvasView &v, const json &r) {
        return okOf(ObjectOps::debugMoveAnchor(v, integerArg(r, "index", 0), integerArg(r, "k", 0),
                                               A::numberCountingFlags(r, "dx", 0),
                                               A::numberCountingFlags(r, "dy", 0)),
                    r, "no anchor k there");
    });
    // The function already has the signature onCanvas expects, and it builds its own failure texts
    // instead of using okOf.
    bodies["curveShape"] = onCanvas(curveShape);
    bodies["toggleAnchor"] = onCanvas([](CanvasView &v, const json &r) {
        return okOf(
            ObjectOps::debugToggleAnchorCurve(v, integerArg(r, "index", 0), integerArg(r, "k", 0)),
            r, "no anchor k there");
    });
    bodies["selectAnchor"] = onCanvas([](CanvasView &v, const json &r) {
        return okOf(
            ObjectOps::debugSelectAnchor(v, integerArg(r, "index", 0), integerArg(r, "k", 0)), r,
            "no anchor k there");
    });
    bodies["anchorsDump"] = onCanvas([](CanvasView &v, const json &r) {
        json dump = ObjectOps::debugAnchorsDump(v, integerArg(r, "index", 0));
        // Added to the object the operation returned. Indexing by a string key works on a JSON
        // object or null, so the dump must not become an array.
        dump["ok"] = true;
        return dump;
    });
}

} // namespace pictavo::ObjectCommands
