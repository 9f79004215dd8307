#include "control/commands/VideoLoadCommands.h"

#include "canvas/automation/OptionReaders.h"
#include "control/args/ArgTables.h"
#include "control/args/FailureReply.h"
#include "control/args/JsonDescribe.h"
#include "control/args/PathArgs.h"
#include "control/commands/CommandHost.h"
#include "control/commands/ReplyDecorations.h"
#include "control/commands/VideoLoadProbe.h"
#include "core/PVColor.h"
#include "core/PVValueJson.h"
#include "platform/Dispatch.h"

#include <QThreadPool>

#include <cmath>

namespace pictavo::VideoLoadCommands {

namespace {

using json = nlohmann::json;
namespace A = OptionReaders;
using ReplyDecorations::withIgnored;

// Copies the keys of the editor's file report that a reply carries, each only when present.
void copyReportKeys(json &reply, CommandEditor &editor, std::initializer_list<const char *> keys) {
    const json report = editor.debugCurrentFileInfo();
    for (const char *key : keys)
        if (report.is_object() && report.contains(key))
            reply[key] = report[key];
}

bool boundToTerminal(CommandEditor &editor) {
    return editor.hasTerminalSession();
}

// --- openVideo

const ArgTables::KeySet openKnown{"path", "newWindow", "reload"};

// Runs `then` once the editor's load is ready (true) or its window has passed (false). A ready
// load is reported a turn of the event loop later: the timeline refresh the ready step asked for
// runs first, so that the reported duration is the loaded one, not the placeholder's.
void afterReady(CommandEditor &editor, CommandHost &host, double seconds,
                std::function<void(bool)> then) {
    editor.debugAwaitVideoReady(seconds, [&editor, &host, then = std::move(then)](bool ready) {
        if (!ready) {
            then(false);
            return;
        }
        Dispatch::onMain([&editor, &host, then] { then(host.stillOpen(&editor)); });
    });
}

void replyWhenReady(CommandEditor &editor, CommandHost &host, const json &request, std::string note,
                    Completion completion) {
    afterReady(editor, host, openWaitSeconds,
               [&editor, request, note = std::move(note), completion](bool ready) {
                   if (!ready) {
                       completion(failureReply(openTimeoutText));
                       return;
                   }
                   json reply{{"ok", true}, {"note", note}, {"ready", true}};
                   copyReportKeys(
                       reply, editor,
                       {"videoDuration", "videoObjects", "pixelW", "pixelH", "annotations"});
                   completion(withIgnored(std::move(reply), request, openKnown));
               });
}

void replyAlreadyOpen(CommandEditor &editor, CommandHost &host, const json &request,
                      Completion completion) {
    afterReady(editor, host, openWaitSeconds, [&editor, request, completion](bool ready) {
        json reply{{"ok", ready}, {"ready", ready}, {"note", alreadyOpenNote}};
        if (ready)
            copyReportKeys(reply, editor,
                           {"videoDuration", "videoObjects", "pixelW", "pixelH", "annotations"});
        else
            reply["error"] = alreadyOpenTimeoutText;
        completion(withIgnored(std::move(reply), request, openKnown));
    });
}

// After the probe passed: chooses the window and waits for its first frame.
void openChecked(const std::string &path, bool newWindow, bool reload, CommandEditor *target,
                 CommandHost &host, const json &request, Completion completion) {
    std::optional<std::string> windowNote;
    if (newWindow)
        windowNote = newWindowNote;
    else if (!target)
        windowNote = openedNote;
    // An editor bound to a terminal is never switched to another file.
    else if (boundToTerminal(*target) &&
             target->terminalContentKey() != PathArgs::standardised(path))
        windowNote = newWindowNote;
    if (windowNote) {
        CommandEditor *editor = host.presentVideoNewWindow(path);
        if (!editor) {
            completion(failureReply(noWindowText));
            return;
        }
        replyWhenReady(*editor, host, request, *windowNote, std::move(completion));
        return;
    }
    if (reload) {
        target->debugEnterVideoMode(path, true);
        replyWhenReady(*target, host, request, reloadedNote, std::move(completion));
        return;
    }
    // The same spelling only: another spelling of the open file opens it again.
    const json report = target->debugCurrentFileInfo();
    if (report.is_object() && report.value("path", json()) == json(path)) {
        replyAlreadyOpen(*target, host, request, std::move(completion));
        return;
    }
    target->debugProtectDocument();
    target->debugEnterVideoMode(path, false);
    replyWhenReady(*target, host, request, switchedNote, std::move(completion));
}

void openVideo(const json &request, CommandEditor *target, CommandHost &host,
               Completion completion) {
    const std::string path = A::string(request, "path", "");
    if (path.empty()) {
        completion(failureReply("missing path"));
        return;
    }
    const bool newWindow = A::boolean(request, "newWindow", false);
    const bool reload = A::boolean(request, "reload", false);
    auto probe = hooks().probe ? hooks().probe : probeOpenableVideo;
    // The file is read on a worker; the editors are touched only back on the main thread.
    QThreadPool::globalInstance()->start([=, &host] {
        std::optional<std::string> problem = probe(std::filesystem::path(path));
        Dispatch::onMain([=, &host, problem = std::move(problem)] {
            if (problem) {
                completion(failureReply(*problem));
                return;
            }
            // An editor closed while the file was read is no longer a target.
            CommandEditor *still = target && host.stillOpen(target) ? target : nullptr;
            openChecked(path, newWindow, reload, still, host, request, completion);
        });
    });
}

// --- blankVideo

const ArgTables::KeySet blankKnown{"w", "h", "dur", "duration", "color", "newWindow"};

// A number the type check let through; one that no double holds counts as absent.
double blankNumber(const json &request, const char *key, double fallback) {
    return A::number(request, key, fallback);
}

void blankVideo(const json &request, CommandEditor *target, CommandHost &host,
                Completion completion) {
    static const ArgTables::Spec types{{"w", 'n'},        {"h", 'n'},     {"dur", 'n'},
                                       {"duration", 'n'}, {"color", 'c'}, {"newWindow", 'b'}};
    if (auto message = ArgTables::validateCreationTypes(request, types, "")) {
        completion(failureReply(*message));
        return;
    }
    const double w = blankNumber(request, "w", 640), h = blankNumber(request, "h", 360);
    const json *durValue = A::find(request, "dur");
    const double dur = durValue && A::boundedNumber(*durValue)
                           ? *A::boundedNumber(*durValue)
                           : blankNumber(request, "duration", 3);
    const bool newWindow = A::boolean(request, "newWindow", false);
    if (w < 2 || w > 8192 || h < 2 || h > 8192) {
        completion(failureReply("w/h must be within 2..8192 px (got " + describeDouble(w) + "×" +
                                describeDouble(h) + ")"));
        return;
    }
    if (dur < 0.1 || dur > 3600) {
        completion(
            failureReply("dur must be within 0.1..3600 seconds (got " + describeDouble(dur) + ")"));
        return;
    }
    const json *colorValue = A::find(request, "color");
    const auto rgba = colorValue ? PVColor::parse(pvValueFromJson(*colorValue)) : std::nullopt;
    const Color color = rgba ? Color::rgba(rgba->red, rgba->green, rgba->blue, rgba->alpha)
                             : Color::rgba(0, 0, 0, 0);
    const QSizeF size(w, h);

    CommandEditor *editor = nullptr;
    if (!newWindow && target && !boundToTerminal(*target)) {
        target->debugProtectDocument();
        target->debugBeginBlankVideo(size, dur, color);
        editor = target;
    } else if (!newWindow && !target) {
        editor = host.presentBlankVideo(size, dur, color, false);
    } else {
        // A terminal's editor keeps its document: the blank canvas gets a window of its own.
        editor = host.openBlankCanvas(500, 500);
        if (editor)
            editor->debugBeginBlankVideo(size, dur, color);
    }
    if (!editor) {
        completion(failureReply(noWindowText));
        return;
    }
    const bool transparent = color.alpha <= 0;
    afterReady(*editor, host, blankWaitSeconds,
               [editor, request, w, h, dur, transparent, completion](bool ready) {
                   json reply{{"ok", ready},
                              {"ready", ready},
                              {"blankVideo", true},
                              {"pixelW", std::int64_t(w)},
                              {"pixelH", std::int64_t(h)},
                              {"videoDuration", dur},
                              {"transparent", transparent}};
                   if (ready) {
                       copyReportKeys(reply, *editor,
                                      {"videoSaveTarget", "saveDir", "blankColor", "annotations"});
                       reply["note"] = blankReadyNote;
                   } else {
                       reply["error"] = blankTimeoutText;
                   }
                   completion(withIgnored(std::move(reply), request, blankKnown));
               });
}

// --- videoSaveProject

void saveProject(const json &request, CommandEditor *target, Completion completion) {
    if (!target) {
        completion(failureReply("no editor"));
        return;
    }
    const json *path = A::find(request, "path");
    const std::optional<std::string> requested =
        path && path->is_string() ? std::optional(path->get<std::string>()) : std::nullopt;
    completion(withIgnored(target->debugSaveVideoProject(requested), request, {"path"}));
}

} // namespace

Hooks &hooks() {
    static Hooks h;
    return h;
}

bool start(const std::string &cmd, const json &request, CommandEditor *target, CommandHost &host,
           Completion completion) {
    if (cmd == "openVideo")
        openVideo(request, target, host, std::move(completion));
    else if (cmd == "blankVideo")
        blankVideo(request, target, host, std::move(completion));
    else if (cmd == "videoSaveProject")
        saveProject(request, target, std::move(completion));
    else
        return false;
    return true;
}

} // namespace pictavo::VideoLoadCommands
