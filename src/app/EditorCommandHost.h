#pragma once

#include "control/commands/CommandHost.h"

#include <QPointer>
#include <map>
#include <memory>
#include <optional>

namespace pictavo {

class AnnotationEditor;
class CanvasView;
class ObjectIds;
class RegisteredEditor;

// The control commands' view of the editor windows: the registry's open, held and parked
// editors, each seen through an adapter kept for as long as its editor lives. The object ids of
// an editor belong to the canvas it shows: loading another document gives a fresh canvas, and
// with it fresh ids.
class EditorCommandHost : public CommandHost {
public:
    EditorCommandHost();
    ~EditorCommandHost() override;

    CommandEditor *debugCurrent() override;
    CommandEditor *editorForTerminalSession(const std::string &sessionId) override;
    void setCommandTarget(CommandEditor *editor) override;
    int editorCount() override;
    int heldEditorCount() override;
    CommandEditor *presentImage(const std::string &path, const CapturedImage &image) override;
    CommandEditor *openInNewEditor(const std::string &path, const CapturedImage &image) override;
    CommandEditor *openTestImage(int width, int height) override;
    CommandEditor *openBlankCanvas(int width, int height) override;
    // The still-to-movie export's outcome (EditorCommandHostMedia).
    // The movie and GIF exports' application-wide status (VideoExports).
    std::optional<nlohmann::json> debugVideoBake() override;
    double debugVideoBakeProgress() override;
    std::optional<nlohmann::json> debugImageVideoExport() override;
    void clearImageVideoExport() override;
    // Video windows (EditorCommandHostVideo.cpp).
    CommandEditor *presentVideoNewWindow(const std::string &path) override;
    CommandEditor *presentBlankVideo(QSizeF size, double seconds, const Color &color,
                                     bool newWindow) override;
    bool stillOpen(CommandEditor *editor) override;

private:
    class Adapter;
    CommandEditor *adapterFor(RegisteredEditor *editor);

    std::map<const AnnotationEditor *, std::unique_ptr<Adapter>> adapters_;
};

} // namespace pictavo
