/*
 * Edits a string on top of the canvas, which draws the text, while this widget paints the caret,
 * the selection and the underline of composing text. Edits save an undo state, change text_ and
 * end in changed(), where the owner lays the text out before the marks are measured. The layout
 * callback supplies the geometry, which originOffset and zoom turn into widget pixels. Text being
 * composed stays in preedit_, outside text_ and the undo states, until the input method commits
 * it.
 */
#include "canvas/interaction/text/DecoTextView.h"

#include "canvas/style/PresetStyle.h"
#include "document/paint/GradientSpecOps.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>

namespace pictavo {

namespace {

constexpr double preeditAlpha = 0.9;
constexpr std::size_t undoLimit = 200;

Color toColor(const QColor &c) {
    return Color::rgba(c.redF(), c.greenF(), c.blueF(), c.alphaF());
}

} // namespace

DecoTextView::DecoTextView(QWidget *parent)
    : QWidget(parent), spec(Tool::text, QPointF(), QPointF(), Color::rgba(1, 1, 1, 1)) {
    setAttribute(Qt::WA_InputMethodEnabled);
    setAttribute(Qt::WA_NoSystemBackground);
    // What it draws stays put while it grows or shrinks with the text (its top-left holds the
    // text's origin) and its marks repaint themselves: a resize repaints only the strip it gains,
    // not all of it and the canvas below.
    setAttribute(Qt::WA_StaticContents);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::IBeamCursor);
    // Moves must arrive with no button down, or mouseMoveEvent could not change the cursor over a
    // handle.
    setMouseTracking(true);
}

// The composing text stands in for the selection: "abcd" with 1 to 3 selected and "x" composing
// reads "axd", while text_ is still "abcd".
QString DecoTextView::displayText() const {
    if (preedit_.isEmpty())
        return text_;
    const auto [a, b] = selection();
    return text_.left(a) + preedit_ + text_.mid(b);
}

// Puts the caret at the end. It neither saves an undo state nor calls onTextChanged, so the caller
// has to lay out the new text itself.
void DecoTextView::setText(const QString &text) {
    text_ = text;
    cursor_ = anchor_ = int(text_.size());
    preedit_.clear();
    update();
    shownMarks_ = marksArea();
}

// anchor_ is the end that stays and cursor_ the one that moves, in either order; callers get them
// sorted.
std::pair<int, int> DecoTextView::selection() const {
    return {std::min(anchor_, cursor_), std::max(anchor_, cursor_)};
}

void DecoTextView::setSelection(int anchor, int cursor) {
    const int n = int(text_.size());
    anchor_ = std::clamp(anchor, 0, n);
    cursor_ = std::clamp(cursor, 0, n);
    // Ends the typing run, so the next typed character saves its own undo state.
    typingRun_ = false;
    update();
    shownMarks_ = marksArea(); // what the repaint leaves of the marks
    QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle | Qt::ImCursorPosition);
}

void DecoTextView::clearUndo() {
    undo_.clear();
    redo_.clear();
    typingRun_ = false;
}

// Has to run before text_ changes, as it saves the state to go back to. Typing "abc" in one run
// saves once, before the "a", so a single undo removes all three.
void DecoTextView::pushUndo(bool typing) {
    if (typing && typingRun_)
        return;
    undo_.push_back({text_, anchor_, cursor_});
    // Beyond the limit the oldest state is dropped.
    if (undo_.size() > undoLimit)
        undo_.erase(undo_.begin());
    // A new edit starts another branch, to which the undone states no longer belong.
    redo_.clear();
    typingRun_ = typing;
}

// Serves both directions: undo moves a state from undo_ to redo_, redo the other way. The current
// state goes onto the other stack before it is overwritten.
void DecoTextView::restoreFrom(std::vector<State> &from, std::vector<State> &to) {
    if (from.empty())
        return;
    to.push_back({text_, anchor_, cursor_});
    // A copy, because pop_back destroys the entry.
    const State s = from.back();
    from.pop_back();
    text_ = s.text;
    anchor_ = s.anchor;
    cursor_ = s.cursor;
    typingRun_ = false;
    changed();
}

void DecoTextView::changed() {
    // The owner lays the new string out first (and repaints the lines it changed); the marks
    // then follow that layout.
    if (onTextChanged)
        onTextChanged();
    updateMarks();
    QGuiApplication::inputMethod()->update(Qt::ImQueryInput);
}

// Replaces the selection, if there is one: "x" over 1 to 3 of "abcd" gives "axd" with the caret at
// 2.
void DecoTextView::insert(const QString &s, bool typing) {
    pushUndo(typing);
    const auto [a, b] = selection();
    text_ = text_.left(a) + s + text_.mid(b);
    cursor_ = anchor_ = a + int(s.size());
    changed();
}

// The direction matters only without a selection, which is why Cut can pass 0.
void DecoTextView::removeSelectionOr(int direction) {
    auto [a, b] = selection();
    if (a == b) {
        // One grapheme cluster before or after the caret.
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text_);
        // A character made of several UTF-16 units, such as an emoji, goes as a whole. At either
        // end of the text the method returns before pushUndo, so no empty undo step is left.
        finder.setPosition(cursor_);
        const int to =
            direction < 0 ? int(finder.toPreviousBoundary()) : int(finder.toNextBoundary());
        if (to < 0)
            return;
        a = std::min(cursor_, to);
        b = std::max(cursor_, to);
        if (a == b)
            return;
    }
    pushUndo(false);
    text_.remove(a, b - a);
    cursor_ = anchor_ = a;
    changed();
}

void DecoTextView::moveCursor(int to, bool extend) {
    cursor_ = std::clamp(to, 0, int(text_.size()));
    // When extending, the anchor stays and the selection runs from it to the new cursor.
    if (!extend)
        anchor_ = cursor_;
    typingRun_ = false;
    updateMarks();
    QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle | Qt::ImCursorPosition);
}

bool DecoTextView::focusNextPrevChild(bool) {
    return false; // Tab is typed, not a focus move
}

void DecoTextView::keyPressEvent(QKeyEvent *e) {
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    // The shortcuts are tested before the switch and the typed text, so their letters are not
    // inserted.
    if (e == QKeySequence::Undo)
        return restoreFrom(undo_, redo_);
    if (e == QKeySequence::Redo)
        return restoreFrom(redo_, undo_);
    if (e == QKeySequence::SelectAll)
        return setSelection(0, int(text_.size()));
    const auto [a, b] = selection();
    if (e == QKeySequence::Copy || e == QKeySequence::Cut) {
        // Without a selection the clipboard keeps what it holds.
        if (a != b)
            QGuiApplication::clipboard()->setText(text_.mid(a, b - a));
        if (e == QKeySequence::Cut && a != b)
            removeSelectionOr(0);
        return;
    }
    if (e == QKeySequence::Paste) {
        const QString s = QGuiApplication::clipboard()->text();
        if (!s.isEmpty())
            insert(s, false);
        return;
    }
    const auto grapheme = [&](int direction) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text_);
        finder.setPosition(cursor_);
        const qsizetype to = direction < 0 ? finder.toPreviousBoundary() : finder.toNextBoundary();
        // With no boundary left in that direction the cursor stays where it is.
        return to < 0 ? cursor_ : int(to);
    };
    // Without a layout callback, Up, Down, Home and End do nothing.
    const auto lines = [&] { return layout ? std::optional(layout()) : std::nullopt; };
    switch (e->key()) {
    case Qt::Key_Escape:
        if (onCancel)
            onCancel();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A line break, never a commit.
        return insert(QStringLiteral("\n"), false);
    case Qt::Key_Backspace:
        return removeSelectionOr(-1);
    case Qt::Key_Delete:
        return removeSelectionOr(1);
    case Qt::Key_Left:
        // With a selection, a plain arrow goes to the edge on its side instead of stepping one
        // character; Shift moves the cursor end.
        if (!shift && a != b)
            return moveCursor(a, false);
        return moveCursor(grapheme(-1), shift);
    case Qt::Key_Right:
        if (!shift && a != b)
            return moveCursor(b, false);
        return moveCursor(grapheme(1), shift);
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (const auto l = lines())
            moveCursor(l->verticalMove(cursor_, e->key() == Qt::Key_Up ? -1 : 1), shift);
        return;
    case Qt::Key_Home:
        if (const auto l = lines())
            moveCursor(l->lineStart(l->lineOf(cursor_)), shift);
        return;
    case Qt::Key_End:
        if (const auto l = lines())
            moveCursor(l->lineEnd(l->lineOf(cursor_)), shift);
        return;
    case Qt::Key_Tab:
        return insert(QStringLiteral("\t"), true);
    default:
        break;
    }
    const QString s = e->text();
    // Control characters and Ctrl or Meta combinations go on to the base class. Alt is let
    // through, as some keyboard layouts type characters with it.
    if (!s.isEmpty() && !(e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) &&
        std::all_of(s.begin(), s.end(), [](QChar c) { return c.isPrint() || c == u'\t'; }))
        return insert(s, true);
    QWidget::keyPressEvent(e);
}

void DecoTextView::inputMethodEvent(QInputMethodEvent *e) {
    const QString commit = e->commitString();
    if (!commit.isEmpty() || e->replacementLength() > 0) {
        // The replacement start counts from the cursor. With the cursor at 5, start -2 and length
        // 2 select 3 to 5, which insert() then replaces with the committed text.
        if (e->replacementLength() > 0 && anchor_ == cursor_) {
            const int from = std::clamp(cursor_ + e->replacementStart(), 0, int(text_.size()));
            anchor_ = from;
            cursor_ = std::clamp(from + e->replacementLength(), 0, int(text_.size()));
        }
        // Cleared before insert(), whose onTextChanged may read displayText(): the old composing
        // text would otherwise show beside the committed one.
        preedit_.clear();
        insert(commit, false);
    }
    const QString before = preedit_;
    preedit_ = e->preeditString();
    // The caret sits at the end of the composing text unless the event carries a cursor attribute.
    preeditCursor_ = int(preedit_.size());
    for (const QInputMethodEvent::Attribute &attr : e->attributes())
        if (attr.type == QInputMethodEvent::Cursor)
            preeditCursor_ = std::clamp(attr.start, 0, int(preedit_.size()));
    // A plain commit was already handled by changed(). An event without a commit comes through
    // even with the same text, since the caret inside it may have moved.
    if (preedit_ != before || commit.isEmpty()) {
        update();
        if (onCompose)
            onCompose();
    }
    e->accept();
}

QVariant DecoTextView::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        return caretRectInWidget();
    // Text, cursor and anchor all refer to text_ without the composing part, so the positions fit
    // the string.
    case Qt::ImSurroundingText:
        return text_;
    case Qt::ImCursorPosition:
        return cursor_;
    case Qt::ImAnchorPosition:
        return anchor_;
    case Qt::ImCurrentSelection: {
        const auto [a, b] = selection();
        return text_.mid(a, b - a);
    }
    case Qt::ImHints:
        return int(Qt::ImhMultiLine);
    default:
        return QWidget::inputMethodQuery(query);
    }
}

QRectF DecoTextView::caretRectInWidget() const {
    if (!layout)
        return {};
    const DecoTextLayout l = layout();
    const auto [a, b] = selection();
    // While composing, the position counts in displayText(), where the composing text starts at
    // `a`: a selection from 4 and a composing caret of 2 give 6.
    const int at = preedit_.isEmpty() ? cursor_ : a + preeditCursor_;
    const QRectF r = l.caretRect(at);
    return QRectF(originOffset + r.topLeft() * zoom, r.size() * zoom);
}

void DecoTextView::mousePressEvent(QMouseEvent *e) {
    if (leavesPressToCanvas && leavesPressToCanvas(e->position())) {
        // Ignored, the press travels on to the canvas; so do the drag's moves and its release,
        // which the window keeps sending here.
        pressLeftToCanvas_ = true;
        e->ignore();
        return;
    }
    pressLeftToCanvas_ = false;
    if (!layout || e->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(e);
    setFocus(Qt::MouseFocusReason);
    // Undoes the mapping of caretRectInWidget: the offset comes off first, then the zoom. Shift
    // keeps the anchor and extends.
    moveCursor(layout().indexAt((e->position() - originOffset) / zoom),
               e->modifiers() & Qt::ShiftModifier);
}

void DecoTextView::mouseMoveEvent(QMouseEvent *e) {
    if (pressLeftToCanvas_ && e->buttons() != Qt::NoButton) {
        e->ignore();
        return;
    }
    if (e->buttons() == Qt::NoButton && leavesPressToCanvas) {
        // Over a handle the pointer shows what a press there does.
        setCursor(leavesPressToCanvas(e->position()) ? Qt::CrossCursor : Qt::IBeamCursor);
        return;
    }
    // A drag extends from the anchor that the press set.
    if (layout && (e->buttons() & Qt::LeftButton))
        moveCursor(layout().indexAt((e->position() - originOffset) / zoom), true);
}

void DecoTextView::mouseReleaseEvent(QMouseEvent *e) {
    if (pressLeftToCanvas_) {
        // Kept while another button is still down, so the rest of the gesture also reaches the
        // canvas.
        if (e->buttons() == Qt::NoButton)
            pressLeftToCanvas_ = false;
        e->ignore();
        return;
    }
    QWidget::mouseReleaseEvent(e);
}

// A selection or composing text can span many lines, so the whole widget counts; a lone caret
// needs only its own strip.
QRect DecoTextView::marksArea() const {
    const auto [a, b] = selection();
    if (!layout || a != b || !preedit_.isEmpty())
        return rect();
    // The caret's line is drawn 1.5 pixels wide half a pixel right of its place; a few pixels
    // more cover the antialiasing.
    const QRectF caret = caretRectInWidget();
    return caret.adjusted(-3, -3, 4, 3).toAlignedRect().intersected(rect());
}

void DecoTextView::updateMarks() {
    const QRect now = marksArea();
    // Joins the old place to the new one, so that the former caret is erased as the next one
    // appears.
    const QRect marks = shownMarks_.isEmpty() ? now : shownMarks_.united(now);
    shownMarks_ = now;
    // The view has no background: its parent's repaint there repaints the view on top, in the
    // same pass as the typed glyphs the parent draws, where a repaint of the view alone would
    // take a pass of its own that blends the parent below it again.
    if (QWidget *under = parentWidget())
        under->update(marks.translated(pos()));
    else
        update(marks);
}

void DecoTextView::paintEvent(QPaintEvent *) {
    if (!layout)
        return;
    const DecoTextLayout l = layout();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // From here on drawing is in the layout's units, and pen widths are multiplied by the zoom.
    p.translate(originOffset);
    p.scale(zoom, zoom);
    const double e = std::max(displayScale, 0.01);
    const auto [a, b] = selection();
    if (a != b && preedit_.isEmpty()) {
        // The highlight under the selected glyphs, then those glyphs as solid shapes; the rest
        // stays the canvas's drawing.
        const QPainterPath glyphs = l.glyphPath();
        QPainterPath area;
        for (const QRectF &r : l.textSelectionRects(displayText(), {{a, b}}, false)) {
            p.fillRect(r, palette().color(QPalette::Highlight));
            area.addRect(r);
        }
        if (!glyphs.isEmpty() && !area.isEmpty()) {
            const Color highlight =
                PresetStyle::contrastBW(toColor(palette().color(QPalette::Highlight)));
            // The clip is undone by the restore; otherwise it would also cut the caret drawn
            // below.
            p.save();
            p.setClipPath(area);
            p.fillPath(glyphs, toQColor(highlight));
            p.restore();
        }
    }
    if (!preedit_.isEmpty()) {
        // The composing text is underlined in the text colour, just above its line's bottom.
        QColor ink = toQColor(spec.color);
        ink.setAlphaF(preeditAlpha);
        // Scales with the text: at display scale 2 the line is 2.4 thick and sits 3 above the
        // line's bottom. The minimum of 1 keeps it visible on small text.
        p.setPen(QPen(ink, std::max(1.2 * e, 1.0)));
        for (const QRectF &r : l.selectionRects(a, a + int(preedit_.size()))) {
            const double y = r.bottom() - 1.5 * e;
            p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
        }
    }
    const QRectF caret = l.caretRect(preedit_.isEmpty() ? cursor_ : a + preeditCursor_);
    // Divided by the zoom that the painter multiplies back in: at zoom 2 the pen is 0.75 units,
    // 1.5 pixels on screen.
    p.setPen(QPen(caretColor, std::max(1.5 / zoom, 1.0 / zoom)));
    p.drawLine(QPointF(caret.x() + 0.5 / zoom, caret.top()),
               QPointF(caret.x() + 0.5 / zoom, caret.bottom()));
}

} // namespace pictavo
