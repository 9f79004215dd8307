#pragma once

#include "canvas/interaction/text/DecoTextLayout.h"
#include "document/Annotation.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

namespace pictavo {

// The main in-canvas text editor: a transparent widget over the text being typed. It keeps the
// string, the caret, the selection, the typing undo and the input method's composing text, and
// draws only the caret, the selected glyphs (filled in black or white, whichever stands out from
// the palette's highlight) and the composing underline: the canvas draws the glyphs beneath it,
// and the owner's layout (the canvas's own) tells where they are.
class DecoTextView : public QWidget {
public:
    explicit DecoTextView(QWidget *parent = nullptr);

    // --- Set by the owner
    Annotation spec;         // the edited text (view units), for colours
    double displayScale = 1; // view units per document unit
    double zoom = 1;         // widget pixels per view unit (the canvas's magnification)
    QPointF originOffset;    // where the text's origin lies in the widget (its placement is
                             // whole pixels, the canvas's text need not be)
    QColor caretColor = Qt::white;
    // The canvas's layout of the current string.
    std::function<DecoTextLayout()> layout;
    std::function<void()> onTextChanged; // after the string (with composing text) changed
    std::function<void()> onCompose;     // after the composing text changed
    std::function<void()> onCancel;      // Esc
    // Whether a press at a point of this widget belongs to the canvas below (a handle of the
    // editing chrome that the text box overlaps): such a press is left to the canvas.
    std::function<bool(QPointF widgetPoint)> leavesPressToCanvas;

    // The committed string, and the string the canvas draws (composing text included).
    const QString &committedText() const { return text_; }
    QString displayText() const;
    void setText(const QString &text);
    int cursorPosition() const { return cursor_; }
    void setSelection(int anchor, int cursor);
    std::pair<int, int> selection() const;
    const QString &preeditText() const { return preedit_; }
    // Forgets the typing undo (the editor is closing).
    void clearUndo();
    bool canUndo() const { return !undo_.empty(); }

    // The caret in widget coordinates.
    QRectF caretRectInWidget() const;
    // Repaints where the view's marks were and where they are now: the caret's old and new
    // places while typing, the whole view while a selection or composing text shows.
    void updateMarks();
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    struct State {
        QString text;
        int anchor = 0, cursor = 0;
    };
    // Replaces the selection with `s`; `typing` coalesces runs of typed characters into one
    // undo step.
    void insert(const QString &s, bool typing);
    void removeSelectionOr(int direction);
    void moveCursor(int to, bool extend);
    void changed();
    // Where the marks are drawn: about the caret, or the whole view while a selection or
    // composing text shows.
    QRect marksArea() const;
    void pushUndo(bool typing);
    void restoreFrom(std::vector<State> &from, std::vector<State> &to);

    QString text_;
    int cursor_ = 0, anchor_ = 0;
    QString preedit_;
    int preeditCursor_ = 0;
    std::vector<State> undo_, redo_;
    bool typingRun_ = false;
    bool pressLeftToCanvas_ = false; // the button went down on a handle: the drag is the canvas's
    QRect shownMarks_;               // the widget area of the marks at the last updateMarks
};

} // namespace pictavo
