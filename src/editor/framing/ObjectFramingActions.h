#pragma once

#include <QPointer>
#include <QString>
#include <functional>

class QMenu;
class QWidget;

namespace pictavo {

class CanvasView;

// The object inspector's framing rows: frames of image objects and their device colour,
// balancing, silhouettes and the shadow switch. The rows report their action by name and value
// (AnnotationInspector::Hooks::objectAction); these handlers run it on the current canvas.
class ObjectFramingActions {
public:
    struct Hooks {
        std::function<CanvasView *()> canvas;
        std::function<void()> updateInspectorMode;
        std::function<void()> focusCanvas;
        std::function<void(const QString &text, double seconds)> showToast;
        // The colour menu under its pill; a test may answer instead of the menu.
        std::function<void(QWidget *pill, QMenu *menu)> popUpMenu;
        std::function<void(bool on)> shadowBodyExpanded;
        std::function<void()> scrollToBottom;
    };

    explicit ObjectFramingActions(Hooks hooks) : hooks_(std::move(hooks)) {}

    // Runs the named action ("objectFramePicked", "objectFrameColorPillPressed",
    // "imageAutoBalanceToggled", "silhouetteToggled", "silhouetteSourceChanged",
    // "shadowsOnToggled"); false for a name it does not carry.
    bool perform(const char *action, int value, QWidget *sender);

    void objectFramePicked(int tag);
    // The colour menu of the selected object's device frame (none for a frame without colours).
    QMenu *objectFrameColorMenu(QWidget *parent);
    void objectFrameColorPicked(int tag);
    void imageAutoBalanceToggled(bool on);
    void silhouetteToggled(bool on);
    void silhouetteSourceChanged(int segment);
    void shadowsOnToggled(bool on);

private:
    void done(bool refocus);
    Hooks hooks_;
};

} // namespace pictavo
