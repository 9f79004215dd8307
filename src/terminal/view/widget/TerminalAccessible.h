#pragma once

#include "terminal/view/ScreenText.h"

#include <QAccessibleWidget>

namespace pictavo::term {

class TerminalView;

// A terminal view as assistive technology sees it: a terminal whose text is the screen (the
// text its update events spoke of), with the caret on the cursor and each character's cell on
// the screen. The text is the program's: it is read, never edited, and the caret moves only
// with the program's cursor.
class TerminalAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TerminalAccessible(TerminalView *view);

    // Makes Qt describe every terminal view with this interface (once per process).
    static void installFactory();

    void *interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override;
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override;
    using QAccessibleWidget::text;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

private:
    TerminalView &view() const;
    // The screen as last told to assistive technology, or as it is now before anything was.
    ScreenText screen() const;
};

} // namespace pictavo::term
