/*
 * Puts a child widget over the canvas for the text being typed and decides how little of the
 * canvas to repaint after each change. The session drives it through hooks that open, lay out and
 * close the text view or the callout field, while the widgets report typing and Esc back to the
 * session. Layout, painting and line comparison all start from the session's editing draft,
 * measured through one shared metrics cache. Each redisplay is compared with the area, draft and
 * metrics kept from the one before, then replaces them.
 */
#include "canvas/interaction/text/InCanvasTextEditor.h"

#include "canvas/interaction/PointerController.h"
#include "canvas/interaction/text/CalloutField.h"
#include "canvas/interaction/text/DecoTextLayout.h"
#include "canvas/interaction/text/DecoTextView.h"
#include "canvas/interaction/text/TextEntryWiring.h"
#include "canvas/layout/CardLayout.h"
#include "canvas/painters/AutoContrast.h"
#include "canvas/painters/TextPainter.h"
#include "canvas/state/CanvasDocument.h"
#include "document/paint/GradientSpecOps.h"
#include "document/text/AnnotationFont.h"

#include <QPainter>
#include <QWidget>
#include <cmath>
#include <limits>
#include <tuple>

namespace pictavo {

// The header's declaration order matters here: `metrics_` is built before `session_`, which takes
// it, and `session_` before `model_`. The hooks capture `this`, which fits a class that cannot be
// copied.
InCanvasTextEditor::InCanvasTextEditor(CanvasDocument &document, CanvasViewState &view,
                                       PointerController &pointer, Host host)
    : doc_(document), host_(std::move(host)), session_(document, view, metrics_),
      model_(document, session_, pointer.style) {
    installTextEntry(pointer, document, session_);
    TextEditorHooks &h = session_.hooks;
    h.openMain = [this](const QString &t) { openMain(t); };
    h.closeMain = [this] { closeMain(); };
    h.reconfigureMain = [this] { reconfigureMain(); };
    // The string changed: the text view repaints its own marks, the lines repaint themselves.
    h.resizeMain = [this] { reconfigureMain(false); };
    h.openCallout = [this] { openCallout(); };
    h.closeCallout = [this] { closeCallout(); };
    h.refitCallout = [this] { refitCallout(); };
    h.focusCanvas = [this] {
        if (host_.widget)
            host_.widget->setFocus(Qt::OtherFocusReason);
    };
    h.redisplay = [this] { redisplay(); };
    // Shares the session's closure, so it has to follow the assignment of `h.redisplay`; copied
    // earlier, it would be empty.
    model_.redisplay = h.redisplay;
}

// Both members are QPointers: a widget already destroyed along with its host reads as null here,
// and deleting null does nothing.
InCanvasTextEditor::~InCanvasTextEditor() {
    // The widgets belong to the host; without the editor they must not call back.
    delete view_;
    delete field_;
}

// Picks the narrowest repaint it can justify: changed lines, then the old and new text areas
// together, then the host's full redisplay. The last is used when there is no area now or none
// from the previous call, as on the first call.
void InCanvasTextEditor::redisplay() {
    const std::optional<QRectF> area = session_.editingChromeRect();
    const bool typing = drawsTypedText();
    std::optional<Annotation> draft;
    TextMetrics m;
    if (typing) {
        draft = session_.editingDraftAnnotation();
        m = metrics_.metrics(*draft);
    }
    if (area && shownArea_ && host_.redisplayTypedText) {
        // The chrome's knob stands 26 screen points above the text, its handles and outline
        // 10 around it; glyphs may overhang their box by a fraction of the size.
        const double zoom =
            std::max(contentScale() * (host_.magnification ? host_.magnification() : 1.0), 0.05);
        // In document units: at a combined zoom of 2 and a font size of 24 this is 40 / 2 + 12 =
        // 32. The zoom floor of 0.05 keeps the first term at 800 or less.
        const double reach = 40 / zoom + 0.5 * session_.editingDraftAnnotation().fontSize;
        // A key that widened or lengthened the text moves its box's chrome too: the chrome is
        // asked for along the box's old and new edges, beside the lines the key changed.
        const bool boxMoved = *area != *shownArea_;
        // Stays empty when no typed text is drawn, or when the box moved and the host cannot
        // repaint chrome by itself; the whole area is then repainted.
        std::optional<ChangedLines> lines;
        if (draft && (!boxMoved || host_.redisplayEditingChrome))
            lines = changedLines(*draft, m, *area, caretLine(*draft, m));
        // A value with two empty rectangles means that no line changed, unlike an empty optional.
        // If only one of the two has content there is a single text paint, so the chrome's split
        // height is infinity and none of it waits.
        if (lines) {
            // The typed glyphs reach the screen first; a re-wrap of the lines below follows.
            if (!lines->toCaret.isEmpty())
                host_.redisplayTypedText(lines->toCaret, false);
            // The chrome beside the lines below comes with them.
            if (boxMoved)
                host_.redisplayEditingChrome(*shownArea_, *area,
                                             lines->belowCaret.isEmpty() || lines->toCaret.isEmpty()
                                                 ? std::numeric_limits<double>::infinity()
                                                 : lines->toCaret.bottom());
            if (!lines->belowCaret.isEmpty()) {
                if (!lines->toCaret.isEmpty() && host_.redisplayTypedTextAfterPaint)
                    host_.redisplayTypedTextAfterPaint(lines->belowCaret);
                else
                    host_.redisplayTypedText(lines->belowCaret, false);
            }
        } else {
            host_.redisplayTypedText(
                area->united(*shownArea_).adjusted(-reach, -reach, reach, reach), true);
        }
    } else if (host_.redisplay) {
        host_.redisplay();
    }
    // Stored only after the comparison above. When no typed text is drawn the draft is empty, so
    // the next call cannot compare lines and takes a wider repaint.
    shownArea_ = area;
    shownDraft_ = std::move(draft);
    shownMetrics_ = std::move(m);
}

// Without a view the result is one past the last index, which makes `changedLines` count every
// line of `m` as up to the caret.
int InCanvasTextEditor::caretLine(const Annotation &draft, const TextMetrics &m) const {
    if (!view_ || m.lines.empty())
        return int(m.lines.size());
    const DecoTextLayout layout(draft, m, session_.scale(), std::max(contentScale() * m.lineH, 1.0),
                                inset_);
    return layout.lineOf(view_->cursorPosition());
}

std::optional<InCanvasTextEditor::ChangedLines>
InCanvasTextEditor::changedLines(const Annotation &draft, const TextMetrics &m,
                                 const QRectF &chrome, int caretLine) const {
    if (!shownDraft_ || !shownArea_)
        return std::nullopt;
    // Lines stack at one pitch from the text's origin only in plain horizontal text on no box;
    // anything else (a box that follows the lines, runs, a path, a turn) repaints it all.
    const Annotation &a = draft;
    if (a.filled || a.vertical || a.textPathMode != 0 || !a.normalizedTextRuns().empty() ||
        m.attrLines || shownMetrics_.attrLines || a.rotation != 0 || a.yaw != 0 || a.pitch != 0 ||
        a.hasTextShadow || !a.shadows.empty() || a.outlineWidth > 0.05 || a.smartInvert.mode != 0 ||
        a.autoContrastText || a.knockout)
        return std::nullopt;
    // The old draft borrows the new text before the comparison, so a difference in text alone does
    // not force a full repaint.
    Annotation was = *shownDraft_;
    was.text = a.text;
    if (!(was == a) || m.lineH != shownMetrics_.lineH || m.lineH <= 0)
        return std::nullopt;
    // The band of each changed line, across the whole text and beyond it by the glyphs'
    // overhang (italic slant, accents, the underline).
    const std::size_t n = std::max(m.lines.size(), shownMetrics_.lines.size());
    // A line is where it was with the same text and width, and, centred or set to the right,
    // in a block as wide as before.
    const bool left = a.textAlign == 0;
    const auto lineOf = [left](const TextMetrics &t,
                               std::size_t i) -> std::tuple<QString, double, double> {
        // Width -1 tells a missing line from an empty one of width 0, so adding or removing a
        // blank line still counts as a change.
        if (i >= t.lines.size())
            return {QString(), -1, 0};
        return {t.lines[i], i < t.lineWidths.size() ? t.lineWidths[i] : 0, left ? 0 : t.blockW};
    };
    const double overhang = 0.5 * a.fontSize + 2;
    const QRectF across = chrome.united(*shownArea_);
    ChangedLines out;
    // Runs to the longer of the two line counts, so a deleted line is repainted too: going from
    // three lines to two, index 2 is missing from the new metrics and its old band is included.
    for (std::size_t i = 0; i < n; ++i) {
        if (lineOf(m, i) == lineOf(shownMetrics_, i))
            continue;
        const double top = a.start.y() + double(i) * m.lineH;
        const QRectF band(across.left(), top, across.width(), m.lineH);
        QRectF &into = int(i) <= caretLine ? out.toCaret : out.belowCaret;
        into = into.united(band.adjusted(-overhang, -overhang, overhang, overhang));
    }
    return out;
}

double InCanvasTextEditor::contentScale() const {
    return session_.contentScale ? session_.contentScale() : 1.0;
}

// Uses `inset_` as the last `reconfigureMain` left it, so that must run after a change of fill or
// padding for the caret to match the drawn text.
DecoTextLayout InCanvasTextEditor::currentLayout() {
    const Annotation draft = session_.editingDraftAnnotation();
    const double c = contentScale();
    const TextMetrics m = metrics_.metrics(draft);
    return DecoTextLayout(draft, m, session_.scale(), std::max(c * m.lineH, 1.0), inset_);
}

// The initial text is set before `onTextChanged` is attached, so opening does not write it back to
// the session. Geometry, colours and zoom are not set here; `reconfigureMain` does that.
void InCanvasTextEditor::openMain(const QString &initialText) {
    closeMain();
    auto *v = new DecoTextView(host_.widget);
    v->setText(initialText);
    v->layout = [this] { return currentLayout(); };
    // Passes on the displayed string, not the committed one, so text still being composed is
    // measured and drawn by the canvas as well.
    v->onTextChanged = [this] {
        if (view_)
            session_.setText(view_->displayText());
    };
    v->onCompose = v->onTextChanged;
    v->onCancel = [this] { session_.cancelTextEntry(); };
    // The view is a child of the host widget, so adding its position turns a local point into host
    // coordinates before the conversion to document coordinates.
    v->leavesPressToCanvas = [this, v](QPointF local) {
        if (!host_.widgetToDocument)
            return false;
        const double zoom = host_.magnification ? host_.magnification() : 1.0;
        const QPointF at = host_.widgetToDocument(local + QPointF(v->pos()));
        return session_.editingHandleHit(at, std::max(zoom, 0.05) * contentScale()).has_value();
    };
    view_ = v;
    v->show();
    v->raise();
    if (QWidget *w = v->window())
        w->activateWindow();
    v->setFocus(Qt::OtherFocusReason);
}

void InCanvasTextEditor::closeMain() {
    if (!view_)
        return;
    DecoTextView *v = view_;
    // Cleared first, so anything that runs during the teardown below already finds no open view.
    view_ = nullptr;
    rasters_.clear();
    v->clearUndo();
    v->layout = nullptr;
    v->onTextChanged = nullptr;
    v->onCompose = nullptr;
    v->onCancel = nullptr;
    v->leavesPressToCanvas = nullptr;
    v->hide();
    v->deleteLater(); // it may be closing from inside its own key handling
}

void InCanvasTextEditor::refit() {
    reconfigureMain();
    refitCallout();
}

void InCanvasTextEditor::reconfigureMain(bool wholeView) {
    if (!view_)
        return;
    const double c = contentScale();
    const double s = session_.scale();
    const double zoom = host_.magnification ? std::max(host_.magnification(), 0.05) : 1.0;
    const Annotation draft = session_.editingDraftAnnotation();
    const TextMetrics m = metrics_.metrics(draft);
    Annotation spec = session_.editingSpec;
    spec.vertical = false;
    view_->spec = spec;
    view_->displayScale = s;
    view_->zoom = zoom;
    view_->caretColor = toQColor(session_.editingCaretColor(session_.editingSpec));
    // Set before the size is worked out, because the padding counts twice in both width and
    // height. Unfilled text has none.
    inset_ = session_.editingSpec.filled ? QPointF(c * m.padX, c * m.padY) : QPointF();
    const double size = session_.editingFontSize;
    const double w = std::max(c * m.blockW, 0.3 * size);
    // Keeps room for a caret even in empty text: with size 20, no padding and a block width of 0,
    // this gives 6, the next line makes it 16, and at zoom 2 the widget is 33 pixels wide.
    const double width = 2 * inset_.x() + w + std::max(0.5 * size, 8.0);
    const double height = std::ceil(c * m.blockH) + 2 * inset_.y();
    const QPointF origin = host_.documentToWidget
                               ? host_.documentToWidget(session_.editingAnchorPoint)
                               : session_.editingAnchorPoint;
    // Floor keeps the offset from 0 up to 1 on negative coordinates too: -0.4 becomes -1 with
    // offset 0.6. The extra pixel in the size below makes room for that fraction.
    const QPoint whole(int(std::floor(origin.x())), int(std::floor(origin.y())));
    view_->originOffset = origin - QPointF(whole);
    view_->setGeometry(
        QRect(whole, QSize(int(std::ceil(width * zoom + 1)), int(std::ceil(height * zoom + 1)))));
    if (wholeView)
        view_->update();
}

void InCanvasTextEditor::openCallout() {
    closeCallout();
    auto *f = new CalloutField(host_.widget);
    field_ = f;
    f->setPlainText(session_.text());
    f->moveCursor(QTextCursor::End);
    f->onTextChanged = [this] {
        if (field_)
            session_.setText(field_->toPlainText());
    };
    f->onCommit = [this] { session_.commitTextField(); };
    f->onCancel = [this] { session_.cancelTextEntry(); };
    // Placed and styled before it is shown, so the field first appears over its plate.
    refitCallout();
    f->show();
    f->raise();
    if (QWidget *w = f->window())
        w->activateWindow();
    f->setFocus(Qt::OtherFocusReason);
}

void InCanvasTextEditor::closeCallout() {
    if (!field_)
        return;
    CalloutField *f = field_;
    field_ = nullptr;
    f->onTextChanged = nullptr;
    f->onCommit = nullptr;
    f->onCancel = nullptr;
    f->hide();
    f->deleteLater();
}

void InCanvasTextEditor::refitCallout() {
    if (!field_)
        return;
    const auto rect = session_.calloutFieldRect();
    if (!rect)
        return;
    const Annotation &spec = session_.editingSpec;
    const double c = contentScale();
    const double zoom = host_.magnification ? std::max(host_.magnification(), 0.05) : 1.0;
    // The field scales with the plate as the canvas draws it.
    const double k = c * zoom;
    const QPointF tl =
        host_.documentToWidget ? host_.documentToWidget(rect->topLeft()) : rect->topLeft();
    // The corner goes through the host's mapping but the size is only scaled: 80 by 30 at `k` 3
    // becomes 240 by 90, then rounded outward to whole pixels.
    field_->setGeometry(QRectF(tl, rect->size() * k).toAlignedRect());
    const Color plate = spec.fillColor.value_or(spec.color);
    field_->setColors(toQColor(plate), toQColor(AutoContrast::autoContrastColor(plate)));
    const double size = session_.editingFontSize;
    // Measured at the unscaled size and multiplied by `k` afterwards, so the line pitch keeps its
    // proportion to the plate at any zoom. Letter spacing is a fraction of the size: 0.05 at size
    // 20 and `k` 3 gives 3 pixels.
    const TextMetrics m = metrics_.metrics(spec, size, field_->toPlainText());
    const QFont font =
        AnnotationFont::make(spec.fontFamily, spec.fontWeight, spec.isItalic, size * k);
    field_->setTextStyle(font, m.lineH * k, spec.letterSpacing * size * k);
}

bool InCanvasTextEditor::drawsTypedText() const {
    return session_.mainOpen() && !session_.editingCalloutIndex;
}

void InCanvasTextEditor::drawEditingDecor(QPainter &p) const {
    if (!drawsTypedText())
        return;
    const Annotation draft = session_.editingDraftAnnotation();
    const BGLayout layout = doc_.layout();
    p.save();
    // Translating before scaling leaves the anchor in canvas points: with anchor x 30 and scale 2,
    // document x 10 lands at 50.
    p.translate(layout.documentAnchor(doc_.effectiveContentRect()));
    p.scale(layout.contentScale, layout.contentScale);
    // The line bitmaps are tried first; when they report false, the full text painter draws the
    // same draft at the same opacity.
    if (!rasters_.draw(p, draft, draft.opacity))
        TextPainter::drawText(p, draft, draft.opacity, std::nullopt, &doc_, nullptr, nullptr);
    p.restore();
}

} // namespace pictavo
