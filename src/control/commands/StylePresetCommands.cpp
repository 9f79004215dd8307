/*
 * Answers the control commands that read, copy and apply annotation styles, and enters each body
 * in the command table. Most bodies go through presetBody and are handed an editor;
 * listStylePresets and setStyle take the whole context, since the first reads only the preset
 * store and the second answers a missing editor with its own text. Indices are positions in the
 * document's annotation list at the time of the call. Bad input is handled unevenly: some bodies
 * refuse it, others still reply "ok" and change nothing, so a caller has to read the rest of the
 * reply.
 */
#include "control/commands/StylePresetCommands.h"

#include "canvas/CanvasView.h"
#include "canvas/automation/BulkConfig.h"
#include "canvas/automation/OptionReaders.h"
#include "canvas/automation/Probes.h"
#include "canvas/automation/TextStylePreset.h"
#include "canvas/setters/PenSetters.h"
#include "control/args/ArgTables.h"
#include "control/args/FailureReply.h"
#include "control/args/IntList.h"
#include "control/commands/CommandHost.h"
#include "control/commands/EditorBody.h"
#include "control/commands/ReplyDecorations.h"
#include "document/presets/AnnoPresetStore.h"
#include "editor/inspector/StyleControlBinding.h"
#include "editor/inspector/StylePresetActions.h"
#include "editor/inspector/StylePresetControl.h"

namespace pictavo::StylePresetCommands {

namespace {

using json = nlohmann::json;
namespace A = OptionReaders;

// The dispatcher's targeting keys: never reported as ignored.
const ArgTables::KeySet targetingKeys{"index", "indices", "id"};

// The redraw is left to onEditor through AfterBody::redraw, so no body wrapped here calls
// refresh(); setStyle is registered bare and does it itself.
template <class F> CommandBody presetBody(F body) {
    return onEditor(body, AfterBody::redraw);
}

// An index outside the list is no error: the reply is still "ok" with an empty "style" object. A
// missing "index" reads annotation 0.
json styleSummary(CommandEditor &e, const json &r) {
    const auto &list = e.canvas().document().annotations();
    const std::int64_t index = A::integer(r, "index", 0);
    json style = json::object();
    if (index >= 0 && static_cast<std::size_t>(index) < list.size()) {
        const Annotation &a = list[static_cast<std::size_t>(index)];
        style = {{"filled", a.filled},
                 {"textBoxStyle", a.textBoxStyle},
                 {"strokeEnabled", a.strokeEnabled},
                 {"outlineWidth", a.outlineWidth},
                 {"outline2Width", a.outline2Width},
                 {"fillOpacity", a.fillOpacity},
                 {"strokeOpacity", a.strokeOpacity},
                 {"fontWeight", a.fontWeight},
                 {"lineSpacingMul", a.lineSpacingMul}};
    }
    return {{"ok", true}, {"style", style}};
}

// A "from" outside the list changes nothing and still replies "ok"; a missing one means annotation
// 0.
json applyStyleFrom(CommandEditor &e, const json &r) {
    CanvasView &view = e.canvas();
    const auto &list = view.document().annotations();
    const std::int64_t from = A::integer(r, "from", 0);
    if (from >= 0 && static_cast<std::size_t>(from) < list.size()) {
        // A copy, not a reference into the list, so the values stay fixed while applyAnnoPreset
        // works on the document that owns the list.
        const Annotation source = list[static_cast<std::size_t>(from)];
        view.applyAnnoPreset(source, source.tool);
    }
    return {{"ok", true}};
}

// The tool of a "tool" code; the text tool for anything else.
Tool presetTool(const json &r) {
    const auto code = A::wholeNumber(r, "tool");
    const auto tool = code ? ToolInfo::fromRaw(*code) : std::nullopt;
    return tool.value_or(Tool::text);
}

json listStylePresets(CommandContext &c) {
    const Tool tool = presetTool(c.request);
    json names = json::array();
    for (const auto &entry : AnnoPresetStore::visible(tool))
        names.push_back(AnnoPresetStore::name(entry).toStdString());
    // The tool really used is sent back, so a caller whose code fell back to text can tell.
    return {{"ok", true}, {"tool", ToolInfo::rawValue(tool)}, {"presets", names}};
}

json applyStylePresetNamed(CommandEditor &e, const json &r) {
    const std::string name = A::string(r, "name", "");
    if (name.empty())
        return failureReply("missing name");
    // A missing index becomes -1 and is left for the preset call to refuse. That call returns one
    // bool for an unknown name and a bad index alike, hence the shared message.
    const std::int64_t index = A::wholeNumber(r, "index").value_or(-1);
    if (!StylePresetActions(e.canvas())
             .debugApplyAnnoPresetNamed(QString::fromStdString(name), index))
        return failureReply("Preset '" + name + "' not found or index is invalid");
    json rect = Probes::debugAnnoRect(e.canvas(), index);
    rect["ok"] = true;
    return rect;
}

// The callback holds the editor by reference. Callers use the control as a temporary within a
// single return statement, while the editor is still alive.
StylePresetControl presetControl(CommandEditor &e) {
    return StylePresetControl(e.canvas(), e.debugPresetGrids(),
                              [&e] { e.debugSyncObjectControls(); });
}

json saveStyle(CommandEditor &e, const json &) {
    return presetControl(e).debugSaveStylePreset();
}

// A missing "index" means preset 0 here, unlike the -1 in applyStylePresetNamed and configAnno.
json applyStylePreset(CommandEditor &e, const json &r) {
    return presetControl(e).debugApplyStylePreset(A::wholeNumber(r, "index").value_or(0));
}

// A count that is no number counts as 0; so does a negative or non-finite one.
double popRequest(const json &r, const char *key) {
    // Only the type is checked at this point: a missing key or a string gives 0, while -3 is
    // handed on to debugPopCustomStyles as it stands.
    const json *v = A::find(r, key);
    return v && v->is_number() ? v->get<double>() : 0;
}

json popStyle(CommandEditor &e, const json &r) {
    return presetControl(e).debugPopCustomStyles(popRequest(r, "shape"), popRequest(r, "line"));
}

// "style": a whole number, required. Without an editor or a whole "style" the arguments are
// what is wrong.
json setStyle(CommandContext &c) {
    CommandEditor *editor = c.host.debugCurrent();
    const auto code = A::wholeNumber(c.request, "style");
    if (!editor || !code)
        return failureReply("bad args");
    TextStylePreset::debugSetStyle(editor->canvas(), *code);
    editor->canvas().refresh();
    return {{"ok", true}};
}

json gradPicker(CommandEditor &e, const json &r) {
    e.debugOpenGradientPicker(A::boolean(r, "fill", true));
    return {{"ok", true}};
}

// Takes no index: the colour goes to the pen target that StyleControlBinding picks for the view. A
// missing channel counts as 0, so {"r": 1} gives 1, 0, 0.
json setSelColor(CommandEditor &e, const json &r) {
    CanvasView &view = e.canvas();
    PenSetters::applyColor(
        view.styles(), StyleControlBinding::targetsFor(view).pen,
        Color::rgba(A::number(r, "r", 0), A::number(r, "g", 0), A::number(r, "b", 0)));
    return {{"ok", true}};
}

// Applies the same request to each index in turn and skips those the audit call refuses. One
// success is enough for "ok": with [0, 99, 2] and 99 refused, "applied" is 2.
json configAnnoBatch(CanvasView &view, const json &r, const std::vector<std::int64_t> &indices) {
    std::int64_t applied = 0;
    std::optional<ConfigApplyResult> first;
    json invalidByIndex = json::object();
    for (std::int64_t index : indices) {
        auto result = BulkConfig::debugConfigAnnoAudited(view, index, r);
        if (!result)
            continue;
        ++applied;
        if (!result->invalid.empty())
            invalidByIndex[std::to_string(index)] = result->invalid;
        // Has to stay after the reads of result->invalid, because the move empties the result.
        // Ignored keys are reported from this first applied target only.
        if (!first)
            first = std::move(result);
    }
    json reply{{"ok", applied > 0}, {"applied", applied}};
    if (applied == 0)
        reply["error"] = "no valid indices (annoSummary re-lists current indices)";
    if (first) {
        std::vector<std::string> ignored;
        // Keys that address the target or belong to the transport were used elsewhere, so
        // reporting them as ignored would mislead.
        for (const std::string &key : first->ignored)
            if (!targetingKeys.count(key) && !ArgTables::transportKeys().count(key))
                ignored.push_back(key);
        if (!ignored.empty())
            reply["ignoredKeys"] = ignored;
    }
    if (!invalidByIndex.empty())
        reply["invalidKeysByIndex"] = invalidByIndex;
    return reply;
}

json configAnno(CommandEditor &e, const json &r) {
    CanvasView &view = e.canvas();
    // A non-empty "indices" wins over "index"; an empty or unreadable list falls through to the
    // single target.
    if (const auto indices = intList(A::find(r, "indices")); indices && !indices->empty())
        return configAnnoBatch(view, r, *indices);
    const std::int64_t index = A::wholeNumber(r, "index").value_or(-1);
    const auto result = BulkConfig::debugConfigAnnoAudited(view, index, r);
    if (!result)
        return failureReply("bad index " + std::to_string(index));
    // The annotation is probed after the change, so the rectangle in the reply is the one that
    // results from it.
    json reply = Probes::debugAnnoRect(view, index);
    reply["ok"] = true;
    reply["index"] = index;
    return ReplyDecorations::withID(
        ReplyDecorations::attachAudit(std::move(reply), *result, targetingKeys), e, index);
}

} // namespace

void add(CommandBodies &bodies) {
    bodies["styleSummary"] = presetBody(styleSummary);
    bodies["applyStyleFrom"] = presetBody(applyStyleFrom);
    bodies["listStylePresets"] = listStylePresets;
    bodies["applyStylePresetNamed"] = presetBody(applyStylePresetNamed);
    bodies["saveStyle"] = presetBody(saveStyle);
    bodies["applyStylePreset"] = presetBody(applyStylePreset);
    bodies["popStyle"] = presetBody(popStyle);
    bodies["gradPicker"] = presetBody(gradPicker);
    bodies["setStyle"] = setStyle;
    bodies["setSelColor"] = presetBody(setSelColor);
    bodies["configAnno"] = presetBody(configAnno);
}

} // namespace pictavo::StylePresetCommands
