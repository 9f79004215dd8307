/*
 * Holds the process-wide table of shell callbacks and the commands built on it. `openEditor`
 * gathers the facts, `decideOpenEditor` turns them into a choice without touching windows or
 * files, and the switch carries it out. `openFile` prefers the installed opener and otherwise
 * loads the image itself.
 */
#include "app/shell/ShellActions.h"

#include "document/library/HistoryStore.h"
#include "document/payload/CapturedImage.h"
#include "editor/window/AnnotationEditor.h"
#include "editor/window/EditorRegistry.h"
#include "foundation/Localization.h"
#include "foundation/Toast.h"
#include "platform/DebugLog.h"

#include <QWidget>

namespace pictavo {

ShellActions &ShellActions::shared() {
    static ShellActions actions;
    return actions;
}

// `name` must not be null, since it is joined to the log line when the action is unset.
void runShellAction(const std::function<void()> &action, const char *name) {
    if (action) {
        action();
        return;
    }
    DebugLog::log(std::string("app: the action ") + name + " is not available in this build");
}

// The order of the tests matters. A newest capture that is a movie gives `presentVideo` even with
// `newestLoads` false, because `openEditor` does not try to load a movie as an image.
OpenEditorChoice decideOpenEditor(bool anEditorIsOpen, bool hasNewestCapture, bool newestIsVideo,
                                  bool newestLoads) {
    if (anEditorIsOpen)
        return OpenEditorChoice::showFrontEditor;
    if (!hasNewestCapture)
        return OpenEditorChoice::newBlankCanvas;
    if (newestIsVideo)
        return OpenEditorChoice::presentVideo;
    return newestLoads ? OpenEditorChoice::presentImage : OpenEditorChoice::newBlankCanvas;
}

namespace ShellCommands {

void openEditor() {
    const bool open = !EditorRegistry::shared().editors().empty();
    std::optional<std::filesystem::path> newest;
    // With an editor open the history is not read, and the later flags stay false.
    if (!open) {
        const auto recent = HistoryStore::recent(1);
        if (!recent.empty())
            newest = recent.front();
    }
    const bool video = newest && HistoryStore::isEditableAsVideo(*newest);
    std::optional<CapturedImage> image;
    if (newest && !video)
        image = CapturedImage::load(*newest);
    // `*newest` and `*image` hold values in the branches that use them: `video` is false without a
    // newest file, and `presentImage` needs a loaded image.
    switch (decideOpenEditor(open, newest.has_value(), video, image.has_value())) {
    case OpenEditorChoice::showFrontEditor:
        AnnotationEditor::showLast();
        return;
    case OpenEditorChoice::presentVideo:
        AnnotationEditor::presentVideo(*newest);
        return;
    case OpenEditorChoice::presentImage:
        AnnotationEditor::present(*image);
        return;
    case OpenEditorChoice::newBlankCanvas:
        runShellAction(ShellActions::shared().newBlankCanvas, "newBlankCanvas");
        return;
    }
}

void openFile(const std::filesystem::path &file) {
    if (const auto &open = ShellActions::shared().openFile) {
        open(file);
        return;
    }
    // Until the capture flows install their opener, an image file opens in an editor here.
    const auto capture = CapturedImage::load(file);
    if (!capture) {
        DebugLog::log("app: cannot open " + file.string() + " as an image");
        Toast::show(LE("画像を読み込めませんでした"));
        return;
    }
    AnnotationEditor::present(*capture);
}

} // namespace ShellCommands
} // namespace pictavo
