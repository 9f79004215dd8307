#pragma once

// A terminal view showing a fixed screen, its frames drawn through the GPU surface on either
// path, and the QPainter picture to compare them with.
#include "EventuallyTrue.h"
#include "ViewScreenText.h"

#include "terminal/view/DisplayCoordinator.h"
#include "terminal/view/ProcessBinding.h"
#include "terminal/view/gpu/GlSurfaceView.h"
#include "terminal/view/widget/TerminalView.h"
#include "terminal/view/widgets/CaretView.h"

#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace pictavo::term::test {

// A steady block caret in a colour of its own that does not wait for focus, so that frames
// drawn with or without focus show it alike.
inline void useSteadyFixtureCaret(TerminalView &view) {
    view.caretView()->tracksFocus = false;
    view.caretView()->setStyle(CursorStyle::steadyBlock);
    view.caretView()->updateCursorStyle();
    view.caretView()->setCaretColor(QColor(255, 200, 40));
}

// Shows `view` running `command` in sh until the screen shows `text`.
inline bool runInGpuView(TerminalView &view, const std::string &command, const std::string &text,
                         QSize size) {
    view.resize(size);
    view.show();
    view.startProcess("/bin/sh", {"-c", command});
    return pictavo::test::eventuallyTrue(
        [&] { return screenOf(view).find(text) != std::string::npos; }, 10000);
}

// A frame after every one drawn so far, on either path.
inline bool nextGpuFrame(TerminalView &view) {
    GlSurfaceView *gpu = view.gpuSurface();
    if (!gpu)
        return false;
    const int drawn = gpu->framesDrawn();
    gpu->requestFrame("test");
    return pictavo::test::eventuallyTrue(
        [&] { return gpu->framesDrawn() > drawn && !gpu->frameInFlight(); }, 10000);
}

// Frames until no display update is on its way and none has left lines for the next frame:
// output shown before the GPU drawing began is then drawn and built once.
inline bool settledGpuFrames(TerminalView &view) {
    return pictavo::test::eventuallyTrue(
        [&] {
            return nextGpuFrame(view) && !view.binding().display().pendingDisplay() &&
                   !view.gpuDirtyLines();
        },
        10000);
}

// Colours, faces, decorations, box glyphs and inverse video; in a shell's single quotes.
inline const char *gpuFixtureScreen() {
    return "$ ls --color\r\n"
           "\x1b[01;34mbin\x1b[0m  \x1b[01;32mbuild.sh\x1b[0m  \x1b[30;42mshared\x1b[0m  "
           "\x1b[37;41msetuid\x1b[0m\r\n"
           "\x1b[4:1msingle\x1b[0m \x1b[4:2mdouble\x1b[0m \x1b[9mstruck\x1b[0m "
           "\x1b[1;3mbold italic\x1b[0m\r\n"
           "\x1b[36m┌─┬─┐ ┏━┓ ╔═╗ ▀▄█▌▐░▒▓\x1b[0m\r\n"
           "\x1b[7mreverse\x1b[0m $ W";
}

// `view` showing the fixture screen with the steady fixture caret, once the caret sits after it.
inline bool showFixtureScreen(TerminalView &view, QSize size) {
    useSteadyFixtureCaret(view);
    if (!runInGpuView(view,
                      std::string("printf '%s' '") + gpuFixtureScreen() + "'; sleep 30", "$ W",
                      size))
        return false;
    return pictavo::test::eventuallyTrue([&] {
        return view.caretView()->isVisible() && view.caretView()->y() > 0 &&
               view.caretView()->ctline();
    });
}

// The view painted with QPainter, with the caret widget's picture composed over the grid as
// the window shows it.
inline QImage painterFrameWithCaret(TerminalView &view) {
    QImage painter = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    CaretView &caret = *view.caretView();
    const double scale = painter.devicePixelRatio();
    QImage picture(caret.size() * scale, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(scale);
    picture.fill(Qt::transparent);
    {
        QPainter p(&picture);
        caret.drawCursor(p, QRectF(caret.rect()), true);
    }
    QPainter(&painter).drawImage(caret.pos(), picture);
    return painter;
}

// The grid in device pixels, left of the scroll bar that lies over its edge.
inline QRect gpuGridRect(TerminalView &view, double dpr) {
    const QSizeF cell = view.cellDimension();
    return QRect(
        0, 0,
        int(std::min(cell.width() * double(view.terminal().cols()), double(view.scroller()->x())) *
            dpr),
        int(cell.height() * double(view.terminal().rows()) * dpr));
}

} // namespace pictavo::term::test
