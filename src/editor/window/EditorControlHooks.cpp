#include "editor/window/EditorControlHooks.h"

#include "canvas/CanvasView.h"
#include "document/payload/PngEncode.h"
#include "editor/document/DocumentExport.h"
#include "editor/window/AnnotationEditor.h"
#include "editor/window/AnnotationImport.h"
#include "kit/hosting/EditorKeyWindow.h"
#include "platform/AtomicFile.h"
#include "platform/DebugLog.h"

#include <QPixmap>
#include <filesystem>

namespace pictavo::EditorControlHooks {

namespace {

bool writeHookData(const std::string &hook, const std::string &path,
                   const std::optional<QByteArray> &data) {
    if (!data) {
        DebugLog::log(hook + ": nothing to write to " + path);
        return false;
    }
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

QString hookFormatKey(const std::string &path) {
    const std::string ext = std::filesystem::path(path).extension().string();
    return ext.size() > 1 ? QString::fromStdString(ext.substr(1)).toLower() : QStringLiteral("png");
}

} // namespace

bool debugExport(AnnotationEditor &editor, const std::string &path, bool selectionOnly) {
    CanvasView &canvas = *editor.canvas();
    const QString key = hookFormatKey(path);
    std::optional<QByteArray> data;
    if (selectionOnly)
        data = DocumentExport::exportSelectionData(canvas, key);
    else if (key == QLatin1String("svg"))
        data = canvas.exportSVG(false);
    else if (key == QLatin1String("jpg") || key == QLatin1String("jpeg") ||
             key == QLatin1String("pdf") || key == QLatin1String("webp"))
        data = DocumentExport::exportData(canvas, key, true);
    else
        data = DocumentExport::exportData(canvas, QStringLiteral("png"), false);
    return writeHookData("debugExport", path, data);
}

bool debugExportEditable(AnnotationEditor &editor, const std::string &path) {
    return writeHookData("debugExportEditable", path,
                         DocumentExport::exportEditablePNG(*editor.canvas()));
}

bool debugWindowImage(AnnotationEditor &editor, const std::string &path) {
    QWidget *content = editor.window();
    if (!content)
        return false;
    const QPixmap pixmap = content->grab();
    if (pixmap.isNull())
        return false;
    return writeHookData("debugWindowImage", path, PngEncode::encode(pixmap.toImage()));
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
    if (auto *failure = std::get_if<nlohmann::json>(&outcome))
        return std::move(*failure);
    auto &annotations = std::get<std::vector<Annotation>>(outcome);
    const std::size_t imported = annotations.size();
    const int count = applyImport(*editor.canvas(), std::move(annotations), replace);
    return {{"ok", true}, {"imported", imported}, {"annotations", count}};
}

int applyImport(CanvasView &canvas, std::vector<Annotation> annotations, bool replace) {
    CanvasDocument &doc = canvas.document();
    canvas.recordUndo();
    // Imported items keep the display interval the file gives them, not one at the playhead.
    struct McpScope {
        McpScope() { CanvasDocument::mcpDrivenChange = true; }
        ~McpScope() { CanvasDocument::mcpDrivenChange = false; }
    } scope;
    std::vector<Annotation> list;
    if (replace) {
        for (const Annotation &a : doc.annotations())
            if (!a.videoObjectPath.isEmpty())
                list.push_back(a);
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
