/*
 * Serves the commands that edit text, set its font and path, list and load font families, draw a
 * specimen sheet and replace text across annotations. The bodies are registered without a wrapper,
 * so each one that needs an editor looks it up and answers "no editor" itself; fonts and
 * fontSpecimen run without one, and loadFont uses one only to drop cached text. Both fonts and the
 * default specimen sheet draw on the fixed table in fontCandidates, filtered by what the font
 * database holds. Path and font changes reach the canvas through its text editor's model.
 */
#include "control/commands/TextFontCommands.h"

#include "canvas/CanvasView.h"
#include "canvas/automation/OptionReaders.h"
#include "canvas/automation/SelectionOps.h"
#include "canvas/automation/TextCommandOps.h"
#include "canvas/interaction/text/InCanvasTextEditor.h"
#include "canvas/interaction/text/TextModel.h"
#include "canvas/setters/TextAttributeSetters.h"
#include "control/args/ArgTables.h"
#include "control/args/FailureReply.h"
#include "control/commands/CommandHost.h"
#include "control/commands/ReplyDecorations.h"
#include "document/text/AnnotationFont.h"
#include "document/text/FontStore.h"
#include "platform/AtomicFile.h"

#include <QFontInfo>
#include <cmath>

namespace pictavo::TextFontCommands {

namespace {

using json = nlohmann::json;
namespace A = OptionReaders;

// Sent word for word in the "fonts" reply, so it has to be kept in step with the commands and keys
// it describes.
const char *const usageText =
    "Pass a family string as fontFamily to configAnno / addText. \"\"=system default. "
    "fontWeight accepts CSS 100..900 (mapped to the nearest native weight) or raw 0..1 "
    "(0=Regular, ~0.4=Medium, ~0.62=Bold); italic is bool. downloadable typefaces (Dela Gothic "
    "One / Zen Old Mincho / Yuji Syuku etc.), if specified as fontFamily, are auto-downloaded on "
    "first use (= distinctive Japanese display faces become usable). Preload with "
    "loadFont{family}. To pick letterforms by eye, output a specimen sheet PNG with "
    "fontSpecimen{path,families?} and check.";

// The result keeps the order of the table, not that of the font database. With specimenOnly set,
// entries such as Noto Sans, whose onSpecimen is false, are left out even when installed.
QStringList installedCandidates(bool specimenOnly) {
    const QStringList available = AnnotationFont::availableFamilies();
    QStringList out;
    for (const FontCandidate &c : fontCandidates())
        if ((!specimenOnly || c.onSpecimen) && available.contains(c.family))
            out << c.family;
    return out;
}

// The family fontconfig gives for a reserved name.
QString resolvedFamily(const QString &reserved) {
    // QFontInfo reports the font that was actually matched, whereas QFont::family() would only
    // repeat the name asked for. Size and weight serve just to build the font.
    return QFontInfo(AnnotationFont::make(reserved, 0, false, 24)).family();
}

// [[x, y], ...]: inner arrays of fewer than two numbers are skipped; anything but an array of
// arrays of numbers gives no points.
std::vector<QPointF> textPathPoints(const json *value) {
    std::vector<QPointF> points;
    if (!value || !value->is_array())
        return points;
    for (const json &point : *value) {
        if (!point.is_array())
            return {};
        std::vector<double> numbers;
        for (const json &v : point) {
            // One value that is no usable number discards the whole list, not just its pair:
            // [[0,0],["a",1]] gives no points. A short pair is merely dropped, so
            // [[0,0],[5],[3,4,9]] gives (0,0) and (3,4).
            const auto n = A::boundedNumber(v);
            if (!n)
                return {};
            numbers.push_back(*n);
        }
        if (numbers.size() >= 2)
            points.emplace_back(numbers[0], numbers[1]);
    }
    return points;
}

// "loc" and "len" default to 0, which asks for an empty range at the start. The helper returns one
// bool for every cause, so the refusal names both.
json selText(CommandContext &c) {
    CommandEditor *editor = c.host.debugCurrent();
    if (!editor)
        return failureReply("no editor");
    const bool selected = TextCommandOps::debugSelectTextRange(
        editor->canvas(), A::wholeNumber(c.request, "loc").value_or(0),
        A::wholeNumber(c.request, "len").value_or(0));
    if (!selected)
        return failureReply("no text is being edited, or loc/len lie outside its text");
    return {{"ok", true}};
}

json setText(CommandContext &c) {
    CommandEditor *editor = c.host.debugCurrent();
    if (!editor)
        return failureReply("no editor");
    // A missing "text" is passed on as an empty string, and the reply is "ok" without saying what
    // the call changed.
    TextCommandOps::debugSetText(editor->canvas(),
                                 QString::fromStdString(A::string(c.request, "text", "")));
    return {{"ok", true}};
}

// Works on the selection: an "index" is checked to be a text annotation and then selected, and
// without one the present selection is used. The reply is read back from the document afterwards.
json setTextPath(CommandContext &c) {
    CommandEditor *editor = c.host.debugCurrent();
    if (!editor)
        return failureReply("no editor");
    const json &r = c.request;
    CanvasView &view = editor->canvas();
    const auto &list = view.document().annotations();
    if (const auto index = A::wholeNumber(r, "index")) {
        if (*index < 0 || std::size_t(*index) >= list.size())
            return failureReply("bad index " + std::to_string(*index));
        const Annotation &a = list[std::size_t(*index)];
        if (a.tool != Tool::text)
            return failureReply("index " + std::to_string(*index) + " is a " +
                                ToolInfo::caseName(a.tool) +
                                ", text-on-path applies to text annotations only");
        // debugSetTextPath takes no index, and the reply below is built from the selected indices,
        // so the addressed annotation must be the selection before either runs.
        SelectionOps::selectForTimeline(view, *index);
    } else if (view.document().selection().empty()) {
        return failureReply("pass index (or id) \xE2\x80\x94 nothing is selected");
    }
    // Types are checked before any value is read, because the readers below fall back to defaults
    // and would hide a wrong type.
    static const ArgTables::Spec types{{"mode", 'i'}, {"curvature", 'n'}, {"inside", 'b'},
                                       {"points", 'a'}};
    if (auto message = ArgTables::validateCreationTypes(r, types, ""))
        return failureReply(*message);
    const json *mode = A::find(r, "mode");
    const std::optional<double> modeNumber = mode ? A::boundedNumber(*mode) : std::nullopt;
    // A missing or unreadable mode becomes -1 and meets the same refusal as one above 2.
    // Truncation goes towards zero, so the range check sees a whole number.
    const std::int64_t modeValue = modeNumber ? std::int64_t(std::trunc(*modeNumber)) : -1;
    if (modeValue < 0 || modeValue > 2)
        return failureReply("mode: expected 0 (straight), 1 (free curve) or 2 (arc)");
    std::vector<QPointF> points = textPathPoints(A::find(r, "points"));
    TextAttributeSetters::debugSetTextPath(view.styles(), view.textEditor().model(), modeValue,
                                           A::number(r, "curvature", 0),
                                           A::boolean(r, "inside", false), points);
    json applied = json::array();
    // Shows what each selected annotation now holds rather than echoing the request. Indices
    // outside the list are passed over.
    for (std::int64_t i : SelectionOps::debugSelectionIndices(view)) {
        if (i < 0 || std::size_t(i) >= view.document().annotations().size())
            continue;
        const Annotation &a = view.document().annotations()[std::size_t(i)];
        applied.push_back({{"index", i},
                           {"textPathMode", a.textPathMode},
                           {"curvature", a.textPathCurvature},
                           {"inside", a.textPathInside}});
    }
    // These are the keys the command knows. An argument added above must be added here too, or the
    // reply will list it as ignored.
    return ReplyDecorations::withIgnored({{"ok", true}, {"applied", std::move(applied)}}, r,
                                         {"index", "id", "mode", "curvature", "inside", "points"});
}

json setTextPathPoints(CommandContext &c) {
    CommandEditor *editor = c.host.debugCurrent();
    if (!editor)
        return failureReply("no editor");
    const double interior = A::number(c.request, "interior", 1);
    // The clamp comes before the cast because converting a double outside int's range is
    // undefined. An "interior" of 2.9 gives 2, 5e9 gives 1000000 and a missing one gives 1.
    editor->canvas().textEditor().model().setTextPathPointCount(
        int(std::clamp(std::trunc(interior), -1e6, 1e6)));
    return {{"ok", true}};
}

// The three keys are independent, and an absent one leaves its attribute alone, so {"italic":
// true} touches neither family nor weight.
json setFont(CommandContext &c) {
    CommandEditor *editor = c.host.debugCurrent();
    if (!editor)
        return failureReply("no editor");
    const json &r = c.request;
    TextModel &model = editor->canvas().textEditor().model();
    // A family that is present but no string, such as a number, passes nullopt to the model; that
    // differs from leaving the key out, which makes no call.
    if (const json *family = A::find(r, "family"))
        model.setFontFamily(family->is_string()
                                ? std::optional<QString>(QString::fromStdString(*family))
                                : std::nullopt);
    // The number goes to the model as given; no conversion from the CSS scale happens here.
    if (const auto weight = A::optionalNumber(r, "weight"))
        model.setFontWeight(*weight);
    if (const json *italic = A::find(r, "italic"); italic && italic->is_boolean())
        model.setItalic(italic->get<bool>());
    return {{"ok", true}};
}

json fonts(CommandContext &) {
    // Resolved on each call, so the descriptions name the fonts this machine really uses for the
    // reserved names.
    const QString system = resolvedFamily(QString()), mono = resolvedFamily("__mono__"),
                  rounded = resolvedFamily("__rounded__");
    json special = json::array(
        {{{"family", ""}, {"desc", "System default (" + system.toStdString() + ")"}},
         {{"family", "__rounded__"},
          {"desc", rounded.toStdString() + " (rounded gothic: none installed, the system "
                                           "default stands in)"}},
         {{"family", "__mono__"}, {"desc", mono.toStdString() + " (monospace)"}}});
    json recommended = json::array(), meta = json::array();
    // "recommended" and "meta" run in parallel: entry i of one describes entry i of the other, so
    // both must be pushed in the same pass.
    for (const QString &family : installedCandidates(false)) {
        recommended.push_back(family.toStdString());
        meta.push_back(AnnotationFont::meta(family));
    }
    json families = json::array();
    for (const QString &family : AnnotationFont::availableFamilies())
        families.push_back(family.toStdString());
    // Taken before the array is moved into the reply; read after the move, the size would no
    // longer be that of the list.
    const std::size_t count = families.size();
    return {{"ok", true},
            {"special", std::move(special)},
            {"recommended", std::move(recommended)},
            {"meta", std::move(meta)},
            {"families", std::move(families)},
            {"count", count},
            {"downloadable", FontStore::catalogList()},
            {"usage", usageText}};
}

// "ok" says only that the request was well formed. Whether the family can be used is told by
// "loaded", and "note" puts the same result into words.
json loadFont(CommandContext &c) {
    const json *family = A::find(c.request, "family");
    if (!family || !family->is_string() || family->get_ref<const std::string &>().empty())
        return failureReply("family required");
    const QString name = QString::fromStdString(*family);
    const bool loaded = FontStore::ensureLoaded(name);
    // Dropped after the load, so text laid out before the font was registered is not reused.
    // Without an editor there is nothing to drop, and the command still succeeds.
    if (CommandEditor *editor = c.host.debugCurrent())
        TextCommandOps::debugInvalidateTextCaches(editor->canvas());
    return {{"ok", true},
            {"family", *family},
            {"loaded", loaded},
            {"note", loaded ? "Registered. Usable by specifying it in fontFamily"
                            : "Not in catalog or DL failed (net/URL). Check downloadable in fonts"}};
}

json fontSpecimen(CommandContext &c) {
    const json *path = A::find(c.request, "path");
    if (!path || !path->is_string() || path->get_ref<const std::string &>().empty())
        return failureReply("path required");
    QStringList families;
    // The caller's list counts only when it is a non-empty array of strings throughout. ["Arial",
    // 3] is not refused: it yields the default sheet.
    if (const json *given = A::find(c.request, "families");
        given && given->is_array() && !given->empty() &&
        std::all_of(given->begin(), given->end(), [](const json &v) { return v.is_string(); })) {
        for (const json &v : *given)
            families << QString::fromStdString(v.get<std::string>());
    } else {
        // The default sheet opens with the system default and the two reserved names, followed by
        // the installed candidates marked for it.
        families << QString() << "__rounded__" << "__mono__" << installedCandidates(true);
    }
    const auto png = AnnotationFont::specimenPNG(families);
    if (!png)
        return failureReply("render failed");
    std::string error;
    // The size is passed explicitly because PNG data contains zero bytes, at which a plain C
    // string would end. The view borrows from png, which outlives the call.
    if (!writeFileAtomically(path->get<std::string>(), std::string_view(png->constData(), std::size_t(png->size())), &error))
        return failureReply(error);
    // Capped at maxSpecimenFamilies, so a longer request reports the cap and not the number of
    // names it gave.
    const std::size_t count =
        std::min<std::size_t>(std::size_t(families.size()), AnnotationFont::maxSpecimenFamilies);
    return {{"ok", true}, {"path", *path}, {"count", count}};
}

// The helper's bool is the whole answer: a failure gives "ok": false with no error text. A missing
// "index" means annotation 0.
json textToPath(CommandContext &c) {
    CommandEditor *editor = c.host.debugCurrent();
    if (!editor)
        return failureReply("no editor");
    return {{"ok", TextCommandOps::debugTextToPath(editor->canvas(),
                                                   A::wholeNumber(c.request, "index").value_or(0))}};
}

// An empty "find" is refused because an empty string would match at every position. A missing
// "replace" stands for the empty string and so deletes the matches.
json replaceText(CommandContext &c) {
    CommandEditor *editor = c.host.debugCurrent();
    if (!editor)
        return failureReply("no editor");
    const json *find = A::find(c.request, "find");
    if (!find || !find->is_string() || find->get_ref<const std::string &>().empty())
        return failureReply("missing find");
    const auto changed = TextCommandOps::replaceTextInAnnotations(
        editor->canvas(), QString::fromStdString(*find),
        QString::fromStdString(A::string(c.request, "replace", "")),
        A::wholeNumber(c.request, "index"));
    // "replaced" is the length of the list of indices, not the number of occurrences found inside
    // the texts.
    return {{"ok", true}, {"replaced", changed.size()}, {"indices", changed}};
}

} // namespace

// Built once, on the first call, and kept for the life of the program, so callers may hold the
// reference. The order of the table is the order of "recommended" and of the default sheet; Noto
// Sans and Noto Serif are recommended but left off the sheet.
const std::vector<FontCandidate> &fontCandidates() {
    static const std::vector<FontCandidate> table = [] {
        std::vector<FontCandidate> out;
        for (const char *family :
             {"Helvetica Neue", "Arial", "Avenir Next", "Futura", "Gill Sans", "Georgia",
              "Times New Roman", "Baskerville", "Didot", "Palatino", "Snell Roundhand", "Zapfino",
              "Bradley Hand", "Marker Felt", "Hiragino Sans", "Hiragino Maru Gothic ProN",
              "Hiragino Mincho ProN", "YuGothic", "YuMincho", "Toppan Bunkyu Gothic", "Klee"})
            out.push_back({family, true});
        out.push_back({"Noto Sans", false});
        out.push_back({"Noto Serif", false});
        for (const char *family : {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono",
                                   "Noto Sans CJK JP", "Noto Serif CJK JP"})
            out.push_back({family, true});
        return out;
    }();
    return table;
}

void add(CommandBodies &bodies) {
    bodies["selText"] = selText;
    bodies["setText"] = setText;
    bodies["setTextPath"] = setTextPath;
    bodies["setTextPathPoints"] = setTextPathPoints;
    bodies["setFont"] = setFont;
    bodies["fonts"] = fonts;
    bodies["loadFont"] = loadFont;
    bodies["fontSpecimen"] = fontSpecimen;
    bodies["textToPath"] = textToPath;
    bodies["replaceText"] = replaceText;
}

} // namespace pictavo::TextFontCommands
