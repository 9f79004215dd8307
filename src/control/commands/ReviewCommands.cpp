#include "control/commands/ReviewCommands.h"

#include "canvas/CanvasView.h"
#include "canvas/automation/ObjectIds.h"
#include "canvas/automation/OptionReaders.h"
#include "canvas/automation/ReviewLint.h"
#include "canvas/automation/ReviewLintAudit.h"
#include "control/args/FailureReply.h"
#include "control/commands/CommandHost.h"
#include "control/commands/CommandRegistry.h"

namespace pictavo::ReviewCommands {

namespace {

using json = nlohmann::json;
namespace A = OptionReaders;

// Runs `body` on the target editor's lint view; "no editor" without one.
json onLintCanvas(CommandContext &c,
                  const std::function<json(const ReviewLint::LintCanvas &)> &body) {
    CommandEditor *editor = c.host.debugCurrent();
    if (!editor)
        return failureReply("no editor");
    ObjectIds &ids = editor->objectIds();
    return ReviewLint::withCanvas(editor->canvas(),
                                  [&ids](std::int64_t index) { return ids.debugUID(index); }, body);
}

json bannerLint(CommandContext &c) {
    const json *thresholds = A::find(c.request, "thresholds");
    if (thresholds && !thresholds->is_object())
        thresholds = nullptr;
    return onLintCanvas(c, [thresholds](const ReviewLint::LintCanvas &canvas) {
        return ReviewLint::debugBannerLint(canvas, thresholds);
    });
}

json layoutReport(CommandContext &c) {
    return onLintCanvas(c, [](const ReviewLint::LintCanvas &canvas) {
        return ReviewLint::debugLayoutReport(canvas);
    });
}

json contrastAt(CommandContext &c) {
    const std::int64_t index = A::wholeNumber(c.request, "index").value_or(-1);
    return onLintCanvas(c, [index](const ReviewLint::LintCanvas &canvas) {
        return ReviewLint::debugContrastAt(canvas, index);
    });
}

// Faces and the subject come from the media services; until they install their detection the
// two commands answer as the registry does for a command this build lacks.
json mediaServicesMissing(const std::string &cmd) {
    return CommandRegistry::notAvailable(CommandInfo{cmd, Family::lint, "media services"});
}

// Runs `measure` on the target editor's document once the media services installed their
// detection.
json withMediaServices(CommandContext &c, bool installed,
                       const std::function<json(const CanvasDocument &)> &measure) {
    CommandEditor *editor = c.host.debugCurrent();
    if (!editor)
        return failureReply("no editor");
    if (!installed)
        return mediaServicesMissing(c.cmd);
    return measure(editor->canvas().document());
}

json subjectRect(CommandContext &c) {
    const auto &hook = ReviewLint::backgroundRemoval();
    return withMediaServices(c, bool(hook.removeBackground), [&hook](const CanvasDocument &doc) {
        return ReviewLint::debugSubjectRect(doc, hook);
    });
}

json faceRect(CommandContext &c) {
    const auto &hook = ReviewLint::backgroundRemoval();
    return withMediaServices(c, bool(hook.faceRects), [&hook](const CanvasDocument &doc) {
        return ReviewLint::debugFaceRect(doc, hook);
    });
}

json clearAll(CommandContext &c) {
    CommandEditor *editor = c.host.debugCurrent();
    if (!editor)
        return failureReply("no editor");
    const bool all = A::boolean(c.request, "all", false);
    json reply = ReviewLint::debugClearAll(editor->canvas().document(), !all);
    editor->canvas().refresh();
    return reply;
}

json audit(CommandContext &c) {
    CommandEditor *editor = c.host.debugCurrent();
    if (!editor)
        return failureReply("no editor");
    return {{"ok", true}, {"results", ReviewLint::debugAudit(editor->canvas().document())}};
}

} // namespace

void add(CommandBodies &bodies) {
    bodies["bannerLint"] = bannerLint;
    bodies["layoutReport"] = layoutReport;
    bodies["contrastAt"] = contrastAt;
    bodies["subjectRect"] = subjectRect;
    bodies["faceRect"] = faceRect;
    bodies["clearAll"] = clearAll;
    bodies["audit"] = audit;
}

} // namespace pictavo::ReviewCommands
