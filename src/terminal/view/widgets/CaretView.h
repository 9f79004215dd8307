#pragma once

#include "terminal/buffer/Attribute.h"
#include "terminal/core/RenderSnapshot.h"
#include "terminal/core/TerminalOptions.h"
#include "terminal/view/TextRunStyle.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QVariantAnimation;

namespace pictavo::term {

class CellStyleMapper;
class TerminalContentsPainter;

// The terminal cursor drawn over its cell as a child widget: a block, an underline or a bar,
// and for blocks the cell's character in the caret's text colour. Blinking fades the widget's
// opacity in a loop (0.7 s out, 0.7 s back, ease-in) without repainting the cell. Mouse events
// pass through to the terminal beneath.
class CaretView : public QWidget {
public:
    static constexpr double blinkHalfPeriod = 0.7; // seconds

    // What the caret reads of its terminal view; absent members make it draw as if the view
    // were gone.
    struct Host {
        TerminalContentsPainter *contents = nullptr;
        CellStyleMapper *styles = nullptr;
        std::function<bool()> hasFocus;
    };

    CaretView(QWidget *parent, CursorStyle style, Host host);
    ~CaretView() override;

    // The cell under the cursor: its character is laid out again.
    void setText(const RenderCell &cell);
    void rebuildText();

    CursorStyle style() const { return style_; }
    // The terminal view calls `updateCursorStyle()` after changing the style.
    void setStyle(CursorStyle style) { style_ = style; }
    void updateCursorStyle();
    void updateAnimation(bool blink);
    // The running blink animation, null while steady.
    QVariantAnimation *blinkAnimation() const { return blink_; }
    double opacity() const { return opacity_; }
    // How often the caret was drawn afresh (blinking reuses the drawn picture).
    int renders() const { return renders_; }

    QColor caretColor() const { return caretColor_; }
    void setCaretColor(const QColor &color);
    std::optional<QColor> caretTextColor() const { return caretTextColor_; }
    void setCaretTextColor(std::optional<QColor> color);
    QColor defaultCaretColor;
    std::optional<QColor> defaultCaretTextColor;

    bool tracksFocus = true;
    void setFocused(bool focused);
    bool focused() const { return focused_; }

    std::optional<char32_t> overlayCharacter() const { return overlay_; }
    void setOverlayCharacter(std::optional<char32_t> character);

    std::int64_t glyphColumnWidth() const { return glyphColumnWidth_; }
    // The text laid out for block cursors; absent before the first cell.
    const std::optional<QString> &ctline() const { return text_; }

    // The opacity of a blink `seconds` into its 1.4 s loop.
    static double blinkOpacity(double seconds);

    // Paints the caret into `bounds` (the cell); with `hasFocus` false only clears it.
    void drawCursor(QPainter &painter, const QRectF &bounds, bool hasFocus);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyOpacity(double opacity);
    // Drops the cached picture of the caret and repaints.
    void invalidate();

    CursorStyle style_;
    Host host_;
    QColor caretColor_;
    std::optional<QColor> caretTextColor_;
    bool focused_ = false;
    std::optional<char32_t> overlay_;
    std::optional<RenderCell> lastCh_;
    std::optional<QString> text_;
    RunFace face_ = RunFace::normal;
    std::int64_t glyphColumnWidth_ = 1;
    QVariantAnimation *blink_ = nullptr;
    double opacity_ = 1;
    QImage cache_;
    bool cachedFocus_ = false;
    int renders_ = 0;
};

} // namespace pictavo::term
