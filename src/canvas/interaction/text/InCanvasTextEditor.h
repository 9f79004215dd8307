#pragma once

#include "canvas/interaction/text/CalloutField.h"
#include "canvas/interaction/text/DecoTextView.h"
#include "canvas/interaction/text/TextEditingSession.h"
#include "canvas/interaction/text/TextMetricsCache.h"
#include "canvas/interaction/text/TextModel.h"
#include "canvas/painters/TextLineRasters.h"

#include <QPointF>
#include <QPointer>
#include <functional>
#include <optional>

class QPainter;
class QWidget;

namespace pictavo {

class CanvasDocument;
class PointerController;
struct CanvasViewState;

// The canvas's text editing with its widgets: the session's rules, the text setters, the main
// editor's text view and the callout's field laid over the host widget where the canvas draws
// the text, and the typed text drawn in its full style while it is edited.
class InCanvasTextEditor {
public:
    // How the host shows the document: a document point in the host widget's pixels, and the
    // host's pixels per canvas point (its magnification).
    struct Host {
        QWidget *widget = nullptr;
        std::function<QPointF(QPointF)> documentToWidget;
        std::function<QPointF(QPointF)> widgetToDocument;
        std::function<double()> magnification;
        std::function<void()> redisplay; // the canvas and its chrome
        // Only the typed text changed, within a document area: nothing the canvas draws below
        // it. `chrome` when the editing chrome changed as well.
        std::function<void(const QRectF &area, bool chrome)> redisplayTypedText;
        // As redisplayTypedText without the chrome, once the paint asked for meanwhile is on
        // screen: lines a key re-wrapped below the caret come after the glyphs it typed.
        std::function<void(const QRectF &area)> redisplayTypedTextAfterPaint;
        // The text's box grew or shrank with a key, from `was` to `is` (document areas): its
        // chrome along the old and the new edges, not what lies inside; above document height
        // `later` with the typed glyphs, below it once their paint is on screen.
        std::function<void(const QRectF &was, const QRectF &is, double later)>
            redisplayEditingChrome;
    };

    InCanvasTextEditor(CanvasDocument &document, CanvasViewState &view, PointerController &pointer,
                       Host host);
    ~InCanvasTextEditor();
    InCanvasTextEditor(const InCanvasTextEditor &) = delete;
    InCanvasTextEditor &operator=(const InCanvasTextEditor &) = delete;

    TextEditingSession &session() { return session_; }
    TextModel &model() { return model_; }
    TextMetricsCache &metrics() { return metrics_; }
    DecoTextView *textView() const { return view_; }
    CalloutField *calloutField() const { return field_; }

    // The text being typed, in its full style, into `p` set up in canvas points.
    void drawEditingDecor(QPainter &p) const;
    // Whether drawEditingDecor draws anything: the main editor is open.
    bool drawsTypedText() const;
    const TextLineRasters &lineRasters() const { return rasters_; }
    // The canvas's layout of the text in the open text view (view units).
    DecoTextLayout currentLayout();
    // Lays the open editor or field over the text again, after the host's magnification or the
    // canvas's layout changed.
    void refit();

private:
    void openMain(const QString &initialText);
    void closeMain();
    // Lays the text view over the text again; `wholeView` repaints all of it (its style may
    // have changed), else the view's geometry and its own marks tell what to repaint.
    void reconfigureMain(bool wholeView = true);
    void openCallout();
    void closeCallout();
    void refitCallout();
    double contentScale() const;
    // While plain text is typed only its area changes: the text as it was and as it is now,
    // with the editing chrome around it; when only the text of some lines changed, just those
    // lines.
    void redisplay();
    // The document areas of the lines whose text or place differs between the shown draft and
    // `draft`, across the box as it was and as it is (`chrome`): those up to line `caretLine` of
    // `m`, where the key typed, and those below it; none when anything else changed (style, a
    // box that does not follow the lines), which needs the whole area.
    struct ChangedLines {
        QRectF toCaret;
        QRectF belowCaret;
    };
    std::optional<ChangedLines> changedLines(const Annotation &draft, const TextMetrics &m,
                                             const QRectF &chrome, int caretLine) const;
    // The line of `m` that holds the text view's caret (the last line without a view).
    int caretLine(const Annotation &draft, const TextMetrics &m) const;

    CanvasDocument &doc_;
    Host host_;
    TextMetricsCache metrics_;
    TextEditingSession session_;
    TextModel model_;
    QPointer<DecoTextView> view_;
    QPointer<CalloutField> field_;
    QPointF inset_;                   // of the text view's text, view units
    std::optional<QRectF> shownArea_; // the typed text's area at the last redisplay
    // The draft and its lines as last redisplayed, to tell which lines a keystroke changed.
    std::optional<Annotation> shownDraft_;
    TextMetrics shownMetrics_;
    // The typed text's lines as bitmaps: a key fills again only the lines it changed.
    mutable TextLineRasters rasters_;
};

} // namespace pictavo
