/*
 * Fills the command table with bodies that select, delete, arrange, resize and probe annotations.
 * Most of them read their arguments with a fallback, call one canvas helper and turn its result
 * into JSON; the longer ones are functions of their own. The document's selection is the state
 * they share: several commands first make "indices" the selection and then run an operation that
 * works on whatever is selected. Replies that report geometry or counts after a change read them
 * once the change is done.
 */
#include "control/commands/SelectionCommands.h"

#include "canvas/CanvasView.h"
#include "canvas/automation/AnnotationSummary.h"
#include "canvas/automation/CardProbes.h"
#include "canvas/automation/GeometryOps.h"
#include "canvas/automation/ObjectIds.h"
#include "canvas/automation/OptionReaders.h"
#include "canvas/automation/Probes.h"
#include "canvas/automation/SelectionOps.h"
#include "canvas/automation/TextEditingProbe.h"
#include "canvas/interaction/Alignment.h"
#include "canvas/interaction/Arrangement.h"
#include "canvas/interaction/HitTesting.h"
#include "canvas/interaction/ShapeUnion.h"
#include "canvas/interaction/text/InCanvasTextEditor.h"
#include "canvas/setters/TransformSetters.h"
#include "control/args/FailureReply.h"
#include "control/args/IntList.h"
#include "control/args/JsonDescribe.h"
#include "control/commands/CommandHost.h"
#include "control/commands/EditorBody.h"
#include "control/commands/ReplyDecorations.h"
#include "editor/framing/FramingApply.h"
#include "editor/window/EditorSelectionCommands.h"
#include "platform/BoundedJson.h"

#include <QChar>
#include <QFileInfo>
#include <cmath>
#include <set>

namespace pictavo::SelectionCommands {

namespace {

using json = nlohmann::json;
namespace A = OptionReaders;
using ReplyDecorations::withIgnored;

// The common reply of commands with nothing to report; here "ok" means that the call was made, not
// that it changed something.
const json selOk = {{"ok", true}};

// Four plain numbers in braces become a JSON array, so a rectangle reads [x, y, width, height].
json rectJson(const QRectF &r) {
    return {r.x(), r.y(), r.width(), r.height()};
}

// Signed, so that it has the same type as the -1 that undo and redo give without an editor.
std::int64_t annotationCount(CanvasView &view) {
    return static_cast<std::int64_t>(view.document().annotations().size());
}

// A probe's dictionary with "ok" true in place of any "ok" it carried.
json probeReply(json dictionary) {
    dictionary["ok"] = true;
    return dictionary;
}

// Deletes a list or a single annotation. When "indices" can be read as a list it wins and "index"
// is not looked at; a request with neither goes down the single path with -1, which is no
// position.
json deleteAnnotations(CommandEditor &editor, const json &r) {
    CanvasView &view = editor.canvas();
    if (const auto indices = intList(A::find(r, "indices"))) {
        const std::int64_t deleted = SelectionOps::debugDeleteAnnos(view, *indices);
        view.refresh();
        // One deletion is enough for "ok". If three indices are given and two are deleted, the
        // reply is ok with "deleted" 2, so a caller that needs them all has to compare the
        // numbers.
        json reply{
            {"ok", deleted > 0}, {"deleted", deleted}, {"annotations", annotationCount(view)}};
        if (deleted == 0)
            reply["error"] = "no annotations were deleted \xE2\x80\x94 indices out of range? "
                             "(annoSummary re-lists current indices)";
        return reply;
    }
    // Draws again only where the annotation lay: a script deleting one after another must not
    // wait for whole canvases to be drawn.
    const bool success =
        SelectionOps::debugDeleteAnno(view, A::wholeNumber(r, "index").value_or(-1));
    json reply{{"ok", success}, {"annotations", annotationCount(view)}};
    if (!success)
        reply["error"] =
            "delete failed \xE2\x80\x94 index out of range (annoSummary re-lists current indices)";
    return reply;
}

// "undo" and "redo" answer without an editor too, with -1 annotations.
CommandBody historyBody(bool undo) {
    // One body serves both directions, chosen when it is registered. "ok" does not tell whether
    // there was a step to take; the caller sees the effect in the annotation count.
    return [undo](CommandContext &c) -> json {
        CommandEditor *editor = c.host.debugCurrent();
        if (!editor)
            return {{"ok", true}, {"annotations", -1}};
        if (undo)
            editor->canvas().undo();
        else
            editor->canvas().redo();
        return {{"ok", true}, {"annotations", annotationCount(editor->canvas())}};
    };
}

// Resizes the selected annotations as one box, either by a factor ("scale") or by dragging one
// corner to a point. "scale" takes precedence: once it is present, corner, x and y are neither
// required nor used.
json resizeGroup(CommandEditor &editor, const json &r) {
    CanvasView &view = editor.canvas();
    static const ArgTables::KeySet known{"indices", "corner", "x", "y", "scale"};
    // Refusals go through withIgnored as well, so they are decorated with the same known keys as a
    // successful reply.
    const auto refuse = [&r](const std::string &text) {
        return withIgnored(failureReply(text), r, known);
    };
    // The arguments are checked before anything is selected, so that a refused request changes
    // nothing.
    const json *scale = A::find(r, "scale");
    const std::optional<double> factor = A::optionalNumber(r, "scale");
    const auto corner = A::wholeNumber(r, "corner");
    const auto x = A::optionalNumber(r, "x");
    const auto y = A::optionalNumber(r, "y");
    // A "scale" that is present but cannot be read as a number is refused here and does not fall
    // back to the corner form. Both limits are allowed, so 0.05 and 20 pass and 0.04 does not.
    if (scale && (!factor || *factor < 0.05 || *factor > 20))
        return refuse("scale: expected a number within 0.05..20 (got " + describe(*scale) + ")");
    if (!scale && (!corner || *corner < 0 || *corner > 3))
        return refuse("missing/invalid corner (0..3 = TL,TR,BL,BR) \xE2\x80\x94 pass corner + x + "
                      "y, or scale=factor for a relative resize");
    if (!scale && (!x || !y))
        return refuse("missing x/y (world coordinates the corner is dragged to) \xE2\x80\x94 or "
                      "pass scale=factor instead");
    // The box is worked out from the selection, so the indices have to be selected before it is
    // known whether they can be resized. The old selection is kept to undo that step on a refusal.
    const std::set<std::int64_t> previous = view.document().selection();
    // A missing or empty list leaves the current selection as the group to resize.
    if (const auto indices = intList(A::find(r, "indices")); indices && !indices->empty())
        SelectionOps::debugSelectMulti(view, *indices);
    // Taken before the resize for two uses: no box means there is no group to resize, and the box
    // itself becomes "bboxBefore".
    const auto before = view.pointer().hitTester().groupResizeRect();
    if (!before) {
        // The selection is set back only if it really differs, so a refusal does not set it
        // needlessly.
        if (view.document().selection() != previous)
            view.document().setSelection(previous);
        return refuse("need 2+ selected, unlocked annotations (pass indices:[i, j, ...])");
    }
    // The fallbacks of corner, x and y never come into play: without "scale" the checks above have
    // already refused a request that lacks one of them.
    const bool success = scale ? GeometryOps::debugGroupScale(view, *factor)
                               : GeometryOps::debugGroupResize(view, corner.value_or(0),
                                                               x.value_or(0), y.value_or(0));
    json reply{{"ok", success}, {"bboxBefore", rectJson(*before)}};
    if (!success)
        reply["error"] = "need 2+ selected, unlocked annotations";
    // Read again after the resize, so a caller can compare it with "bboxBefore"; the key is left
    // out when there is no box.
    if (const auto after = view.pointer().hitTester().groupResizeRect())
        reply["bbox"] = rectJson(*after);
    return withIgnored(std::move(reply), r, known);
}

json moveLayer(CommandEditor &editor, const json &r) {
    CanvasView &view = editor.canvas();
    // Passed on as an optional: a request without "annIndex" reaches moveLayer with none, not with
    // position 0.
    const auto index = A::wholeNumber(r, "annIndex");
    const std::int64_t toZ = A::wholeNumber(r, "toZ").value_or(0);
    const Arrangement::LayerMove moved = Arrangement::moveLayer(view.document(), index, toZ);
    view.refresh();
    json reply{{"ok", true}, {"cardZ", moved.cardZ}, {"requestedZ", toZ}};
    // A move can give the annotation another index, so the id is looked up at the new one, after
    // the move.
    if (moved.newIndex) {
        reply["newIndex"] = *moved.newIndex;
        reply["newId"] = editor.objectIds().debugUID(*moved.newIndex);
    }
    return reply;
}

// Merges the given shapes by selecting them first, since the union works on the selection. "ok" is
// true even if nothing was merged; the caller must test "index" for -1.
json unionShapes(CommandEditor &editor, const json &r) {
    CanvasView &view = editor.canvas();
    // A missing list is passed on as an empty one, where resizeGroup would skip the call and keep
    // the current selection.
    const auto indices = intList(A::find(r, "indices")).value_or(std::vector<std::int64_t>{});
    SelectionOps::debugSelectMulti(view, indices);
    const bool merged = ShapeUnion::unionSelectedShapes(view.document());
    view.refresh();
    // The merged shape is the selection; -1 when nothing was merged.
    const auto selection = SelectionOps::debugSelectionIndices(view);
    // The size is tested before front() is taken, which would be undefined on an empty selection.
    const std::int64_t index = merged && selection.size() == 1 ? selection.front() : -1;
    return {{"ok", true}, {"index", index}};
}

json moveCard(CommandEditor &editor, const json &r) {
    CanvasView &view = editor.canvas();
    // Missing arguments are not "leave as it is": a request without them asks for alignment 0.5,
    // 0.5 and offset 0, 0.
    FramingApply(view).debugMoveCard(A::number(r, "alignX", 0.5), A::number(r, "alignY", 0.5),
                                     A::number(r, "offsetX", 0), A::number(r, "offsetY", 0));
    // The layout is taken after the move, so the card and canvas in the reply are the resulting
    // ones.
    const BGLayout layout = view.document().layout();
    return {{"ok", true},
            {"imgOrigin", GeometryOps::debugImageOriginXY(view)},
            {"ann0World", GeometryOps::debugAnnWorldStart(view, 0)},
            {"card", rectJson(layout.card)},
            {"canvas", {layout.canvas.width(), layout.canvas.height()}}};
}

// Tab is tested by itself because Unicode classes it as a control character, not as a space
// separator. The line feed is a control character too, which is why it is not trimmed, while the
// no-break space and the ideographic space are.
bool isSummarySpace(char32_t c) {
    return c == U'\t' || (QChar::category(c) == QChar::Separator_Space);
}

// The field set of an "annoSummary" request; none keeps the items whole.
std::optional<std::set<std::string>> summaryFields(const json &r, bool compact) {
    // "fields" wins over "compact". A value of another type, or an array holding something other
    // than strings, is passed over, and the choice then falls to "compact".
    if (const json *fields = A::find(r, "fields")) {
        // An empty array passes this test and gives an empty set, which is not the same as none:
        // the items are then cut down to "index" and "id".
        if (fields->is_array() && std::all_of(fields->begin(), fields->end(),
                                              [](const json &f) { return f.is_string(); }))
            return fields->get<std::set<std::string>>();
        if (fields->is_string()) {
            const auto names = summaryFieldNames(fields->get<std::string>());
            return std::set<std::string>(names.begin(), names.end());
        }
    }
    if (compact)
        return std::set<std::string>{"tool",     "text",       "x",           "y",
                                     "w",        "h",          "animTIn",     "animTOut",
                                     "videoSrc", "videoSrcIn", "videoSrcOut", "htmlDuration"};
    return std::nullopt;
}

json annoSummary(CommandEditor &editor, const json &r) {
    static const ArgTables::KeySet known{"index", "id", "fields", "compact"};
    const auto index = A::wholeNumber(r, "index");
    json items =
        AnnotationSummary::debugAnnotationSummary(editor.canvas(), editor.objectIds(), index);
    // An empty list is an error only when one annotation was asked for; without an index it is
    // simply an empty document.
    if (index && items.empty())
        return failureReply("bad index " + std::to_string(*index));
    const json *compactValue = A::find(r, "compact");
    // Only the JSON value true switches this on; 1 or "true" leaves it off.
    const bool compact = compactValue && compactValue->is_boolean() && compactValue->get<bool>();
    if (const auto fields = summaryFields(r, compact)) {
        for (json &item : items) {
            // The wanted keys are copied to a new object, which avoids erasing from the item while
            // iterating over it. "index" and "id" are kept whatever was asked, so each item can
            // still be addressed.
            json kept = json::object();
            for (auto it = item.begin(); it != item.end(); ++it)
                if (fields->count(it.key()) || it.key() == "index" || it.key() == "id")
                    kept[it.key()] = it.value();
            // Compact replies carry the file name without its folders: "/clips/day/intro.mp4"
            // becomes "intro.mp4". With "fields" alone the full path stays.
            if (compact && kept.contains("videoSrc") && kept["videoSrc"].is_string())
                kept["videoSrc"] =
                    QFileInfo(QString::fromStdString(kept["videoSrc"].get<std::string>()))
                        .fileName()
                        .toStdString();
            item = std::move(kept);
        }
    }
    return withIgnored({{"ok", true}, {"items", std::move(items)}}, r, known);
}

} // namespace

// Tries the text as JSON first and cuts it at commas otherwise. The text x, y,,w gives "x", "y"
// and "w": the empty piece is dropped by the split and the space before y by the trim.
std::vector<std::string> summaryFieldNames(const std::string &text) {
    const json parsed = BoundedJson::parse(text).value;
    if (parsed.is_array() &&
        std::all_of(parsed.begin(), parsed.end(), [](const json &f) { return f.is_string(); }))
        return parsed.get<std::vector<std::string>>();
    std::vector<std::string> names;
    const QString whole = QString::fromStdString(text);
    for (const QString &piece : whole.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // Trimming works on whole code points, so a character that takes two UTF-16 units is never
        // judged or cut by halves.
        const QList<uint> cps = piece.toUcs4();
        qsizetype from = 0, to = cps.size();
        // The bound stops the scan in a piece made of spaces only. Such a piece passed the split
        // because it was not empty, and it becomes an empty name here.
        while (from < to && isSummarySpace(cps[from]))
            ++from;
        while (to > from && isSummarySpace(cps[to - 1]))
            --to;
        names.push_back(
            QString::fromUcs4(reinterpret_cast<const char32_t *>(cps.constData()) + from, to - from)
                .toStdString());
    }
    return names;
}

// Binds each command name to its body. Bodies wrapped in onEditor receive the editor and the
// request; the others take the context and look the editor up themselves.
void add(CommandBodies &bodies) {
    bodies["select"] = [](CommandContext &c) -> json {
        CommandEditor *editor = c.host.debugCurrent();
        const auto index = A::wholeNumber(c.request, "index");
        // An index is required here, while "selectAnn" and "clickSelect" fall back to 0. A missing
        // editor and a missing index share one error.
        if (!editor || !index)
            return failureReply("bad args");
        GeometryOps::debugSelect(editor->canvas(), *index);
        return selOk;
    };
    bodies["selectAll"] = onEditor([](CommandEditor &e, const json &) {
        return EditorSelectionCommands(e.canvas()).debugSelectAll();
    });
    bodies["selectCard"] = onEditor([](CommandEditor &e, const json &) {
        return EditorSelectionCommands(e.canvas()).debugSelectCard();
    });
    bodies["selectAnn"] = onEditor([](CommandEditor &e, const json &r) {
        SelectionOps::selectForTimeline(e.canvas(), A::wholeNumber(r, "index").value_or(0));
        return selOk;
    });
    bodies["selectNone"] = onEditor([](CommandEditor &e, const json &) {
        SelectionOps::debugSelectNone(e.canvas());
        return selOk;
    });
    bodies["selectTool"] = onEditor([](CommandEditor &e, const json &r) {
        e.debugSelectTool(A::wholeNumber(r, "raw").value_or(0));
        return selOk;
    });
    // The selection is read back after the click, so the reply shows what the click made of it.
    bodies["clickSelect"] = onEditor([](CommandEditor &e, const json &r) -> json {
        SelectionOps::debugClickSelect(e.canvas(), A::wholeNumber(r, "index").value_or(0));
        return {{"ok", true}, {"selection", SelectionOps::debugSelectionIndices(e.canvas())}};
    });
    // Without "locked" the annotation is locked; unlocking needs an explicit false.
    bodies["setLocked"] = onEditor([](CommandEditor &e, const json &r) -> json {
        return {
            {"ok", SelectionOps::debugSetLocked(e.canvas(), A::wholeNumber(r, "index").value_or(0),
                                                A::boolean(r, "locked", true))}};
    });
    bodies["delete"] = onEditor(deleteAnnotations);
    bodies["undo"] = historyBody(true);
    bodies["redo"] = historyBody(false);
    bodies["count"] = onEditor([](CommandEditor &e, const json &) -> json {
        return {{"ok", true}, {"count", annotationCount(e.canvas())}};
    });
    // Sets the text alignment through the text editor's model; lining annotations up with each
    // other is "alignObjects".
    bodies["align"] = onEditor([](CommandEditor &e, const json &r) {
        e.canvas().textEditor().model().setTextAlign(A::wholeNumber(r, "a").value_or(0));
        e.canvas().refresh();
        return selOk;
    });
    bodies["alignObjects"] = onEditor([](CommandEditor &e, const json &r) -> json {
        const std::string mode = A::string(r, "mode", "");
        // The result carries two things: zero or more is the number of annotations moved, a
        // negative value is a refusal. So 0 is still ok, with "moved" 0 and no redraw, while -1
        // gives "ok" false, "moved" 0 and the error text.
        const int result = Alignment::debugAlign(
            e.canvas().document(), QString::fromStdString(mode),
            intList(A::find(r, "indices")).value_or(std::vector<std::int64_t>{}),
            QString::fromStdString(A::string(r, "relativeTo", "selection")));
        if (result > 0)
            e.canvas().refresh();
        json reply{{"ok", result >= 0}, {"mode", mode}, {"moved", std::max(0, result)}};
        if (result < 0)
            reply["error"] = "unknown mode '" + mode +
                             "', or fewer than two annotations to align (pass indices:[i, j, ...])";
        return reply;
    });
    bodies["group"] = onEditor([](CommandEditor &e, const json &r) -> json {
        const std::int64_t id = SelectionOps::debugGroup(
            e.canvas(), intList(A::find(r, "indices")).value_or(std::vector<std::int64_t>{}));
        e.canvas().refresh();
        // Only a positive id counts as a group; the id is reported either way.
        return {{"ok", id > 0}, {"groupID", id}};
    });
    bodies["rotateGroup"] = onEditor([](CommandEditor &e, const json &r) {
        // A non-empty list replaces the selection and stays selected afterwards; otherwise the
        // current selection is turned.
        if (const auto indices = intList(A::find(r, "indices")); indices && !indices->empty())
            SelectionOps::debugSelectMulti(e.canvas(), *indices);
        TransformSetters::rotateSelectionRigid(e.canvas().styles(), A::number(r, "deg", 0));
        e.canvas().refresh();
        return selOk;
    });
    bodies["resizeGroup"] = onEditor(resizeGroup);
    bodies["moveLayer"] = onEditor(moveLayer);
    bodies["union"] = onEditor(unionShapes);
    bodies["moveCard"] = onEditor(moveCard);
    // Hands on a key code, 124 when none is given, together with the state of Shift.
    bodies["arrow"] = onEditor([](CommandEditor &e, const json &r) {
        return EditorSelectionCommands(e.canvas())
            .debugArrow(A::wholeNumber(r, "code").value_or(124), A::boolean(r, "shift", false));
    });
    bodies["selInfo"] = onEditor([](CommandEditor &e, const json &) {
        return probeReply(GeometryOps::debugSelectionInfo(e.canvas()));
    });
    bodies["annoRect"] = onEditor([](CommandEditor &e, const json &r) {
        // The probe's value is the reply as it is, without probeReply. The fallback is -1, so a
        // forgotten index is not taken for the first annotation.
        return Probes::debugAnnoRect(e.canvas(), A::wholeNumber(r, "index").value_or(-1));
    });
    bodies["annoSummary"] = onEditor(annoSummary);
    // What a click would hit and where the editor's lines lie; handle drags as the mouse does.
    bodies["clickKind"] = onEditor([](CommandEditor &e, const json &r) {
        return probeReply(
            CardProbes::debugClickKind(e.canvas(), A::number(r, "x", 0), A::number(r, "y", 0)));
    });
    bodies["rotateHit"] = onEditor([](CommandEditor &e, const json &r) {
        return probeReply(
            CardProbes::debugRotateHitTest(e.canvas(), A::number(r, "x", 0), A::number(r, "y", 0)));
    });
    bodies["cardCorners"] = onEditor([](CommandEditor &e, const json &) {
        return probeReply(CardProbes::debugCardCorners(e.canvas()));
    });
    bodies["viewportInfo"] = onEditor([](CommandEditor &e, const json &) {
        return probeReply(CardProbes::debugViewportInfo(e.canvas()));
    });
    bodies["geometry"] = onEditor([](CommandEditor &e, const json &) {
        return probeReply(TextEditingProbe::debugGeometry(e.canvas()));
    });
    bodies["dragHandle"] = onEditor([](CommandEditor &e, const json &r) {
        // Missing values count as 0, so a bare request drags handle 0 to the point 0, 0.
        GeometryOps::debugDragHandle(e.canvas(), A::integer(r, "index", 0), A::number(r, "x", 0),
                                     A::number(r, "y", 0));
        return selOk;
    });
}

} // namespace pictavo::SelectionCommands
