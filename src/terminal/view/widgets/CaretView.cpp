/*
 * Draws the terminal's caret, and for block styles the character under it, into a cached image
 * that is then painted over the view. Changes of text, colour, style or focus end in invalidate(),
 * which drops the image, and the next paint event rebuilds it through drawCursor(). Blinking takes
 * another path: an animation changes only the opacity at which the same image is painted. Nothing
 * is drawn until setText() has supplied a cell and the host has a contents painter.
 */
#include "terminal/view/widgets/CaretView.h"

#include "terminal/support/UnicodeUtil.h"
#include "terminal/view/CellStyleMapper.h"
#include "terminal/view/draw/TerminalContentsPainter.h"

#include <QApplication>
#include <QEasingCurve>
#include <QPainter>
#include <QPalette>
#include <QVariantAnimation>
#include <cmath>

namespace pictavo::term {

namespace {

constexpr char32_t textPresentationSelector = 0xFE0E;

bool isBlock(CursorStyle style) {
    return style == CursorStyle::blinkBlock || style == CursorStyle::steadyBlock;
}

} // namespace

CaretView::CaretView(QWidget *parent, CursorStyle style, Host host)
    : QWidget(parent), style_(style), host_(std::move(host)) {
    defaultCaretColor = QApplication::palette().color(QPalette::Highlight);
    caretColor_ = defaultCaretColor;
    // Clicks pass through to the terminal beneath, so the caret does not block selection or links
    // in its cell.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    invalidate();
}

CaretView::~CaretView() = default;

// Maps a time in seconds to an opacity, folding it into one loop. With half period H: 1 at 0, 1 -
// 0.25 = 0.75 at H/2, 0 at H, 0.75 again at 1.5 H.
double CaretView::blinkOpacity(double seconds) {
    const double loop = 2 * blinkHalfPeriod;
    double t = std::fmod(seconds, loop);
    // fmod keeps the sign of its first argument, so a negative time is moved up into the loop.
    if (t < 0)
        t += loop;
    // Out over the first half, back over the second: the same ease-in curve played backwards.
    const double progress =
        t <= blinkHalfPeriod ? t / blinkHalfPeriod : (loop - t) / blinkHalfPeriod;
    return 1 - QEasingCurve(QEasingCurve::InQuad).valueForProgress(progress);
}

// Blinking only composes the caret's cached picture at another opacity.
void CaretView::applyOpacity(double opacity) {
    opacity_ = opacity;
    QWidget::update();
}

void CaretView::invalidate() {
    cache_ = QImage();
    QWidget::update();
}

void CaretView::updateAnimation(bool blink) {
    if (blink_) {
        blink_->stop();
        delete blink_;
        blink_ = nullptr;
    }
    // Back to full opacity, since the old animation may have been stopped while the caret was
    // faded out.
    applyOpacity(1);
    if (!blink)
        return;
    blink_ = new QVariantAnimation(this);
    blink_->setObjectName(QStringLiteral("opacity"));
    blink_->setStartValue(0.0);
    // The value runs from 0 to one loop in seconds over a duration of the same length in
    // milliseconds, so it is simply the elapsed time that blinkOpacity() expects.
    blink_->setEndValue(2 * blinkHalfPeriod);
    blink_->setDuration(int(2 * blinkHalfPeriod * 1000));
    blink_->setLoopCount(-1);
    connect(blink_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { applyOpacity(blinkOpacity(value.toDouble())); });
    blink_->start();
}

void CaretView::updateCursorStyle() {
    if (isBlinkingStyle(style_))
        updateAnimation(true);
    else
        updateAnimation(false);
    invalidate();
}

void CaretView::setCaretColor(const QColor &color) {
    caretColor_ = color;
    invalidate();
}

void CaretView::setCaretTextColor(std::optional<QColor> color) {
    caretTextColor_ = std::move(color);
    invalidate();
}

void CaretView::setFocused(bool focused) {
    focused_ = focused;
    invalidate();
}

void CaretView::setOverlayCharacter(std::optional<char32_t> character) {
    if (character == overlay_)
        return;
    // The overlay stands in for the cell's character without replacing lastCh_, so clearing it
    // brings the cell's own character back.
    overlay_ = character;
    rebuildText();
}

void CaretView::setText(const RenderCell &cell) {
    lastCh_ = cell;
    rebuildText();
}

void CaretView::rebuildText() {
    if (!lastCh_)
        return;
    // A cell with width 0 still gets one column, so the glyph has room to be fitted.
    glyphColumnWidth_ = lastCh_->width >= 2 ? lastCh_->width : 1;
    std::u32string text;
    if (overlay_)
        text = std::u32string(1, *overlay_);
    else if (host_.contents)
        text = lastCh_->character.empty() ? U" " : lastCh_->character;
    else
        text = U" ";
    // The variation selector asks for the plain text form of characters that could also appear as
    // emoji.
    if (UnicodeUtil::prefersTextPresentation(text))
        text += textPresentationSelector;
    face_ = RunFace::normal;
    if (host_.contents && host_.styles) {
        const QColor background = caretTextColor_.value_or(host_.contents->nativeForeground);
        face_ = host_.styles->styleWithColors(lastCh_->attribute, caretColor_, background).face;
    }
    text_ = QString::fromUcs4(text.data(), qsizetype(text.size()));
    invalidate();
}

void CaretView::drawCursor(QPainter &painter, const QRectF &bounds, bool hasFocus) {
    if (!text_ || !host_.contents)
        return;
    painter.save();
    painter.setClipRect(bounds);
    const auto mode = painter.compositionMode();
    // Source mode writes the transparent pixels over what is there; with normal blending, filling
    // with a transparent colour would change nothing.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(bounds, Qt::transparent);
    painter.setCompositionMode(mode);
    // Without focus the area stays cleared and no shape is drawn. The painter state saved above
    // has to be restored on this path too.
    if (!hasFocus) {
        painter.restore();
        return;
    }
    switch (style_) {
    case CursorStyle::blinkBlock:
    case CursorStyle::steadyBlock:
        painter.fillRect(bounds, caretColor_);
        break;
    case CursorStyle::blinkUnderline:
    case CursorStyle::steadyUnderline:
        // The line takes the lowest 2 units: with bounds from 0 to 20 it covers 18 to 20.
        painter.fillRect(QRectF(bounds.left(), bounds.bottom() - 2, bounds.width(), 2),
                         caretColor_);
        break;
    case CursorStyle::blinkBar:
    case CursorStyle::steadyBar:
        painter.fillRect(QRectF(bounds.left(), bounds.top(), 2, bounds.height()), caretColor_);
        break;
    }
    // A block hides the character beneath, so it is drawn again on top in the caret's text colour.
    // Bars and underlines leave the cell's own text visible.
    if (isBlock(style_)) {
        TerminalContentsPainter &contents = *host_.contents;
        painter.setPen(caretTextColor_.value_or(contents.nativeForeground));
        painter.setRenderHint(QPainter::Antialiasing, true);
        const auto shaped = contents.shape(*text_, face_);
        const double baseline = bounds.bottom() - contents.baselineRise();
        for (const ShapedRun::Piece &piece : shaped->pieces) {
            for (std::size_t i = 0; i < piece.glyphs.size(); ++i) {
                // Each glyph is shifted and scaled to fit the caret's columns; a positive dy
                // raises it above the baseline.
                const GlyphSlotFit fit =
                    contents.fitGlyph(piece, piece.glyphs[i], glyphColumnWidth_);
                TerminalContentsPainter::drawGlyph(
                    painter, piece.font, piece.glyphs[i],
                    QPointF(bounds.left() + fit.dx, baseline - fit.dy), fit.scale);
            }
        }
    }
    painter.restore();
}

void CaretView::paintEvent(QPaintEvent *) {
    const bool focus = tracksFocus && host_.hasFocus ? host_.hasFocus() : true;
    const double dpr = devicePixelRatioF();
    // Checking size and focus here catches a resize, a move to a screen with another pixel ratio,
    // or a focus change that nobody announced through invalidate().
    if (cache_.isNull() || cache_.size() != size() * dpr || cachedFocus_ != focus) {
        // The image is sized in device pixels: 10 by 20 at ratio 2 becomes 20 by 40. Setting the
        // ratio on it lets drawCursor() keep working in widget units.
        cache_ = QImage(size() * dpr, QImage::Format_ARGB32_Premultiplied);
        cache_.setDevicePixelRatio(dpr);
        cache_.fill(Qt::transparent);
        QPainter render(&cache_);
        drawCursor(render, QRectF(rect()), focus);
        cachedFocus_ = focus;
        ++renders_;
    }
    QPainter painter(this);
    painter.setOpacity(opacity_);
    painter.drawImage(QPointF(), cache_);
}

} // namespace pictavo::term
