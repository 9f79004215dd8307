/*
 * Turns control requests about documents into calls on the host, which opens windows, or on the
 * current editor, which writes, resizes, switches or closes what it shows. A body reads its
 * options from the request, acts, and answers with a JSON object. Commands that write to a path go
 * through writeTo(), which shares the argument checks and the error reply. The bodies keep no
 * state between calls; those that need the current editor ask the host for it afresh. add() binds
 * them to their command names.
 */
#include "control/commands/DocumentCommands.h"

#include "canvas/automation/OptionReaders.h"
#include "control/args/FailureReply.h"
#include "control/commands/CommandHost.h"
#include "control/commands/ImageFileReply.h"
#include "document/payload/CapturedImage.h"
#include "editor/document/DocumentExport.h"

#include <cmath>
#include <filesystem>

namespace pictavo::DocumentCommands {

namespace {

using json = nlohmann::json;
namespace A = OptionReaders;

// 100000 x 100000 would be 40 GB of pixels: sides above the limit are refused before any
// allocation.
json sizeTooLarge() {
    return failureReply("size too large: at most 16384 per side");
}

// The limit itself passes: 16384 is accepted and 16384.5 is refused.
bool tooLarge(double side) {
    return side > maxCanvasSide;
}

json openTest(CommandContext &c) {
    const std::int64_t w = A::wholeNumber(c.request, "w").value_or(900);
    const std::int64_t h = A::wholeNumber(c.request, "h").value_or(600);
    // The check runs on the 64-bit values, before the casts to int below: 5000000000 does not fit
    // an int and could come out as a small, acceptable side.
    if (tooLarge(double(w)) || tooLarge(double(h)))
        return sizeTooLarge();
    // Zero and negative sides are raised to 1 instead of refused.
    if (!c.host.openTestImage(int(std::max<std::int64_t>(1, w)), int(std::max<std::int64_t>(1, h))))
        return failureReply("could not open a window");
    return {{"ok", true}};
}

json newBlankSized(CommandContext &c) {
    // Fractions go before the limit is checked, so 16384.9 counts as 16384 and passes, and 3.7
    // becomes 3, which the minimum below lifts to 16.
    const double w = std::trunc(A::number(c.request, "w", 500));
    const double h = std::trunc(A::number(c.request, "h", 500));
    if (tooLarge(w) || tooLarge(h))
        return sizeTooLarge();
    if (!c.host.openBlankCanvas(int(std::max(16.0, w)), int(std::max(16.0, h))))
        return failureReply("could not open a window");
    return {{"ok", true}};
}

json openImage(CommandContext &c) {
    const json *path = A::find(c.request, "path");
    if (!path || !path->is_string())
        return failureReply("load failed");
    const std::string &file = path->get_ref<const std::string &>();
    // The file is loaded before any window is touched, so one that fails to load leaves the
    // editors as they were.
    const CapturedImage::Loaded loaded = commandImage(c, file);
    if (!loaded.capture)
        return loadFailedReply(loaded.failure);
    const CapturedImage &capture = *loaded.capture;
    const bool hasEditable = capture.editable.has_value();
    CommandEditor *editor = c.host.debugCurrent();
    const auto inNewWindow = [&](const char *note) {
        if (!c.host.openInNewEditor(file, capture))
            return failureReply("load failed");
        return json{{"ok", true}, {"hasEditable", hasEditable}, {"note", note}};
    };
    if (A::boolean(c.request, "newWindow", false) || !editor)
        return inNewWindow("opened in a new window; terminal sessions remain bound to their "
                           "original documents");
    // Compared as text, so another spelling of the same path counts as another file. This test
    // comes before the terminal one, so asking again for the open file does not bring up a second
    // window.
    if (editor->debugCurrentFileInfo().value("path", std::string()) == file)
        return {{"ok", true}, {"note", "already open"}, {"hasEditable", hasEditable}};
    // An editor with a terminal session keeps its document, so the file goes to a separate editor.
    // This has to be settled before debugOpenHere(), which switches the document in this one.
    if (editor->hasTerminalSession())
        return inNewWindow("opened separately; the original document and terminal are preserved");
    if (!editor->debugOpenHere(file, capture))
        return failureReply("load failed");
    return {{"ok", true},
            {"note", "switched within the current window (terminal preserved)"},
            {"hasEditable", hasEditable}};
}

// The body of a command that writes the editor's document to "path".
json writeTo(CommandContext &c, const std::function<bool(CommandEditor &, const std::string &)> &write) {
    CommandEditor *editor = c.host.debugCurrent();
    const json *path = A::find(c.request, "path");
    if (!editor || !path || !path->is_string())
        return failureReply("bad args");
    const std::string file = path->get<std::string>();
    if (!write(*editor, file))
        return failureReply("could not write " + file +
                            " (does its folder exist and may Pictavo write there?)");
    return {{"ok", true}};
}

json exportDocument(CommandContext &c) {
    const bool selection = A::boolean(c.request, "selection", false);
    std::optional<QSize> reduced;
    json reply = writeTo(c, [&](CommandEditor &e, const std::string &path) {
        const bool written = e.debugExport(path, selection);
        // Asked for only after a whole-document export that succeeded; a selection export or a
        // failed write leaves `reduced` empty, and the reply goes out as writeTo() built it.
        if (written && !selection)
            reduced = e.debugExportReducedTo();
        return written;
    });
    if (reduced) {
        reply["reducedTo"] = {{"width", reduced->width()}, {"height", reduced->height()}};
        reply["message"] = DocumentExport::reducedNotice(*reduced).toStdString();
    }
    return reply;
}

json exportEditable(CommandContext &c) {
    return writeTo(c, [](CommandEditor &e, const std::string &path) {
        return e.debugExportEditable(path);
    });
}

json screenshot(CommandContext &c) {
    return writeTo(c, [](CommandEditor &e, const std::string &path) {
        return e.debugWindowImage(path);
    });
}

json quickSave(CommandContext &c) {
    CommandEditor *editor = c.host.debugCurrent();
    if (!editor)
        return failureReply("no editor");
    editor->debugQuickSave();
    return {{"ok", true}};
}

json close(CommandContext &c) {
    CommandEditor *editor = c.host.debugCurrent();
    // With no editor there is nothing left to close, which counts as success, unlike in
    // quickSave().
    if (!editor)
        return {{"ok", true}};
    // The refusal still answers "ok"; a caller tells it from a real close by "kept".
    if (editor->hasTerminalSession())
        return {{"ok", true},
                {"kept", true},
                {"note", "This window owns a terminal session, so close is a no-op. Select "
                         "another document and open its terminal in the UI to work on it. "
                         "newWindow:true opens a separate editor without retargeting this "
                         "session."}};
    editor->debugClose();
    return {{"ok", true}};
}

json fullScreenInfo(CommandContext &c) {
    CommandEditor *editor = c.host.debugCurrent();
    return editor ? editor->debugFullScreenInfo() : failureReply("no editor");
}

json toggleFullScreen(CommandContext &c) {
    CommandEditor *editor = c.host.debugCurrent();
    if (!editor)
        return failureReply("no editor");
    editor->debugToggleFullScreen();
    return {{"ok", true}};
}

json fullScreenConfig(CommandContext &c) {
    CommandEditor *editor = c.host.debugCurrent();
    return editor ? editor->debugFullScreenConfig(c.request) : failureReply("no editor");
}

json setCanvasSize(CommandContext &c) {
    CommandEditor *editor = c.host.debugCurrent();
    if (!editor)
        return failureReply("no editor");
    const auto w = A::optionalNumber(c.request, "w");
    const auto h = A::optionalNumber(c.request, "h");
    // Only the sides given are checked, and a missing one is passed on empty: a request with just
    // "w" 800 hands over 800 and no height.
    if ((w && tooLarge(*w)) || (h && tooLarge(*h)))
        return sizeTooLarge();
    editor->debugSetCanvasSize(w, h);
    return {{"ok", true}};
}

json sidebarMode(CommandContext &c) {
    CommandEditor *editor = c.host.debugCurrent();
    if (!editor)
        return failureReply("no editor");
    editor->debugSetSidebarMode(A::boolean(c.request, "cloud", false));
    return {{"ok", true}};
}

} // namespace

// The keys are the names the dispatcher looks up, so changing a key renames the command. "export"
// is a C++ keyword, hence the different name of its function.
void add(CommandBodies &bodies) {
    bodies["openTest"] = openTest;
    bodies["newBlankSized"] = newBlankSized;
    bodies["openImage"] = openImage;
    bodies["export"] = exportDocument;
    bodies["exportEditable"] = exportEditable;
    bodies["screenshot"] = screenshot;
    bodies["quickSave"] = quickSave;
    bodies["close"] = close;
    bodies["fullScreenInfo"] = fullScreenInfo;
    bodies["toggleFullScreen"] = toggleFullScreen;
    bodies["fullScreenConfig"] = fullScreenConfig;
    bodies["setCanvasSize"] = setCanvasSize;
    bodies["sidebarMode"] = sidebarMode;
}

} // namespace pictavo::DocumentCommands
