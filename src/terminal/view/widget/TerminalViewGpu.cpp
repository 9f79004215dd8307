// The view drawn by the GPU: switching it on and off, the render thread, and the frame view
// (the caret and the rows to redraw) that the GPU surface reads.

#include "terminal/view/widget/TerminalView.h"

#include "platform/Defaults.h"
#include "terminal/buffer/Buffer.h"
#include "terminal/core/Terminal.h"
#include "terminal/host/HostLock.h"
#include "terminal/host/TerminalHost.h"
#include "terminal/view/ProcessBinding.h"
#include "terminal/view/ViewStyle.h"
#include "terminal/view/gpu/CursorBlinkTimer.h"
#include "terminal/view/gpu/GlSurfaceView.h"
#include "terminal/view/widgets/CaretView.h"

#include <QOpenGLFunctions_3_3_Core>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace pictavo::term {

// Wires the surface to one of two sources of frame views: with a render thread, a snapshot that
// refreshGpuThreadView keeps current; otherwise gpuFrameView, which builds a view from the
// widget's present state.
void TerminalView::setUseGpu(bool on) {
    if (on == (gpu_ != nullptr))
        return;
    if (!on) {
        // The blink timer was built on the surface, so it goes before the surface is deleted.
        gpuBlink_.reset();
        delete gpu_;
        gpu_ = nullptr;
        // Taken and dropped, so that lines marked for GPU frames do not linger until GPU drawing
        // is switched on again.
        binding_->host().stateLock().withLock([&] { gpuDirty_.take(); });
        updateCaret();
        update();
        return;
    }
    auto factory = [this](QOpenGLFunctions_3_3_Core &gl, std::string *error) {
        return GlTerminalRenderer::create(gl, binding_->host(), binding_->terminal(),
                                          binding_->style().rows(), contents_, error);
    };
    // Chosen once, here: a later change of the preference waits for the next switch.
    if (preferRenderThread.value_or(renderThreadEnabled())) {
        gpu_ = new GlSurfaceView(
            this, factory,
            [this] {
                // The GUI thread replaces the snapshot under this same lock, so a frame gets a
                // complete copy, never one half written.
                std::lock_guard lock(gpuThreadViewLock_);
                return gpuThreadView_;
            },
            &binding_->host().renderDamage());
    } else {
        gpu_ = new GlSurfaceView(this, factory, [this] { return gpuFrameView(); });
    }
    gpuBlink_ = std::make_unique<CursorBlinkTimer>(gpu_, [this] { gpuRedraw("blink"); });
    gpu_->setInWindow(isVisible());
    gpu_->onFailed = [this](const QString &) { setUseGpu(false); };
    gpu_->setGeometry(rect());
    // Under the scroll bar, find bar, progress strip and composition overlay.
    gpu_->lower();
    gpu_->show();
    refreshGpuThreadView();
    updateCaret();
    update();
}

bool TerminalView::renderThreadEnabled() {
    // Only the exact value "1" decides here. Any other, "0" included, falls through to the user
    // default and so cannot force the render thread off.
    if (const char *value = std::getenv("KELVRA_RENDER_THREAD"); value && std::string(value) == "1")
        return true;
    return Defaults::standard().boolValue("renderThread").value_or(false);
}

void TerminalView::setGpuScaleFactorOverride(std::optional<double> scale) {
    // NaN never equals itself, so it would pass the check below as a change each time, and
    // std::clamp would hand it on as the scale.
    if (scale && !std::isfinite(*scale))
        scale.reset();
    if (scale == gpuScaleOverride_)
        return;
    gpuScaleOverride_ = scale;
    gpuRedraw("gpuScaleFactorOverride");
}

double TerminalView::gpuRenderingScaleFactor() const {
    // QWidget's ratio is the window's, or the primary screen's for a view in no window.
    return std::clamp(gpuScaleOverride_.value_or(devicePixelRatioF()), 1.0, maxGpuScale);
}

bool TerminalView::usesRenderThread() const {
    return gpu_ && gpu_->usesRenderThread();
}

QJsonObject TerminalView::renderThreadDiagnostics() const {
    if (!gpu_ || !gpu_->renderThread())
        return QJsonObject{{"active", false}};
    QJsonObject d = gpu_->renderThread()->diagnostics();
    d["focus"] = hasFocus_;
    d["tracksFocus"] = caret_->tracksFocus;
    d["blinkActive"] = gpuBlink_ && gpuBlink_->running();
    const double scale = gpuRenderingScaleFactor();
    // Rounded as refreshGpuThreadView rounds the drawable: a width of 801 at scale 1.5 is 1201.5
    // and reads 1202.
    d["drawableSize"] =
        QStringLiteral("(%1, %2)").arg(qRound(width() * scale)).arg(qRound(height() * scale));
    d["viewBounds"] = QStringLiteral("(0, 0, %1, %2)").arg(width()).arg(height());
    return d;
}

void TerminalView::gpuRedraw(std::string_view reason) {
    if (!gpu_)
        return;
    if (!gpu_->usesRenderThread()) {
        gpu_->update();
        return;
    }
    // The snapshot comes before the request; the other way round, the frame could be drawn from
    // the state before the change.
    refreshGpuThreadView();
    gpu_->requestFrame(reason);
}

// Gathers everything a frame needs from the widget while on the GUI thread, then publishes it in
// one move. Any change to the caret, size, font cell or composition reaches render-thread frames
// only once this has run again.
void TerminalView::refreshGpuThreadView() {
    if (!gpu_ || !gpu_->usesRenderThread())
        return;
    // The render thread reads the colours the rows are styled against under the host lock.
    binding_->host().stateLock().withLock([&] { syncNativeColors(); });
    GpuFrameView view;
    view.scale = gpuRenderingScaleFactor();
    view.viewSize = QSizeF(size());
    view.drawable = QSize(qRound(width() * view.scale), qRound(height() * view.scale));
    CursorFrame base = caretFrameBase();
    const bool hidden =
        binding_->host().stateLock().withLock([&] { return terminal().modes().cursorHidden; });
    if (gpuBlink_) {
        // Blinking takes a blinking style, a cursor the program has not hidden, focus and an
        // active window. The phase is read after the update, so the snapshot holds the one that
        // follows from these conditions.
        gpuBlink_->update(isBlinkingStyle(base.style) && !hidden && base.focused && windowActive_);
        base.blinkOn = gpuBlink_->blinkOn();
    }
    // Copied into locals so that the closure below need not capture the view, whose members the
    // GUI thread may change while a frame is built. The style is shared by pointer and belongs to
    // the binding.
    const bool composing = !markedText_.isEmpty();
    const QSizeF cell = cell_;
    ViewStyle *style = &binding_->style();
    view.dirtyLines = &gpuDirty_;
    // Runs on the render thread under the host lock: only copies and the terminal.
    view.cursor = [base, composing, cell, style](Terminal &t) {
        return placeCaretFrame(t, base, cell, composing, *style);
    };
    // Both uses of the host lock have ended by now, so this method never holds the two locks
    // together.
    std::lock_guard lock(gpuThreadViewLock_);
    gpuThreadView_ = std::move(view);
}

CursorFrame TerminalView::caretFrameBase() const {
    CursorFrame cursor;
    cursor.style = caret_->style();
    // A caret that does not track focus counts as focused whatever the widget's focus is.
    cursor.focused = !caret_->tracksFocus || hasFocus_;
    cursor.caretColor = caret_->caretColor();
    cursor.textColor = caret_->caretTextColor().value_or(contents_.nativeForeground);
    if (caret_->ctline())
        cursor.text = *caret_->ctline();
    cursor.columnWidth = caret_->glyphColumnWidth();
    return cursor;
}

CursorFrame TerminalView::placeCaretFrame(Terminal &t, CursorFrame cursor, QSizeF cell,
                                          bool composing, ViewStyle &style) {
    Buffer &b = t.activeBuffer();
    // The cursor's row as shown, counted from the top of the viewport. With yBase 100, y 5 and
    // yDisp 90 it is 15; scrolled up further to yDisp 80 it is 25, which a 24-row screen does not
    // show.
    const std::int64_t row = b.yBase() + b.y() - b.yDisp();
    // The product is rounded, not the cell size, so the error does not grow along the row: at a
    // cell width of 8.4, column 10 starts at 84, not 80.
    cursor.bounds = QRectF(double(std::lround(double(b.x()) * cell.width())),
                           double(std::lround(double(row) * cell.height())), cell.toSize().width(),
                           cell.toSize().height());
    cursor.visible = !t.modes().cursorHidden && row >= 0 && row < t.rows() && !composing;
    const std::int64_t line = b.yBase() + b.y();
    if (line >= 0 && line < b.lines().count()) {
        const auto cells = resolveRenderCells(t, b.lines()[line], b.cols());
        // A cursor past the last cell takes that cell's face: x 80 in 80 cells becomes 79. A line
        // without cells gives -1, and the face stays as it was.
        const std::int64_t x = std::min<std::int64_t>(b.x(), std::int64_t(cells.size()) - 1);
        if (x >= 0)
            cursor.face = style.styles()
                              .styleWithColors(cells[std::size_t(x)].attribute, cursor.caretColor,
                                               cursor.textColor)
                              .face;
    }
    return cursor;
}

// The closure captures the view and reads its widgets when it is called, so it belongs on the GUI
// thread. The scale is the window's own; the override applies to render-thread frames only.
GpuFrameView TerminalView::gpuFrameView() {
    syncNativeColors();
    GpuFrameView view;
    view.scale = devicePixelRatioF();
    view.viewSize = QSizeF(size());
    view.dirtyLines = &gpuDirty_;
    // Read under the host lock, where the caret widget would read it.
    view.cursor = [this](Terminal &t) {
        CursorFrame cursor =
            placeCaretFrame(t, caretFrameBase(), cell_, !markedText_.isEmpty(), binding_->style());
        // An inactive window's caret stands still, as the caret widget's does.
        if (gpuBlink_) {
            // The cursor mode is read directly, without withLock, because the closure already runs
            // under the host lock.
            gpuBlink_->update(isBlinkingStyle(cursor.style) && !t.modes().cursorHidden &&
                              cursor.focused && windowActive_);
            cursor.blinkOn = gpuBlink_->blinkOn();
        }
        return cursor;
    };
    return view;
}

} // namespace pictavo::term
