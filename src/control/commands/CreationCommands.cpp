/*
 * Carries out the control commands that create things on the canvas. add stores one body per
 * command name; withEditor wraps most of them, finding the current editor at each call and passing
 * it on with the request. A typical body checks the argument types, reads the values with
 * defaults, calls a canvas operation that returns an index, and passes the reply through withID
 * and withIgnored. Where there is a type check it comes before the canvas is touched, so a request
 * it refuses creates nothing.
 */
#include "control/commands/CreationCommands.h"

#include "canvas/CanvasView.h"
#include "canvas/automation/BulkConfig.h"
#include "canvas/automation/CreationOps.h"
#include "canvas/automation/ObjectIds.h"
#include "canvas/automation/OptionReaders.h"
#include "canvas/automation/Probes.h"
#include "canvas/automation/TextDrivers.h"
#include "canvas/icons/ContactSheet.h"
#include "canvas/icons/CursorSet.h"
#include "canvas/icons/Icons.h"
#include "canvas/interaction/CanvasDrop.h"
#include "canvas/interaction/ObjectInsertion.h"
#include "canvas/painters/CounterPainter.h"
#include "control/args/ArgTables.h"
#include "control/args/FailureReply.h"
#include "control/commands/CommandHost.h"
#include "control/commands/ReplyDecorations.h"
#include "platform/AtomicFile.h"

#include <cmath>

namespace pictavo::CreationCommands {

namespace {

using json = nlohmann::json;
namespace A = OptionReaders;
using ReplyDecorations::withID;
using ReplyDecorations::withIgnored;

json noEditorReply() {
    return failureReply("no editor");
}

QString qstr(const std::string &s) {
    return QString::fromStdString(s);
}

Color colorArg(const json &request, const char *key, Color fallback) {
    return A::color(request, key).value_or(fallback);
}

// The creation type table's message for the request, or none.
std::optional<std::string> creationCheck(const json &request, const char *type) {
    return ArgTables::validateCreationTypes(request, ArgTables::creationTypeSpecs().at(type), "");
}

std::optional<std::string> localCheck(const json &request, const ArgTables::Spec &spec) {
    return ArgTables::validateCreationTypes(request, spec, "");
}

std::int64_t annotationCount(CommandEditor &editor) {
    return static_cast<std::int64_t>(editor.canvas().document().annotations().size());
}

// ok is set to true here without a look at index; addPoly, addImageObject and addIcon, whose
// operations can refuse, build their own reply instead.
json created(CommandEditor &editor, const json &request, std::int64_t index,
             const ArgTables::KeySet &known) {
    // withID wraps the reply first, and its result goes to withIgnored with the set of keys the
    // command accepts. When a command starts to read a new key, the key has to join its set too.
    return withIgnored(withID({{"ok", true}, {"index", index}}, editor, index), request, known);
}

// Runs `body` with the target editor, or answers "no editor".
template <class F> CommandBody withEditor(F body) {
    // The callable is captured by value, so the stored body does not depend on anything from the
    // registering call. The editor is looked up when the command runs, not when it is registered,
    // so the body acts on whichever editor is current then. A null editor ends the command before
    // the reference is formed.
    return [body](CommandContext &c) -> json {
        CommandEditor *editor = c.host.debugCurrent();
        if (!editor)
            return noEditorReply();
        return body(*editor, c.request);
    };
}

json addText(CommandEditor &editor, const json &r) {
    if (auto message = creationCheck(r, "text"))
        return failureReply(*message);
    // The colour goes in as an optional, so without one the operation decides, unlike addRect,
    // which fills in red itself. A request with just a text uses the point 0,0, style 0 and size
    // 24.
    const std::int64_t index = CreationOps::debugAddText(
        editor.canvas(), QPointF(A::number(r, "x", 0), A::number(r, "y", 0)),
        qstr(A::string(r, "text", "")), A::integer(r, "style", 0), A::number(r, "size", 24),
        A::color(r, "color"));
    return created(editor, r, index, {"x", "y", "text", "style", "size", "color"});
}

json addRect(CommandEditor &editor, const json &r) {
    if (auto message = creationCheck(r, "rect"))
        return failureReply(*message);
    // Each field has its own default, so an empty request asks for a filled red rectangle of 200
    // by 120 at 100,100, and {"w":50} changes just the width.
    const QRectF rect(A::number(r, "x", 100), A::number(r, "y", 100), A::number(r, "w", 200),
                      A::number(r, "h", 120));
    const std::int64_t index =
        CreationOps::debugAddRect(editor.canvas(), rect, A::boolean(r, "filled", true),
                                  colorArg(r, "color", Color::systemRed()));
    return created(editor, r, index, {"x", "y", "w", "h", "filled", "color"});
}

json addCallout(CommandEditor &editor, const json &r) {
    if (auto message = creationCheck(r, "callout"))
        return failureReply(*message);
    const QRectF rect(A::number(r, "x", 0), A::number(r, "y", 0), A::number(r, "w", 0),
                      A::number(r, "h", 0));
    const std::int64_t index = CreationOps::debugAddCallout(
        editor.canvas(), rect, QPointF(A::number(r, "tx", 0), A::number(r, "ty", 0)),
        qstr(A::string(r, "text", "Aa")), colorArg(r, "color", Color::systemRed()),
        A::number(r, "size", 28));
    return created(editor, r, index, {"x", "y", "w", "h", "tx", "ty", "text", "color", "size"});
}

json typeNew(CommandEditor &editor, const json &r) {
    // Static, so the table is built on the first call and shared by later ones.
    static const ArgTables::Spec table{{"x", 'n'}, {"y", 'n'}, {"text", 's'}};
    if (auto message = localCheck(r, table))
        return failureReply(*message);
    const std::int64_t index = TextDrivers::debugTypeNewText(
        editor.canvas(), QPointF(A::number(r, "x", 0), A::number(r, "y", 0)),
        qstr(A::string(r, "text", "")));
    return created(editor, r, index, {"x", "y", "text"});
}

json addPencil(CommandEditor &editor, const json &r) {
    // The points are converted before the type check. A missing or malformed list therefore
    // answers "bad args" even when another key has a wrong type as well.
    const json *points = A::find(r, "points");
    const auto list = points ? A::pointList(*points) : std::nullopt;
    if (!list)
        return failureReply("bad args");
    static const ArgTables::Spec table{{"points", 'a'}, {"lw", 'n'}, {"sm", 'n'}, {"outline", 'n'}};
    if (auto message = localCheck(r, table))
        return failureReply(*message);
    const std::int64_t index =
        CreationOps::debugAddPencil(editor.canvas(), *list, A::number(r, "lw", 8),
                                    A::number(r, "sm", 0.98), A::number(r, "outline", 0));
    return created(editor, r, index, {"points", "lw", "sm", "outline"});
}

json addShape(CommandEditor &editor, const json &r) {
    const std::string name = A::string(r, "shape", A::string(r, "kind", "rect"));
    const auto &tools = CreationOps::addShapeTools();
    const auto tool = tools.find(name);
    // An unknown name is answered before the types are checked, and the reply lists the names that
    // would work. The separator is added only once valid holds something, so two names give "a, b"
    // with no leading comma.
    if (tool == tools.end()) {
        std::string valid;
        for (const std::string &n : CreationOps::addShapeToolNames())
            valid += (valid.empty() ? "" : ", ") + n;
        return failureReply("unknown shape '" + name + "'. Valid shapes: " + valid);
    }
    if (auto message = localCheck(r, ArgTables::creationShapeSpec()))
        return failureReply(*message);
    const QRectF rect(A::number(r, "x", 40), A::number(r, "y", 40), A::number(r, "w", 200),
                      A::number(r, "h", 140));
    const std::int64_t index = CreationOps::debugAddShape(editor.canvas(), name, rect, r);
    json reply{{"ok", true}, {"index", index}};
    // The warning does not stop the shape, which is already on the canvas, and the reply stays ok.
    // The lookup uses the case name of the tool found, not the name the client sent.
    if (auto warning = basePhotoWarning(editor, ToolInfo::caseName(tool->second)))
        reply["warnings"] = json::array({*warning});
    return withIgnored(withID(std::move(reply), editor, index), r, ArgTables::addShapeKnownKeys());
}

json addPoly(CommandEditor &editor, const json &r) {
    if (auto message = creationCheck(r, "poly"))
        return failureReply(*message);
    const json *points = A::find(r, "points");
    const std::int64_t index =
        CreationOps::debugAddPoly(editor.canvas(), points ? *points : json::array(), r);
    json reply{{"ok", index >= 0}, {"index", index}};
    if (index < 0)
        reply["error"] = "points must contain 3+ [x,y] vertices";
    return withIgnored(withID(std::move(reply), editor, index), r,
                       {"points", "color", "fillColor", "filled", "strokeEnabled", "lineWidth",
                        "opacity", "rotationDeg"});
}

json addCounter(CommandEditor &editor, const json &r) {
    if (auto message = creationCheck(r, "counter"))
        return failureReply(*message);
    CanvasView &view = editor.canvas();
    const auto added = CreationOps::debugAddCounter(
        view, QPointF(A::number(r, "x", 40), A::number(r, "y", 40)), A::integer(r, "g", 0));
    // The value and suffix are applied after the counter exists, since the config needs its index,
    // and before the annotation is read back. In the other order the reply would show the number
    // and label from before the change.
    if (const json config = counterConfig(r); !config.empty())
        BulkConfig::debugConfigAnno(view, added.idx, config);
    json reply{{"ok", true}, {"index", added.idx}};
    const auto &list = view.document().annotations();
    // The sign is tested before the cast, because a negative index would become a huge unsigned
    // size. If the index is not in the list, the reply falls back to the number from the add call
    // and has no label.
    if (added.idx >= 0 && static_cast<std::size_t>(added.idx) < list.size()) {
        const Annotation &a = list[static_cast<std::size_t>(added.idx)];
        reply["number"] = a.number;
        reply["label"] =
            (CounterPainter::counterNumberString(a.number, a.counterNumberStyle) + a.counterSuffix)
                .toStdString();
    } else {
        reply["number"] = added.number;
    }
    return withIgnored(withID(std::move(reply), editor, added.idx), r,
                       {"x", "y", "g", "value", "suffix"});
}

json addImageObject(CommandEditor &editor, const json &r) {
    const std::string path = A::string(r, "path", "");
    const std::int64_t index = CreationOps::debugAddImageObject(
        editor.canvas(), path,
        QPointF(A::numberCountingFlags(r, "x", 0), A::numberCountingFlags(r, "y", 0)));
    json reply{{"ok", index >= 0}, {"index", index}};
    if (index >= 0) {
        reply["rect"] = Probes::debugAnnoRect(editor.canvas(), index);
    } else if (CanvasDrop::debugLastDropRejectedCycle) {
        // Tells a refused cycle apart from an image that could not be loaded. The flag lives
        // outside this function, so it is consulted only on failure and straight after the
        // insertion.
        reply["code"] = "smart_object_cycle";
        reply["error"] = "Cannot place this document inside itself or create an indirect "
                         "smart-object cycle. Use an independent raster asset instead. The "
                         "document was not changed.";
    } else {
        // The path is quoted only when the request held a string: {"path":5} is answered with
        // "(missing)", the same as no path at all.
        const json *given = A::find(r, "path");
        reply["error"] = "could not load an image from path " +
                         (given && given->is_string() ? path : std::string("(missing)"));
    }
    return withIgnored(withID(std::move(reply), editor, index), r, {"path", "x", "y", "below"});
}

ObjectSource sourceNamed(const std::string &name) {
    if (name == "emoji")
        return ObjectSource::emoji;
    if (name == "cursor")
        return ObjectSource::cursor;
    if (name == "sf")
        return ObjectSource::sfSymbol;
    return ObjectSource::lucide;
}

json addIcon(CommandEditor &editor, const json &r) {
    const std::string sourceName = A::string(r, "source", "lucide");
    static const ArgTables::Spec table{{"x", 'n'},  {"y", 'n'},      {"size", 'n'},
                                       {"id", 's'}, {"source", 's'}, {"kind", 'i'}};
    if (auto message = localCheck(r, table))
        return failureReply(*message);
    const std::string id = A::string(r, "id", "");
    CanvasView &view = editor.canvas();
    const std::int64_t index = view.insertion().addObjectAtCenter(sourceNamed(sourceName), qstr(id),
                                                                  A::integer(r, "kind", 0));
    if (index < 0)
        return {{"ok", false},
                {"count", annotationCount(editor)},
                {"error", "invalid icon id '" + id + "' for source '" + sourceName +
                              "' \xE2\x80\x94 look ids up with objectCatalog {source:\"" +
                              sourceName +
                              "\", query:\"\xE2\x80\xA6\"} (sources: lucide, sf, "
                              "emoji, cursor; cursor uses kind=0.. instead of id)"}};
    json config = json::object();
    const auto &list = view.document().annotations();
    // The size sets the width and the height follows in proportion: an icon 48 wide and 24 high
    // with size 100 is configured as 100 by 50. A width of 0.5 or less gives no usable ratio, so a
    // square is asked for. A size of 1 or less is left out.
    if (const json *size = A::find(r, "size"); size && A::boundedNumber(*size) &&
                                               size->get<double>() > 1 &&
                                               static_cast<std::size_t>(index) < list.size()) {
        const Annotation &a = list[static_cast<std::size_t>(index)];
        const double s = size->get<double>();
        const double w = std::fabs(a.end.x() - a.start.x());
        const double h = std::fabs(a.end.y() - a.start.y());
        config["w"] = s;
        config["h"] = w > 0.5 ? s * h / w : s;
    }
    // x and y are copied one at a time, so a key that is absent or not a usable number stays out
    // of the config instead of becoming 0.
    for (const char *key : {"x", "y"})
        if (const json *v = A::find(r, key); v && A::boundedNumber(*v))
            config[key] = *v;
    if (!config.empty())
        BulkConfig::debugConfigAnno(view, index, config);
    json reply{{"ok", true},
               {"index", index},
               {"count", annotationCount(editor)},
               {"rect", Probes::debugAnnoRect(view, index)}};
    return withIgnored(withID(std::move(reply), editor, index), r,
                       {"source", "id", "kind", "x", "y", "size"});
}

json penAddPoint(CommandEditor &editor, const json &r) {
    static const ArgTables::Spec table{{"x", 'n'}, {"y", 'n'}, {"finish", 'b'}, {"close", 'b'}};
    if (auto message = localCheck(r, table))
        return failureReply(*message);
    // Either coordinate makes a vertex, and the other one then counts as 0: {"x":30} adds a point
    // at 30,0. With neither, the call must at least carry finish:true.
    const bool vertex = A::find(r, "x") || A::find(r, "y");
    const bool finish = A::boolean(r, "finish", false);
    if (!vertex && !finish)
        return failureReply("pass x,y to add a vertex and/or finish:true to confirm the path");
    CanvasView &view = editor.canvas();
    PathTools &pen = view.pointer().paths();
    // Taken before the pen is used, because a finished shape is recognised by the count going up.
    // If it goes from 4 to 5, the new annotation is taken to be the last one, index 4.
    const std::int64_t before = annotationCount(editor);
    // The vertex goes in before the finish, so a single call can supply the last point and
    // complete the path with that point included. Points from earlier calls wait in the pen
    // between commands.
    if (vertex)
        pen.debugPenAddPoint(A::number(r, "x", 0), A::number(r, "y", 0), false, true);
    json reply{{"ok", true}, {"pendingPoints", pen.penPointCount()}};
    if (finish) {
        pen.debugPenAddPoint(0, 0, true, A::boolean(r, "close", true));
        const std::int64_t after = annotationCount(editor);
        reply["finished"] = before < after;
        reply["pendingPoints"] = pen.penPointCount();
        if (before < after) {
            reply["index"] = after - 1;
            reply["id"] = editor.objectIds().debugUID(after - 1);
        } else {
            reply["ok"] = false;
            reply["error"] = std::string("finish did not create a shape (need 3+ vertices; ") +
                             (vertex ? "including" : "excluding") + " this call)";
        }
    }
    view.update();
    return withIgnored(std::move(reply), r, {"x", "y", "finish", "close", "curved"});
}

// Takes no editor: it writes a sheet of matching icons to a PNG file, so it also answers when no
// editor is current. A request without a path is refused before a sheet is made.
json objectCatalog(const json &r) {
    const std::string path = A::string(r, "path", "");
    if (path.empty())
        return failureReply("path required");
    const std::string source = A::string(r, "source", "lucide");
    const ObjectSource chosen = source == "emoji"    ? ObjectSource::emoji
                                : source == "cursor" ? ObjectSource::cursor
                                                     : ObjectSource::lucide;
    QColor bg = Qt::white;
    // Components that are not usable numbers are skipped, so the size comparison afterwards
    // reveals them and the background stays white. [0.2,2,0] is clamped to 0.2, 1, 0 and is
    // opaque, while [1,"a",0] leaves white. A fourth component is the opacity.
    if (const json *b = A::find(r, "bg"); b && b->is_array() && b->size() >= 3) {
        std::vector<double> n;
        for (const json &v : *b)
            if (const auto x = A::boundedNumber(v))
                n.push_back(std::clamp(*x, 0.0, 1.0));
        if (n.size() == b->size())
            bg = QColor::fromRgbF(float(n[0]), float(n[1]), float(n[2]),
                                  float(n.size() > 3 ? n[3] : 1.0));
    }
    const std::int64_t limit = A::integer(r, "limit", 60);
    // The limit is clamped while still 64 bits wide, so the cast to int cannot overflow: 5000000
    // becomes 100000. The lowest value let through is -1.
    const auto sheet =
        ContactSheet::catalogPNG(chosen, qstr(A::string(r, "query", "")),
                                 static_cast<int>(std::clamp<std::int64_t>(limit, -1, 100000)), bg);
    if (!sheet)
        return failureReply("No match (change the query)");
    std::string error;
    // The byte count is passed explicitly, because PNG data contains zero bytes and cannot be
    // measured as a C string. If the writer fails without a message, the reply names the path
    // instead.
    if (!writeFileAtomically(
            path,
            std::string_view(sheet->png.constData(), static_cast<std::size_t>(sheet->png.size())),
            &error))
        return failureReply(error.empty() ? "could not write " + path : error);
    json ids = json::array();
    for (const QString &name : sheet->names)
        ids.push_back(name.toStdString());
    return {{"ok", true}, {"path", path}, {"count", sheet->names.size()}, {"ids", ids}};
}

json importAnnotations(CommandEditor &editor, const json &r) {
    const std::string path = A::string(r, "path", "");
    if (path.empty())
        return failureReply("missing path (JSON file: array of annotations in the .pvproj schema)");
    // Only the exact mode "replace" passes true; a misspelled mode is treated like "append". The
    // editor's own reply is returned unchanged.
    return editor.debugImportAnnotations(path, A::string(r, "mode", "append") == "replace");
}

json beginNew(CommandEditor &editor, const json &r) {
    TextDrivers::debugBeginNewText(
        editor.canvas(),
        QPointF(A::numberCountingFlags(r, "x", 0), A::numberCountingFlags(r, "y", 0)),
        qstr(A::string(r, "text", "")));
    return withIgnored({{"ok", true}}, r, {"x", "y", "text"});
}

} // namespace

// Leaves out what is absent or has the wrong type instead of refusing, so an empty object tells
// the caller that there is nothing to apply. An empty suffix string is still copied.
json counterConfig(const json &request) {
    json config = json::object();
    if (const json *value = A::find(request, "value"); value && A::boundedNumber(*value))
        config["counterValue"] = static_cast<std::int64_t>(std::trunc(value->get<double>()));
    if (const json *suffix = A::find(request, "suffix"); suffix && suffix->is_string())
        config["counterSuffix"] = *suffix;
    return config;
}

std::optional<std::string> basePhotoWarning(CommandEditor &editor, const std::string &tool) {
    static const std::map<std::string, std::string> sentences{
        {"blur", "blur samples the base photo's pixels \xE2\x80\x94 here there is nothing to "
                 "blur, so it renders as a blank window"},
        {"spotlight", "spotlight dims EVERYTHING outside its window with a translucent black "
                      "layer \xE2\x80\x94 on this transparent canvas that becomes a dark veil "
                      "over the whole export"},
        {"magnifier", "magnifier enlarges the base photo's pixels \xE2\x80\x94 here there is "
                      "nothing to magnify"},
    };
    const auto sentence = sentences.find(tool);
    if (sentence == sentences.end())
        return std::nullopt;
    // Asked for only after the tool was found among the sentences, so other shapes cost no file
    // query.
    const json info = editor.debugCurrentFileInfo();
    const json *kind = A::find(info, "kind");
    bool blank = false;
    // A kind of "blank" settles it. Otherwise blankVideo decides, and only if it is a real
    // boolean; with neither present the canvas counts as having a photo and no warning is given.
    if (kind && kind->is_string() && kind->get<std::string>() == "blank")
        blank = true;
    else if (const json *video = A::find(info, "blankVideo"); video && video->is_boolean())
        blank = video->get<bool>();
    if (!blank)
        return std::nullopt;
    return "this canvas has no base photo (blank canvas / blank video): " + sentence->second +
           ". Image objects are not affected by these tools; open the photo with "
           "openImage/openVideo, or delete this annotation if the result looks wrong";
}

// The names must match the rows of the command table exactly, since find is case-sensitive.
void add(CommandBodies &bodies) {
    bodies["addText"] = withEditor(addText);
    bodies["addRect"] = withEditor(addRect);
    bodies["addCallout"] = withEditor(addCallout);
    bodies["typeNew"] = withEditor(typeNew);
    bodies["addPencil"] = withEditor(addPencil);
    bodies["addShape"] = withEditor(addShape);
    bodies["addPoly"] = withEditor(addPoly);
    bodies["addCounter"] = withEditor(addCounter);
    bodies["addImageObject"] = withEditor(addImageObject);
    bodies["addIcon"] = withEditor(addIcon);
    bodies["penAddPoint"] = withEditor(penAddPoint);
    bodies["importAnnotations"] = withEditor(importAnnotations);
    bodies["beginNew"] = withEditor(beginNew);
    bodies["objectCatalog"] = [](CommandContext &c) { return objectCatalog(c.request); };
    bodies["commit"] = [](CommandContext &c) -> json {
        // Without an editor there is nothing to commit, so the command still answers ok and not
        // "no editor".
        if (CommandEditor *editor = c.host.debugCurrent())
            TextDrivers::debugCommit(editor->canvas());
        return {{"ok", true}};
    };
    bodies["editWrap"] = withEditor([](CommandEditor &editor, const json &r) -> json {
        TextDrivers::debugEditWrap(
            editor.canvas(), A::integer(r, "side", 7),
            QPointF(A::numberCountingFlags(r, "x", 0), A::numberCountingFlags(r, "y", 0)));
        return {{"ok", true}};
    });
    bodies["iconInfo"] = [](CommandContext &) -> json {
        // The emoji collection is counted only once it has been resolved: the command never
        // waits for its download.
        const IconSet *lucide = Icons::lucide();
        const IconSet *emoji = Icons::emojiIfResolved();
        // A count of -1 means there is no set to ask, which keeps that case apart from a set with
        // no icons, counted as 0.
        return {{"ok", true},
                {"lucide", lucide ? std::int64_t(lucide->names().size()) : -1},
                {"emoji", emoji ? std::int64_t(emoji->names().size()) : -1},
                {"cursors", std::int64_t(CursorSet::items().size())}};
    };
    bodies["editText"] = [](CommandContext &c) -> json {
        CommandEditor *editor = c.host.debugCurrent();
        const json *index = A::find(c.request, "index");
        const auto v = index && index->is_number() ? A::boundedNumber(*index) : std::nullopt;
        // One answer covers a missing editor, a missing index and a fraction: 2.0 is accepted as
        // 2, 2.5 is not, and true already fails the is_number test. The order matters, since v is
        // dereferenced only once it is known to hold a value.
        if (!editor || !v || *v != std::trunc(*v))
            return failureReply("bad args");
        return {{"ok", TextDrivers::debugBeginEdit(editor->canvas(), std::int64_t(*v))}};
    };
}

} // namespace pictavo::CreationCommands
