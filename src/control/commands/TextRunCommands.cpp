/*
 * Turns JSON requests about the style runs inside a text into TextRunOps calls and their outcomes
 * into replies. setTextRuns reads and checks the entire run list before it calls the canvas, so a
 * malformed entry changes nothing. Splitting and merging check little here and rely on the
 * operation, which signals failure by an empty index list or a negative index, with or without a
 * reason. The bodies are registered through onEditor and so are handed an editor.
 */
#include "control/commands/TextRunCommands.h"

#include "canvas/automation/OptionReaders.h"
#include "canvas/automation/TextRunOps.h"
#include "canvas/layout/FrameHelpers.h"
#include "control/args/FailureReply.h"
#include "control/args/IntList.h"
#include "control/commands/EditorBody.h"
#include "control/commands/ReplyDecorations.h"
#include "platform/BoundedJson.h"

#include <cmath>
#include <variant>

namespace pictavo::TextRunCommands {

namespace {

using json = nlohmann::json;
namespace A = OptionReaders;
using ReplyDecorations::withID;

const char *const runsNotArrayText = "runs must be an array of run objects [{len, size?, color?, "
                                     "weight?, italic?}]; pass [] to clear";
const char *const runNotObjectText =
    "runs entries must be objects: [{len, size?, color?, weight?, italic?}]";
const char *const runNeedsLenText = "each run needs len (UTF-16 units)";
const char *const runColorText = "run color must be [r,g,b] or [r,g,b,a] (0..1)";
const char *const mergeNeedsTwoText =
    "pass indices: [i, j, ...] \xE2\x80\x94 two or more text annotations";

// The addressed text: "index" when it is a whole number (the dispatcher has already turned an
// "id" into one); -1 without one, which the canvas refuses as a bad index.
std::int64_t runTarget(const json &r) {
    return A::wholeNumber(r, "index").value_or(-1);
}

// One run object of the request, or the refusal's text.
std::variant<TextStyleRun, std::string> readRun(const json &object) {
    // Size, weight, italic and colour stay unset when absent. A returned string means refusal,
    // which the caller sends as the error.
    TextStyleRun run;
    const auto len = A::optionalNumber(object, "len");
    if (!len)
        return std::string(runNeedsLenText);
    // Fractions are cut off, so 4.9 counts as 4. The sign is not looked at here.
    run.length = static_cast<std::int64_t>(std::trunc(*len));
    run.fontSize = A::optionalNumber(object, "size");
    // A colour that is no array is passed over, but an array of the wrong length or with an
    // unusable component refuses the whole request.
    if (const json *color = A::find(object, "color"); color && color->is_array()) {
        if (color->size() != 3 && color->size() != 4)
            return std::string(runColorText);
        std::vector<double> components;
        for (const json &c : *color) {
            const auto n = A::boundedNumber(c);
            if (!n)
                return std::string(runColorText);
            components.push_back(*n);
        }
        run.color = std::move(components);
    }
    // One key carries two scales: 100 and above is read as a CSS weight and converted, anything
    // lower is taken as a native weight. So 700 goes through nsWeight, while 0.62 is kept.
    if (const auto weight = A::optionalNumber(object, "weight"))
        run.weight = *weight >= 100 ? FrameHelpers::nsWeight(*weight) : *weight;
    if (const json *italic = A::find(object, "italic"); italic && italic->is_boolean())
        run.italic = italic->get<bool>();
    return run;
}

// "runs" as an array, or as the text of one.
json runsArgument(const json &r) {
    // A missing key gives null, which setTextRuns refuses as no array. Clearing therefore takes an
    // explicit [] and cannot happen by leaving the key out.
    const json *runs = A::find(r, "runs");
    if (!runs)
        return nullptr;
    return BoundedJson::parsedWhenText(*runs);
}

json setTextRuns(CommandEditor &editor, const json &r) {
    const std::int64_t index = runTarget(r);
    const json runs = runsArgument(r);
    if (!runs.is_array())
        return failureReply(runsNotArrayText);
    std::vector<TextStyleRun> list;
    // A pass of its own, so a wrong entry type is reported ahead of a bad field: [{}, 5] is
    // refused for the 5, not for the missing len of the first entry.
    for (const json &element : runs)
        if (!element.is_object())
            return failureReply(runNotObjectText);
    for (const json &element : runs) {
        auto run = readRun(element);
        if (auto *refusal = std::get_if<std::string>(&run))
            return failureReply(*refusal);
        // The request gives each run a length but no start, so the order of the array has to be
        // kept.
        list.push_back(std::get<TextStyleRun>(std::move(run)));
    }
    // An empty string means success; any other text is the reason, passed on unchanged.
    const std::string error = TextRunOps::debugSetTextRuns(editor.canvas(), index, list);
    if (!error.empty())
        return failureReply(error);
    return withID({{"ok", true}, {"index", index}, {"runs", list.size()}}, editor, index);
}

json splitTextRuns(CommandEditor &editor, const json &r) {
    const auto split = TextRunOps::splitTextByRuns(editor.canvas(), runTarget(r));
    // An empty list is the sign of failure. The stock text steps in only when the operation gave
    // no reason.
    if (split.indices.empty())
        return failureReply(split.error.empty() ? "split failed" : split.error);
    return {{"ok", true}, {"indices", split.indices}, {"count", split.indices.size()}};
}

json mergeTexts(CommandEditor &editor, const json &r) {
    const auto indices = intList(A::find(r, "indices"));
    if (!indices || indices->size() < 2)
        return failureReply(mergeNeedsTwoText);
    const auto merged = TextRunOps::mergeTextAnnotations(editor.canvas(), *indices);
    if (merged.index < 0)
        return failureReply(merged.error.empty() ? "merge failed" : merged.error);
    // Uses the index returned by the merge, since those in the request refer to the list as it was
    // before.
    return withID({{"ok", true}, {"index", merged.index}}, editor, merged.index);
}

} // namespace

void add(CommandBodies &bodies) {
    bodies["setTextRuns"] = onEditor(setTextRuns);
    bodies["splitTextRuns"] = onEditor(splitTextRuns);
    bodies["mergeTexts"] = onEditor(mergeTexts);
}

} // namespace pictavo::TextRunCommands
