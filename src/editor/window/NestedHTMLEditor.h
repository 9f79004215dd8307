#pragma once

#include "editor/html/CanvasBake.h"
#include "editor/window/HTMLNestedContext.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <variant>

class QWidget;

namespace pictavo {

class AnnotationEditor;

// The nested editor of an animated HTML object: a child editor window in video mode on a
// transparent canvas of the object's size, where the object's HTML is turned into native
// annotations with keyframes. Applying writes the child back: its visible layers become HTML
// again, its animation is baked into a movie with alpha, and both go into the parent object,
// unless the parent object changed meanwhile. When the HTML cannot be converted the child
// closes and the parent opens the HTML edit sheet instead.
//
// One lives in each such child editor, as its child object, while the child edits the object;
// everything runs on the main thread, and after every wait the editors and the object (by its
// identity) are looked up again before anything is written.
class NestedHTMLEditor : public QObject {
public:
    // The outside work, replaceable by tests. Empty members use the application's own.
    struct Services {
        using Scene = std::variant<nlohmann::json, QString>; // the scene, or why there is none
        std::function<void(const QString &html, double width, double scale,
                           std::function<void(Scene)> done)>
            extractScene;
        std::function<void(CanvasBake::Source, CanvasBake::Options,
                           std::function<void(CanvasBake::Result)>)>
            bake;
        // Sees the bake's options before each bake (tests slow it or edit meanwhile).
        std::function<void(CanvasBake::Options &)> adjustBake;
        // A toast of an already localised text.
        std::function<void(const QString &)> toast;
        std::function<void(const QString &title, const QString &detail, QWidget *window)> showError;
        // The HTML edit sheet on object `index` of `parent`.
        std::function<void(AnnotationEditor &parent, std::size_t index)> presentSheet;
    };
    static Services &services();

    // Opens the nested editor of object `index` of `parent`'s canvas, or brings forward the one
    // open for it. Nothing opens for an index that is no HTML object or while the parent shows
    // its HTML edit sheet (a diagnostic line says so).
    static void open(AnnotationEditor &parent, int index);
    // The nested HTML editor of `editor`, if it is one.
    static NestedHTMLEditor *of(const AnnotationEditor &editor);

    // Writes the child back into the parent object; closes the child afterwards when
    // `closeAfter`. Refused with a toast while loading, while an apply runs, when the parent
    // object is gone or changed, or when the child holds what HTML cannot say.
    void apply(bool closeAfter);
    // The reply of the native-to-HTML step for every layer not hidden, or the reason there is
    // none. Exactly one of the two is present.
    struct Serialized {
        std::optional<nlohmann::json> res;
        std::optional<QString> blockReason;
    };
    Serialized serialize() const;
    // The child's current document counts as saved.
    void markClean();

    AnnotationEditor &child() const { return child_; }
    const std::optional<HTMLNestedContext> &context() const { return ctx_; }
    bool loading() const { return loading_; }
    bool applying() const { return applying_; }
    // Whether the child's annotations differ from the last applied ones.
    bool changedSinceApply() const;

private:
    NestedHTMLEditor(AnnotationEditor &child, HTMLNestedContext context);
    // The conversion could not be shown: the child closes and the parent's sheet opens.
    static void fallback(QPointer<AnnotationEditor> child, QPointer<AnnotationEditor> parent,
                         QPointer<CanvasView> parentCanvas, const HTMLEditTarget &target,
                         const QString &reason);
    void applyScene(const nlohmann::json &scene, double duration, double padX, double padY);
    // What the object and the child were when the apply began, and what it writes.
    struct Noted {
        QString html;
        double padX = 0;
        double padY = 0;
        std::string hash;
    };
    struct Written {
        QString html;
        double clipLength = 2;
        QSizeF size;
    };
    void bakeDone(CanvasBake::Result result, bool closeAfter, const Noted &noted,
                  const Written &written);
    void writeBack(std::size_t index, const std::filesystem::path &movie, const Noted &noted,
                   const Written &written);
    // The context goes, and with it the close question; the window closes for real.
    void closeChild();
    void toast(const QString &text) const;
    std::string childHash() const;
    // The child still edits the object: its context is there and its window was not closed.
    bool live() const;

    AnnotationEditor &child_;
    std::optional<HTMLNestedContext> ctx_;
    bool loading_ = true;
    bool applying_ = false;
};

} // namespace pictavo
