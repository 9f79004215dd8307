#pragma once

#include <QPlainTextEdit>
#include <functional>

namespace pictavo {

// The field in which a callout's text is typed: frameless over the callout's plate, in the
// plate's colour, the text in the colour that reads on it, with a fixed line height and letter
// spacing. Return breaks the line, Esc cancels, losing the focus (Tab included) commits.
class CalloutField : public QPlainTextEdit {
public:
    explicit CalloutField(QWidget *parent = nullptr);

    std::function<void()> onTextChanged;
    std::function<void()> onCommit; // the field lost the keyboard focus
    std::function<void()> onCancel;

    // The plate's colour behind the text, the text's colour, and the font with its line pitch
    // and letter spacing (points).
    void setColors(const QColor &plate, const QColor &text);
    void setTextStyle(const QFont &font, double lineHeight, double letterSpacing);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void applyLineHeight();

    double lineHeight_ = 0;
};

} // namespace pictavo
