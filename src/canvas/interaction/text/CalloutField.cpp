/*
 * A plain-text entry that keeps each line at one fixed height and reports typing, cancelling and
 * leaving through callbacks. A text change re-applies the height before the owner hears of it, and
 * setTextStyle supplies the height and font.
 */
#include "canvas/interaction/text/CalloutField.h"

#include "foundation/Localization.h"

#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>

namespace pictavo {

CalloutField::CalloutField(QWidget *parent) : QPlainTextEdit(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setPlaceholderText(LE(QStringLiteral("テキスト")));
    setTabChangesFocus(true); // Tab leaves the field, which commits it
    document()->setDocumentMargin(0);
    setContentsMargins(0, 0, 0, 0);
    viewport()->setAutoFillBackground(true);
    // The height comes first, so an owner that measures the field in onTextChanged sees the final
    // line pitch.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        applyLineHeight();
        if (onTextChanged)
            onTextChanged();
    });
}

void CalloutField::setColors(const QColor &plate, const QColor &text) {
    QPalette pal = palette();
    pal.setColor(QPalette::Base, plate);
    pal.setColor(QPalette::Window, plate);
    pal.setColor(QPalette::Text, text);
    QColor placeholder = text;
    placeholder.setAlphaF(0.45f);
    pal.setColor(QPalette::PlaceholderText, placeholder);
    setPalette(pal);
    // The viewport fills its own background, so it is given the plate's colour as well.
    viewport()->setPalette(pal);
}

void CalloutField::setTextStyle(const QFont &font, double lineHeight, double letterSpacing) {
    QFont f = font;
    f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    setFont(f);
    document()->setDefaultFont(f);
    lineHeight_ = lineHeight;
    applyLineHeight();
}

void CalloutField::applyLineHeight() {
    // Written as a negation so that NaN is turned away along with zero and negative heights.
    if (!(lineHeight_ > 0))
        return;
    // Every block at the same fixed height; setting it only where it differs keeps the change
    // from re-entering textChanged without end.
    QTextCursor c(document());
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        QTextBlockFormat f = b.blockFormat();
        if (f.lineHeightType() == QTextBlockFormat::FixedHeight &&
            qFuzzyCompare(f.lineHeight(), lineHeight_))
            continue;
        f.setLineHeight(lineHeight_, QTextBlockFormat::FixedHeight);
        c.setPosition(b.position());
        // Blocks the field's own signals only; the document still lays itself out again. The
        // former state is put back, so a caller's own block survives.
        const bool blocked = blockSignals(true);
        c.setBlockFormat(f);
        blockSignals(blocked);
    }
}

void CalloutField::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Escape) {
        if (onCancel)
            onCancel();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Taken whatever the modifiers, so Shift+Return also starts a new block instead of the
        // base class's line separator, and the loop above gives it the fixed height.
        insertPlainText(QStringLiteral("\n")); // a line break, never a commit
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

void CalloutField::focusOutEvent(QFocusEvent *e) {
    // The base class finishes with the event before the owner's commit runs.
    QPlainTextEdit::focusOutEvent(e);
    // A popup (an input method's candidate window, a context menu) keeps the entry open.
    if (e->reason() != Qt::PopupFocusReason && onCommit)
        onCommit();
}

} // namespace pictavo
