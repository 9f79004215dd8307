#pragma once

#include "terminal/core/TerminalOptions.h"
#include "terminal/view/Viewport.h"
#include "terminal/view/draw/TerminalContentsPainter.h"

#include <QFont>
#include <QWidget>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class QScrollBar;

namespace pictavo::term {

class CaretView;
class ProcessBinding;
class Terminal;

// A live terminal in a widget: draws the grid of its emulator, runs a child process on a
// pseudo-terminal, keeps the grid in step with its size and takes the user's keys.
class TerminalView : public QWidget {
public:
    // How the scroll bar sits beside the cells: over them, or in a column of its own.
    enum class ScrollerStyle { overlay, legacy };

    explicit TerminalView(QWidget *parent = nullptr, TerminalOptions options = {});
    ~TerminalView() override;

    ProcessBinding &binding() { return *binding_; }
    Terminal &terminal();
    void startProcess(const std::string &executable, const std::vector<std::string> &args = {},
                      std::optional<std::vector<std::string>> environment = std::nullopt,
                      std::optional<std::string> currentDirectory = std::nullopt);

    QFont font() const { return font_; }
    // A new face: the cells are measured again and the grid follows.
    void setTerminalFont(const QFont &font);
    QSizeF cellDimension() const { return cell_; }

    ScrollerStyle scrollerStyle() const { return scrollerStyle_; }
    void setScrollerStyle(ScrollerStyle style);
    QScrollBar *scroller() const { return scroller_; }
    // The width the cells may use in a view `size` wide: what the scroll bar leaves, at least 0.
    double getEffectiveWidth(QSizeF size) const;
    // The widget size that shows the requested grid exactly.
    QSize getOptimalFrameSize() const;

    bool hasFocusState() const { return hasFocus_; }
    CaretView *caretView() const { return caret_; }
    Viewport &viewport() { return *viewport_; }

    // Alt acts as Meta: Alt with a character key sends ESC and the character.
    bool optionAsMetaKey = true;
    // Backspace sends 08 instead of 7F.
    bool backspaceSendsControlH = false;

    // Bytes from the user: sent to the program, and the live screen comes into view.
    void send(std::span<const std::uint8_t> bytes);
    // Typed or committed text, in composed form (NFC), as UTF-8.
    void insertText(const QString &text);

    // Told on the main thread.
    std::function<void(const QString &title)> onTitle;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;
    // Tab and Shift+Tab are keys for the program, not focus moves.
    bool focusNextPrevChild(bool) override { return false; }

private:
    void measureCells();
    double scrollerWidth() const;
    void layoutScroller();
    void updateScroller();
    void scrollerMoved(int value);
    void displayUpdate();
    void updateCaret();
    void setFocusState(bool focused);
    void ensureCaretIsVisible();

    std::shared_ptr<ProcessBinding> binding_;
    std::unique_ptr<Viewport> viewport_;
    TerminalContentsPainter contents_;
    QFont font_;
    QSizeF cell_;
    double scale_ = 1;
    QScrollBar *scroller_ = nullptr;
    ScrollerStyle scrollerStyle_ = ScrollerStyle::overlay;
    bool updatingScroller_ = false;
    CaretView *caret_ = nullptr;
    bool hasFocus_ = false;
};

} // namespace pictavo::term
