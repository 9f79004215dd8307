/*
 * Builds a scene in stages: the request is checked, the canvas is sized, the items are created in
 * array order, and the file is exported last. The index that creation returns is what the later
 * steps of an item address, and each step that may change the item's extent reads "rect" again. A
 * failure before the undo snapshot refuses the whole request; after it, "ok" stays true and the
 * trouble is told in the item's result or in "warnings".
 */
#include "control/commands/SceneCommands.h"

#include "canvas/CanvasView.h"
#include "canvas/automation/BulkConfig.h"
#include "canvas/automation/ObjectIds.h"
#include "canvas/automation/OptionReaders.h"
#include "canvas/automation/Probes.h"
#include "control/args/FailureReply.h"
#include "control/args/JsonDescribe.h"
#include "control/args/KeyEntry.h"
#include "control/args/MessageError.h"
#include "control/commands/CommandHost.h"
#include "control/commands/JapaneseWrap.h"
#include "control/commands/KeyframeCommands.h"
#include "control/commands/ReplyDecorations.h"
#include "control/commands/SceneBuilder.h"
#include "document/text/ResolvedFont.h"

#include <algorithm>

namespace pictavo::SceneCommands {

namespace {

using json = nlohmann::json;
namespace A = OptionReaders;

// None stands both for a missing key and for a value boundedNumber does not accept, so callers
// treat the two alike.
std::optional<double> sceneNumber(const json &r, const char *key) {
    const json *v = A::find(r, key);
    return v ? A::boundedNumber(*v) : std::nullopt;
}

// Breaks the item's text to "wrapW" and writes it back over the annotation's text. Text that
// already holds a line break keeps its own lines, and a width of 10 or less is ignored.
void wrapItemText(CommandEditor &editor, std::int64_t index, const json &item, json &result) {
    const auto wrapW = sceneNumber(item, "wrapW");
    const json *text = A::find(item, "text");
    const auto &list = editor.canvas().document().annotations();
    if (!wrapW || !(*wrapW > 10) || !text || !text->is_string() ||
        text->get_ref<const std::string &>().find('\n') != std::string::npos ||
        std::size_t(index) >= list.size())
        return;
    // The font is read from the created annotation, not from the item, so the width is measured
    // with the styling applied so far.
    const QFont font = resolvedFont(list[std::size_t(index)]);
    const auto wrapped =
        wrapJapanese(QString::fromStdString(text->get<std::string>()), font, *wrapW);
    if (!wrapped)
        return;
    // New line breaks change the text's extent, so the rect stored earlier must be read again.
    BulkConfig::debugConfigAnno(editor.canvas(), index, {{"text", wrapped->toStdString()}});
    result["rect"] = Probes::debugAnnoRect(editor.canvas(), index);
    result["wrapped"] = wrapped->toStdString();
}

json sceneItem(CommandEditor &editor, const json &item) {
    CanvasView &view = editor.canvas();
    auto [index, extra] = SceneBuilder::sceneAddObject(editor, item);
    json result{{"index", index}};
    for (auto &[key, value] : extra.items())
        result[key] = value;
    // Without an annotation there is nothing to address; the result then holds the index and
    // whatever sceneAddObject reported.
    if (index < 0)
        return result;
    result["rect"] = Probes::debugAnnoRect(view, index);
    result["id"] = editor.objectIds().debugUID(index);
    // The preset comes before wrapping and fitting, because both depend on how the text is styled.
    if (const json *preset = A::find(item, "preset");
        preset && preset->is_string() && !preset->get_ref<const std::string &>().empty()) {
        const std::string &name = preset->get_ref<const std::string &>();
        if (editor.debugApplyAnnoPresetNamed(name, index)) {
            result["preset"] = name;
            result["rect"] = Probes::debugAnnoRect(view, index);
        } else {
            // An unknown preset is only noted: the annotation stays, and wrapping, fitting and
            // keys still follow.
            result["presetError"] = "Preset '" + name + "' not found (list with listStylePresets)";
        }
    }
    wrapItemText(editor, index, item, result);
    if (const auto maxW = sceneNumber(item, "maxW"); maxW && *maxW > 10) {
        // The fit starts from the item's "size", or from 24 without one.
        if (const auto fitted =
                SceneBuilder::fitFontSize(editor, index, A::number(item, "size", 24), *maxW))
            result["fittedFontSize"] = *fitted;
        result["rect"] = Probes::debugAnnoRect(view, index);
    }
    if (const json *keys = A::find(item, "keys")) {
        // A rejected key batch must not end the loop over the items, so its message is kept in
        // this item's result.
        try {
            json batch =
                KeyframeCommands::applyKeyBatch(editor, index, parseKeyEntries(keys, "keys"));
            result["keyCount"] = batch["keyCount"];
            result["keyIndices"] = batch["keyIndices"];
        } catch (const MessageError &error) {
            result["keysError"] = error.message;
        }
    }
    return result;
}

json buildScene(CommandEditor &editor, const json &r) {
    const json *objects = A::find(r, "objects");
    if (!objects || !objects->is_array() ||
        !std::all_of(objects->begin(), objects->end(),
                     [](const json &item) { return item.is_object(); }))
        return failureReply("objects required");
    if (auto message = SceneBuilder::validateSceneObjects(*objects))
        return failureReply(*message);
    // Both sides are checked before recordUndo, so a refused request leaves no snapshot behind.
    for (const char *key : {"canvasW", "canvasH"})
        if (auto refusal = canvasSideRefusal(r, key))
            return failureReply(*refusal);
    editor.canvas().document().recordUndo();
    // One side is enough; the other is passed on as none.
    if (A::find(r, "canvasW") || A::find(r, "canvasH"))
        editor.debugFixCanvas(sceneNumber(r, "canvasW"), sceneNumber(r, "canvasH"),
                              A::number(r, "alignX", 0), A::number(r, "alignY", 0));
    json results = json::array();
    for (const json &item : *objects)
        results.push_back(sceneItem(editor, item));
    // Counted here because the results are moved into the reply just below.
    const auto keysErrors = std::count_if(
        results.begin(), results.end(), [](const json &res) { return res.contains("keysError"); });
    json reply = ReplyDecorations::withIgnored(
        {{"ok", true}, {"objects", std::move(results)}}, r,
        {"objects", "canvasW", "canvasH", "alignX", "alignY", "exportPath"});
    if (keysErrors > 0)
        reply["warnings"] = json::array({std::to_string(keysErrors) +
                                         " object(s) were created but their keys were rejected "
                                         "\xE2\x80\x94 see keysError"});
    if (const json *path = A::find(r, "exportPath"); path && path->is_string()) {
        const std::string &file = path->get_ref<const std::string &>();
        const bool exported = editor.debugExport(file, false);
        reply["exported"] = exported;
        if (!exported) {
            // The array may already hold the message about rejected keys, which must not be
            // overwritten.
            if (!reply.contains("warnings"))
                reply["warnings"] = json::array();
            reply["warnings"].push_back("export to " + file +
                                        " failed \xE2\x80\x94 objects were created, only the "
                                        "file write failed");
        }
        reply["exportPath"] = file;
    }
    return reply;
}

} // namespace

std::optional<std::string> canvasSideRefusal(const json &request, const char *key) {
    const json *v = A::find(request, key);
    if (!v || !v->is_number())
        return std::nullopt;
    const double side = v->get<double>();
    // Both ends are allowed: 1 and 16384 pass, 0.5 and 16385 are refused. The message below spells
    // the limit out, so it must change together with maxCanvasSide.
    if (side >= 1 && side <= maxCanvasSide)
        return std::nullopt;
    return std::string(key) + ": expected a number within 1..16384 (got " + describe(*v) + ")";
}

void add(CommandBodies &bodies) {
    bodies["buildScene"] = [](CommandContext &c) -> json {
        CommandEditor *editor = c.host.debugCurrent();
        if (!editor)
            return failureReply("no editor");
        return buildScene(*editor, c.request);
    };
}

} // namespace pictavo::SceneCommands
