#pragma once

#include "canvas/interaction/text/TextMetricsCache.h"
#include "document/Annotation.h"

#include <QPointF>
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace pictavo {

class CanvasDocument;
struct CanvasViewState;

// What the widget side does for the session; any may be empty (the session's rules then run
// without a view, as in the tests).
struct TextEditorHooks {
    std::function<void(const QString &initialText)> openMain; // shows the text view
    std::function<void()> closeMain;       // removes it and forgets its typing undo
    std::function<void()> reconfigureMain; // restyles, resizes and places it from the session
    std::function<void()> resizeMain;      // refits it after its text changed
    std::function<void()> openCallout;     // shows the field over the callout's plate
    std::function<void()> closeCallout;
    std::function<void()> refitCallout; // after the callout's text or the field's font changed
    std::function<void()> focusCanvas;  // keyboard focus back to the canvas
    std::function<void()> redisplay;
};

// The in-canvas text entry without its widgets: which editor is open, the style and place of
// the text being typed, and what opening, committing and cancelling do to the document. Sizes
// of the main editor are view units (document units times the content scale s, floored at
// 0.05); they are divided by s again when the text is written back.
//
// The edited annotation is found again by its identity box, not by its index: the control
// server may change the list while the editor is open, and the commit must write the text it
// edits (or append it when that text is gone), never a neighbour.
class TextEditingSession {
public:
    enum class Editor { none, main, callout };

    TextEditingSession(CanvasDocument &document, CanvasViewState &view, TextMetricsCache &metrics);

    TextEditorHooks hooks;
    // The content scale in force; the document's layout unless replaced.
    std::function<double()> contentScale;
    double textSize = 24; // default size of a new text the control server opens

    Editor editor() const { return editor_; }
    bool mainOpen() const { return editor_ == Editor::main; }
    bool calloutOpen() const { return editor_ == Editor::callout; }
    // max(content scale, 0.05).
    double scale() const;

    // --- Editing state
    Annotation editingSpec;
    double editingFontSize = 0;
    QPointF editingAnchorPoint;
    std::optional<Annotation> editingOriginal;
    std::optional<std::int64_t> editingCalloutIndex;

    // The open editor's current string.
    const QString &text() const { return text_; }
    // The editor's string changed (typing, an input method's commit): refits the main editor,
    // or writes the callout's text at once so that its plate grows.
    void setText(const QString &text);

    // --- Opening
    // Opens the main editor at document point `at` with `fontSize` in view units.
    void beginTextEntry(QPointF at, const QString &initialText, double fontSize,
                        const Annotation &spec, std::optional<Annotation> restoreOnCancel);
    // Opens the editor that fits the annotation at `index`; false, changing nothing, for an
    // index out of range, a locked annotation or one that is neither text nor callout.
    bool beginTextEditing(std::size_t index);
    void beginCalloutTextEntry(std::size_t index);
    // A new empty text at `at` whose size is `fontSize` document points (the text tool's box
    // height, or textSize for the control server): the editor opens at s times that, so the
    // text commits at that size at any content scale.
    void beginNewTextAt(QPointF at, const Annotation &spec, double fontSize);
    // The control server's entry on an existing text that it took out of the list.
    void beginTakenOutText(const Annotation &taken);
    void configureMainEditing(const Annotation &spec, double size, QPointF anchor);

    // --- Closing
    // Closes whichever editor is open and writes its text back; false when none was open.
    bool commitTextField();
    // The index the last commit wrote its text to (none when it wrote nothing).
    std::optional<std::size_t> lastCommittedIndex() const { return lastCommitted_; }
    void cancelTextEntry();
    // The typed text is committed before an attribute the editor cannot show changes; true
    // when a text was written, which is then the only selected annotation.
    bool commitEditingToSelectionForHiddenAttr();

    // --- What the canvas draws and hits while the main editor is open
    // The text as the canvas draws it: document units, straight and horizontal.
    Annotation editingDraftAnnotation() const;
    // The document rectangle of the editing chrome; none unless plain text is typed.
    std::optional<QRectF> editingChromeRect() const;
    // The handle (0...7 of the chrome rectangle) within 10 screen points of `p`; `viewScale`
    // is screen points per document point.
    std::optional<int> editingHandleHit(QPointF p, double viewScale) const;
    // Black or white against the box or the solid background, else the text colour.
    Color editingCaretColor(const Annotation &a) const;

    // The callout field's frame in document points: the plate as drawn, inset by 12 across
    // and 9 down (at content scale 1 the 24 and 18 points narrower and lower field; at other
    // scales the inset scales with the plate). None unless the callout editor is open on a
    // callout that is still in the list.
    std::optional<QRectF> calloutFieldRect() const;

    TextMetrics textMetrics(const Annotation &a, std::optional<double> fontSize = std::nullopt,
                            const std::optional<QString> &text = std::nullopt) {
        return metrics_.metrics(a, fontSize, text);
    }
    TextMetricsCache &metricsCache() { return metrics_; }

private:
    // The index of the edited annotation now: the remembered index while it still holds the
    // same identity, else wherever that identity went; none when it is gone.
    std::optional<std::size_t> locate(std::optional<std::int64_t> remembered) const;
    std::size_t append(Annotation a); // at the end of the list; returns its index
    bool commitMain();
    bool commitCallout();
    void notifyChrome();
    void notifySelection();
    void redisplay();

    CanvasDocument &doc_;
    CanvasViewState &view_;
    TextMetricsCache &metrics_;
    Editor editor_ = Editor::none;
    QString text_;
    std::shared_ptr<MCPIdentity> identity_; // of the annotation under the editor
    std::optional<std::size_t> lastCommitted_;
};

} // namespace pictavo
