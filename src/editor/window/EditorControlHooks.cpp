/*
 * Carries out control requests on one editor by calling into its canvas, window and inspector.
 * Exports produce their bytes first and share one atomic write step, so missing bytes, an empty
 * path and a failed write all end as false. An import decodes the whole file before applyImport
 * touches the document. The probes gather widget pointers or measured geometry. Nothing is kept
 * here between calls: the state lives in the editor and its document.
 */
#include "editor/window/EditorControlHooks.h"

#include "canvas/CanvasView.h"
#include "document/payload/PngEncode.h"
#include "editor/document/DocumentExport.h"
#include "editor/framing/FramingInspector.h"
#include "editor/inspector/AnnotationInspector.h"
#include "editor/terminal/EditorTerminal.h"
#include "editor/window/AnnotationEditor.h"
#include "editor/window/AnnotationImport.h"
#include "kit/hosting/CanvasScrollView.h"
#include "kit/hosting/EditorKeyWindow.h"
#include "kit/shell/EditorRailButton.h"
#include "kit/shell/EditorShellView.h"
#include "platform/AtomicFile.h"
#include "platform/DebugLog.h"

#include <QLayout>
#include <QPixmap>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <filesystem>

namespace pictavo::EditorControlHooks {

namespace {

// `hook` serves only as the prefix of the log lines. An absent `data` means the export produced
// nothing, while a present but empty array still goes to the writer as zero bytes.
bool writeHookData(const std::string &hook, const std::string &path,
                   const std::optional<QByteArray> &data) {
    if (!data) {
        DebugLog::log(hook + ": nothing to write to " + path);
        return false;
    }
    // An empty path answers false without a log line, unlike the other two failures.
    if (path.empty())
        return false;
    std::string error;
    if (!writeFileAtomically(std::filesystem::path(path),
                             std::string_view(data->constData(), std::size_t(data->size())),
                             &error)) {
        DebugLog::log(hook + ": cannot write " + path + ": " + error);
        return false;
    }
    return true;
}

// extension() keeps its leading dot, so a length of 1 means a bare dot. "a/shot.JPG" gives "jpg";
// "shot" and "shot." both give "png".
QString hookFormatKey(const std::string &path) {
    const std::string ext = std::filesystem::path(path).extension().string();
    return ext.size() > 1 ? QString::fromStdString(ext.substr(1)).toLower() : QStringLiteral("png");
}

} // namespace

bool debugExport(AnnotationEditor &editor, const std::string &path, bool selectionOnly) {
    CanvasView &canvas = *editor.canvas();
    const QString key = hookFormatKey(path);
    std::optional<QByteArray> data;
    // The selection test comes before the format tests, so a selection export gets the key as it
    // is, "svg" and unknown keys included.
    if (selectionOnly)
        data = DocumentExport::exportSelectionData(canvas, key);
    else if (key == QLatin1String("svg"))
        data = canvas.exportSVG(false);
    else if (key == QLatin1String("jpg") || key == QLatin1String("jpeg") ||
             key == QLatin1String("pdf") || key == QLatin1String("webp"))
        data = DocumentExport::exportData(canvas, key, true);
    else
        data = DocumentExport::exportData(canvas, QStringLiteral("png"), false);
    const bool written = writeHookData("debugExport", path, data);
    // Announced only after the bytes are on disk, and only for a full export; a selection export
    // or a failed write stays quiet.
    if (written && !selectionOnly)
        DocumentExport::announceReduction(canvas);
    return written;
}

bool debugExportEditable(AnnotationEditor &editor, const std::string &path) {
    return writeHookData("debugExportEditable", path,
                         DocumentExport::exportEditablePNG(*editor.canvas()));
}

bool debugWindowImage(AnnotationEditor &editor, const std::string &path) {
    QWidget *content = editor.window();
    if (!content)
        return false;
    // grab() renders the widget and its children into a pixmap, so windows lying over this one do
    // not appear in the picture. The pixmap is null when there is nothing to render, such as a
    // widget of zero size.
    const QPixmap pixmap = content->grab();
    if (pixmap.isNull())
        return false;
    return writeHookData("debugWindowImage", path, PngEncode::encode(pixmap.toImage()));
}

// Each part is looked up on its own, so an editor without a window, framing inspector or object
// inspector still yields the rest; the skipped fields keep their initial values.
InspectorViews inspectorViews(AnnotationEditor &editor) {
    InspectorViews views;
    QWidget *window = editor.window();
    views.window = window;
    if (window) {
        views.inspectorScroll = window->findChild<QScrollArea *>(QStringLiteral("inspectorScroll"));
        views.inspectorStack = window->findChild<QWidget *>(QStringLiteral("inspectorStack"));
        views.objectSection = window->findChild<QWidget *>(QStringLiteral("objectSection"));
    }
    if (FramingInspector *framing = editor.framingInspector()) {
        views.globalSection = framing->section();
        views.globalPanel = framing->panel();
    }
    if (AnnotationInspector *inspector = editor.inspector())
        views.objectPanel = inspector->iv2Object.get();
    const InspectorTab tab = editor.state().inspector.currentInspectorTab;
    // Colour maps to 1, detail to 2, and whatever other tab is current to 0.
    views.tab = tab == InspectorTab::color ? 1 : tab == InspectorTab::detail ? 2 : 0;
    // The callable can outlive this call and the editor, so it holds a QPointer and answers null
    // once the editor is gone. The two terminal names are resolved here first; other names are
    // looked up in the inspector's rows at the time of the call.
    views.named = [editor =
                       QPointer<AnnotationEditor>(&editor)](std::string_view name) -> QWidget * {
        if (!editor)
            return nullptr;
        if (name == "terminalPane")
            return editor->terminal().host();
        if (name == "terminalToggleBtn") {
            if (!editor->shell())
                return nullptr;
            const auto &buttons = editor->shell()->buttons();
            const auto it = buttons.find(EditorPanel::terminal);
            return it == buttons.end() ? nullptr : static_cast<QWidget *>(it->second);
        }
        return editor->inspector() ? editor->inspector()->rows().get(name) : nullptr;
    };
    return views;
}

nlohmann::json debugFitState(AnnotationEditor &editor) {
    CanvasView *canvas = editor.canvas();
    QWidget *window = editor.window();
    CanvasScrollView *scroll = editor.scrollView();
    if (!canvas || !scroll)
        return nlohmann::json::object();
    editor.state().window.isFitMode = true;
    editor.applyFit();
    // Qt may postpone a layout until the event loop runs. Activating it now applies pending
    // geometry before the measurements below are taken.
    if (window->layout())
        window->layout()->activate();
    const BGLayout layout = canvas->document().layout();
    const auto size = [](QSizeF s) { return nlohmann::json{{"w", s.width()}, {"h", s.height()}}; };
    const auto rect = [](QRectF r) {
        return nlohmann::json{{"x", r.x()}, {"y", r.y()}, {"w", r.width()}, {"h", r.height()}};
    };
    // Intersecting with the canvas rectangle matters when the canvas is smaller than the viewport.
    // A 400 by 300 canvas centred in an 800 by 600 viewport puts the viewport's origin at (-200,
    // -150), and the visible part comes out as (0, 0, 400, 300).
    const QWidget *viewport = scroll->viewport();
    // The part of the canvas view the viewport shows, in the canvas view's coordinates.
    const QRect visible =
        QRect(canvas->mapFromGlobal(viewport->mapToGlobal(QPoint(0, 0))), viewport->size())
            .intersected(canvas->rect());
    return {{"canvasContentSize", size(layout.canvas)},
            {"docFrame", rect(canvas->geometry())},
            {"docBounds", rect(canvas->rect())},
            {"magnification", scroll->magnification()},
            {"clip", size(viewport->size())},
            {"visibleRect", rect(visible)},
            {"cardRect", rect(layout.card)},
            {"imageRect", rect(layout.image)}};
}

void debugQuickSave(AnnotationEditor &editor) {
    editor.quickSave();
}

void debugDone(AnnotationEditor &editor) {
    editor.donePressed();
}

void debugClose(AnnotationEditor &editor) {
    editor.closeForReal();
}

nlohmann::json debugImportAnnotations(AnnotationEditor &editor, const std::string &path,
                                      bool replace) {
    AnnotationImport::Outcome outcome = AnnotationImport::decodeFile(path);
    // A failure reply is passed on before applyImport runs, so the document is unchanged and no
    // undo step is recorded.
    if (auto *failure = std::get_if<nlohmann::json>(&outcome))
        return std::move(*failure);
    auto &annotations = std::get<std::vector<Annotation>>(outcome);
    // Counted before the vector is moved away. This is the number read from the file, whereas
    // `count` covers the whole document afterwards: 3 items appended to 2 give 3 and 5.
    const std::size_t imported = annotations.size();
    const int count = applyImport(*editor.canvas(), std::move(annotations), replace);
    return {{"ok", true}, {"imported", imported}, {"annotations", count}};
}

int applyImport(CanvasView &canvas, std::vector<Annotation> annotations, bool replace) {
    CanvasDocument &doc = canvas.document();
    // Recorded ahead of the first change, so that undoing goes back to the list as it was before
    // the import.
    canvas.recordUndo();
    // Imported items keep the display interval the file gives them, not one at the playhead.
    const QScopedValueRollback controlDriven(doc.mcpDrivenChange, true);
    std::vector<Annotation> list;
    if (replace) {
        // A non-empty videoObjectPath marks an item to keep. Replacing [arrow, video, text] with
        // two imported items gives [video, first, second], and the answer is 3.
        for (const Annotation &a : doc.annotations())
            if (!a.videoObjectPath.isEmpty())
                list.push_back(a);
        // The document holds just the kept items for a moment. `list` is passed without a move
        // because the imported items are appended to it next.
        doc.setAnnotations(list);
    } else {
        list = doc.annotations();
    }
    list.insert(list.end(), std::make_move_iterator(annotations.begin()),
                std::make_move_iterator(annotations.end()));
    doc.setAnnotations(std::move(list));
    // The inspector hears about the selection once, whether or not one was cleared.
    if (!doc.selection().empty())
        doc.setSelection({});
    else if (doc.onSelectionChanged)
        doc.onSelectionChanged();
    canvas.update();
    return static_cast<int>(doc.annotations().size());
}

} // namespace pictavo::EditorControlHooks
