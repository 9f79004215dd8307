// The pointer: mouse reports to the program, selection drags with their auto-scroll, link
// hovering and the wheel.

#include "terminal/view/widget/TerminalView.h"

#include "terminal/buffer/Buffer.h"
#include "terminal/core/Terminal.h"
#include "terminal/host/HostLock.h"
#include "terminal/host/TerminalHost.h"
#include "terminal/selection/SelectionService.h"
#include "terminal/view/KeyInput.h"
#include "terminal/view/LinkHover.h"
#include "terminal/view/ProcessBinding.h"
#include "terminal/view/widget/TerminalViewDelegate.h"
#include "terminal/view/widgets/UrlPreviewView.h"

#include <QApplication>
#include <QCursor>
#include <QLineF>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

namespace pictavo::term {

// Turns a widget point into three views of one place: a buffer cell for selection and links, a
// screen row for mouse reports, and pixels held inside the widget. It takes the state lock itself,
// and the callers here call it with that lock released.
TerminalView::MouseHit TerminalView::calculateMouseHit(QPointF point) {
    return binding_->host().stateLock().withLock([&] {
        Terminal &t = binding_->terminal();
        const Buffer &b = t.activeBuffer();
        MouseHit hit;
        // The inner max keeps the upper bound from falling below 0, which std::clamp requires, so
        // an empty grid yields column 0.
        const auto col = std::int64_t(std::trunc(point.x() / cell_.width()));
        hit.grid.col = std::clamp<std::int64_t>(col, 0, std::max<std::int64_t>(t.cols() - 1, 0));
        // The scroll offset makes the row absolute. With 20 px cells and yDisp 100, y = 45 gives 2
        // + 100 = row 102, while y = -25 gives -1 + 100 = row 99, so a drag past the top edge
        // reaches lines above the view.
        const auto row = std::int64_t(std::trunc(point.y() / cell_.height())) + b.yDisp();
        hit.grid.row =
            std::clamp<std::int64_t>(row, 0, std::max<std::int64_t>(b.lines().count() - 1, 0));
        // Derived from the already clamped buffer row and clamped again to the screen: row 99
        // under yDisp 100 would be -1 and becomes 0.
        hit.screenRow = std::clamp<std::int64_t>(hit.grid.row - b.yDisp(), 0,
                                                 std::max<std::int64_t>(t.rows() - 1, 0));
        hit.pixels = QPoint(int(std::clamp(point.x(), 0.0, double(width()))),
                            int(std::clamp(point.y(), 0.0, double(height()))));
        return hit;
    });
}

MouseMode TerminalView::mouseMode() {
    return binding_->host().stateLock().withLock([&] { return binding_->terminal().mouseMode(); });
}

// Sends the row relative to the visible screen rather than the buffer row, so the program's
// coordinates do not depend on how much scrollback there is.
void TerminalView::report(int code, const MouseHit &hit) {
    binding_->host().stateLock().withLock([&] {
        binding_->terminal().sendEvent(code, hit.grid.col, hit.screenRow, hit.pixels.x(),
                                       hit.pixels.y());
    });
}

// Picks the route for the whole press: a link first, then the program, then local selection. Moves
// and the release follow leftMouseRoute_ instead of deciding again, so a drag cannot change hands
// halfway. Buttons other than the left one are ignored.
void TerminalView::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF point = event->position();
    const MouseHit hit = calculateMouseHit(point);
    didSelectionDrag_ = false;
    pressedLink_.reset();
    const auto mods = event->modifiers();
    const bool shift = mods & Qt::ShiftModifier;
    const bool command = mods & Qt::MetaModifier;
    // Hover state is refreshed for this cell before the link test below, which reads it through
    // hoveredLink(). The modifier comes from the event, since commandActive_ changes only through
    // setCommandActive().
    updateHoverLink(hit.grid, command);
    // Shift skips the link test, so a shift-click on a link can still extend a selection.
    if (!shift) {
        if (auto link =
                LinkClick::linkForClick(binding_->terminal(), binding_->host().stateLock(),
                                        hit.grid, command, linkHighlightMode(), hoveredLink())) {
            // A press on a link clears the selection and returns early: the program gets no
            // report, and the click counter keeps its old values.
            leftMouseRoute_ = LeftMouseRoute::link;
            pressedLink_ = std::move(link);
            binding_->host().submitUser([this] { selection_->setActive(false); });
            update();
            return;
        }
    }
    const MouseMode mode = mouseMode();
    const bool shiftCaptured = binding_->host().stateLock().withLock(
        [&] { return binding_->terminal().modes().mouseShiftCapture; });
    // Shift normally takes the mouse back from the program for local selection; only when the
    // terminal has mouseShiftCapture set does a shifted press still go to the program.
    if (allowMouseReporting && sendsModifiers(mode) && (!shift || shiftCaptured)) {
        leftMouseRoute_ = LeftMouseRoute::application;
        report(MouseInput::buttonCode(Qt::LeftButton, false, mods, mode), hit);
        return;
    }
    leftMouseRoute_ = LeftMouseRoute::local;
    // Clicks in quick succession at one place count up: a word, then a row.
    const auto now = std::uint64_t(event->timestamp());
    // Each press is compared with the one just before it, not with the first of the series. With
    // an interval of 400 ms, presses at 0, 300 and 600 ms at one spot count 1, 2 and 3, although
    // the last comes 600 ms after the first.
    const bool again = clickCount_ > 0 &&
                       now - lastPressMs_ <= std::uint64_t(QApplication::doubleClickInterval()) &&
                       QLineF(point, lastPressPoint_).length() < cell_.width();
    clickCount_ = again ? clickCount_ + 1 : 1;
    lastPressMs_ = now;
    lastPressPoint_ = point;
    pressHit_ = hit;
    // The value returned here ties the later drags and the release to this press: both hand it
    // back to the host.
    currentSelectionGesture_ = binding_->host().beginSelectionGesture();
    const int clicks = clickCount_;
    // The count and the hit are captured by value, so the job works with this press even if
    // another one has changed the members by the time it runs.
    binding_->host().submitUser([this, clicks, shift, hit] {
        SelectionService &s = *selection_;
        if (clicks == 2) {
            s.selectWordOrExpression(hit.grid, binding_->terminal().activeBuffer());
        } else if (clicks == 1) {
            // A plain single click only clears what is selected, and a shifted one stretches it to
            // the clicked cell. With nothing selected it does nothing: a new selection starts with
            // the first drag.
            if (s.active()) {
                if (shift)
                    s.shiftExtend(hit.grid);
                else
                    s.setActive(false);
            }
        } else {
            s.select(hit.grid.row);
        }
    });
    update();
}

void TerminalView::mouseMoveEvent(QMouseEvent *event) {
    const QPointF point = event->position();
    // Without a held left button or a route from a press, the move is only hovering: it may update
    // the link preview, the highlight and the program's motion reports, but never the selection.
    if (!(event->buttons() & Qt::LeftButton) || !leftMouseRoute_) {
        if (commandActive_)
            reportLink(calculateMouseHit(point).grid);
        updateHoverLink(calculateMouseHit(point).grid);
        // Plain motion: reported in any-event mode, when reporting is allowed at all.
        if (allowMouseReporting && mouseMode() == MouseMode::anyEvent)
            report(MouseInput::buttonCode(Qt::NoButton, true, event->modifiers(),
                                          MouseMode::anyEvent) +
                       32,
                   calculateMouseHit(point));
        return;
    }
    if (*leftMouseRoute_ == LeftMouseRoute::link) {
        // A link opens only when the press was not dragged.
        didSelectionDrag_ = true;
        return;
    }
    const MouseHit hit = calculateMouseHit(point);
    if (*leftMouseRoute_ == LeftMouseRoute::application) {
        // The mode is read again for each move because the program can change it while the button
        // is down. In modes other than these two the press was reported but the motion is dropped.
        const MouseMode mode = mouseMode();
        if (mode == MouseMode::buttonEventTracking || mode == MouseMode::anyEvent)
            report(MouseInput::buttonCode(Qt::LeftButton, false, event->modifiers(), mode) + 32,
                   hit);
        return;
    }
    // Drags queued behind a busy parser collapse into the newest one, so a new selection
    // starts where the button went down rather than at the first drag that got through.
    binding_->host().submitSelectionDrag(currentSelectionGesture_,
                                         [this, hit, press = pressHit_.grid] {
                                             SelectionService &s = *selection_;
                                             // After a double or triple click the selection is
                                             // normally active already, so the drag extends that
                                             // word or row. Otherwise it is anchored at the press
                                             // cell first and then extended to the pointer.
                                             if (!s.active()) {
                                                 s.setSoftStart(press);
                                                 s.startSelection();
                                             }
                                             s.dragExtend(hit.grid);
                                         });
    didSelectionDrag_ = true;
    // Kept for autoScrollTick(), which has to extend the selection while the pointer rests and no
    // move events arrive.
    lastSelectionDragPoint_ = point;
    autoScrollDelta_ = 0;
    // All three values come from one lock, so they describe the same moment. If the drag handed
    // over above has not run yet, a new selection still reads as inactive here and scrolling waits
    // for a later move.
    const auto [active, bufferRows, rows] = binding_->host().stateLock().withLock([&] {
        return std::tuple(selection_->active(), binding_->terminal().activeBuffer().rows(),
                          binding_->terminal().rows());
    });
    // Uses the raw screen row, not hit.screenRow, because the clamped value could not show that
    // the pointer is outside. With 20 px cells, y = -45 gives row -2; y = -15 truncates to 0 and
    // still counts as the top row.
    const std::int64_t step =
        active ? MouseInput::autoScrollStep(std::int64_t(std::trunc(point.y() / cell_.height())),
                                            bufferRows, rows)
               : 0;
    if (step != 0) {
        autoScrollDelta_ = step;
        // A running timer is left alone: restarting it on every move would keep pushing the next
        // tick back while the pointer is moving.
        if (!autoScrollTimer_->isActive())
            autoScrollTimer_->start();
    } else {
        autoScrollTimer_->stop();
    }
    update();
}

// Moves the view by the last step and then drags the selection after it. The sign gives the
// direction: positive is down, and a negative step is negated because scrollUp() is given a
// positive count.
void TerminalView::autoScrollTick() {
    if (autoScrollDelta_ == 0)
        return;
    if (autoScrollDelta_ > 0)
        viewport_->scrollDown(autoScrollDelta_);
    else
        viewport_->scrollUp(-autoScrollDelta_);
    // The hit is computed after scrolling because the same pixel now lies over another buffer row.
    // With the pointer two rows above the top, yDisp 100 means row 98; once yDisp is 99 it means
    // row 97, and the selection grows by a row.
    if (lastSelectionDragPoint_) {
        const MouseHit hit = calculateMouseHit(*lastSelectionDragPoint_);
        binding_->host().stateLock().withLock([&] {
            // The selection may have been cleared since the last move, so a tick extends it only
            // while it is active and does not start a new one.
            if (selection_->active())
                selection_->dragExtend(hit.grid);
        });
    }
    update();
}

// Clears the timer, the step and the remembered point together, so no later tick can scroll or
// extend from a finished drag.
void TerminalView::stopAutoScroll() {
    autoScrollTimer_->stop();
    autoScrollDelta_ = 0;
    lastSelectionDragPoint_.reset();
}

// Finishes whatever the press began, by its route, and then clears the route, so that later moves
// count as hovering again.
void TerminalView::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton)
        return;
    stopAutoScroll();
    const MouseHit hit = calculateMouseHit(event->position());
    const bool command = commandActive_ || (event->modifiers() & Qt::MetaModifier);
    updateHoverLink(hit.grid, command);
    if (leftMouseRoute_ == LeftMouseRoute::local) {
        // The empty job only closes the gesture; the drags have already set the selection.
        binding_->host().finishSelectionGesture(currentSelectionGesture_, [] {});
    } else if (leftMouseRoute_ == LeftMouseRoute::link) {
        // Opens only when the release is on the same link with the same parameters.
        if (!didSelectionDrag_ && pressedLink_) {
            const auto link = LinkClick::linkForClick(
                binding_->terminal(), binding_->host().stateLock(), hit.grid,
                bool(event->modifiers() & Qt::MetaModifier), linkHighlightMode(), hoveredLink());
            // pressedLink_ is known to hold a value here, so equality also proves that link holds
            // one and can be dereferenced.
            if (link == pressedLink_) {
                client().requestOpenLink(*this, link->link, link->params);
            }
        }
    } else if (leftMouseRoute_ == LeftMouseRoute::application) {
        const MouseMode mode = mouseMode();
        // The program may have switched mouse tracking off since the press; the release is then
        // not reported.
        if (mode != MouseMode::off)
            report(MouseInput::buttonCode(Qt::LeftButton, true, event->modifiers(), mode), hit);
    }
    leftMouseRoute_.reset();
    pressedLink_.reset();
    didSelectionDrag_ = false;
    update();
}

void TerminalView::leaveEvent(QEvent *event) {
    // The command state is cleared first because the hover update after it reads commandActive_.
    // That second call is still needed: setCommandActive() returns early when command was not
    // active, and drops the highlight in one mode only.
    setCommandActive(false);
    updateHoverLink(std::nullopt);
    QWidget::leaveEvent(event);
}

LinkHighlightMode TerminalView::linkHighlightMode() const {
    std::lock_guard guard(binding_->style().colors().lock());
    return binding_->style().rows().linkHighlightMode;
}

// Changes the mode and drops the current highlight in one step under the style lock, so no reader
// of that lock sees the new mode with the old highlight.
void TerminalView::setLinkHighlightMode(LinkHighlightMode mode) {
    LinkClick::Highlight previous;
    {
        std::lock_guard guard(binding_->style().colors().lock());
        binding_->style().rows().linkHighlightMode = mode;
        previous = std::exchange(binding_->style().rows().linkHighlight, std::nullopt);
    }
    // The style lock is released before the state lock is taken. updateHoverLink() hands the style
    // lock to LinkHover::update while holding the state lock, so nesting them the other way round
    // here could deadlock.
    binding_->host().stateLock().withLock(
        [&] { LinkClick::invalidateLinkHighlight(binding_->terminal(), previous, std::nullopt); });
    binding_->requestFullRedraw();
}

LinkClick::Highlight TerminalView::hoveredLink() const {
    std::lock_guard guard(binding_->style().colors().lock());
    return binding_->style().rows().linkHighlight;
}

void TerminalView::updateHoverLink(std::optional<Position> position,
                                   std::optional<bool> commandOverride) {
    // An explicit override wins over the stored flag, including an override of false.
    const bool command = commandOverride.value_or(commandActive_);
    const bool changed = binding_->host().stateLock().withLock([&] {
        return LinkHover::update(binding_->terminal(), binding_->style().rows(),
                                 binding_->style().colors().lock(), position, command);
    });
    if (changed) {
        wholeViewStale_ = true;
        binding_->display().queuePendingDisplay();
    }
}

// Keeps commandActive_ and its copy in the row style in step; both are written here. Repeated
// calls with the same value do nothing.
void TerminalView::setCommandActive(bool active) {
    if (active == commandActive_)
        return;
    commandActive_ = active;
    LinkHighlightMode mode;
    {
        std::lock_guard guard(binding_->style().colors().lock());
        binding_->style().rows().commandActive = active;
        mode = binding_->style().rows().linkHighlightMode;
    }
    // Command can go down while the mouse is still, so no move event will bring a position. The
    // cursor is looked up instead, and ignored when it is outside this widget.
    if (active) {
        const QPointF at = mapFromGlobal(QCursor::pos());
        if (rect().contains(at.toPoint())) {
            const Position cell = calculateMouseHit(at).grid;
            reportLink(cell);
            updateHoverLink(cell, true);
        }
    } else {
        turnOffUrlPreview();
        if (mode == LinkHighlightMode::hoverWithModifier)
            updateHoverLink(std::nullopt, false);
    }
    // In this mode the modifier affects links across the view, not just the hovered one, so going
    // on and going off both need a full redraw.
    if (mode == LinkHighlightMode::alwaysWithModifier)
        binding_->requestFullRedraw();
}

void TerminalView::reportLink(std::optional<Position> position) {
    std::optional<ReportedLink> link;
    if (position)
        link = binding_->host().stateLock().withLock(
            [&] { return LinkReport::at(binding_->terminal(), linkReporting, *position); });
    // Moving within one link yields an equal value, so the preview is neither shown again nor laid
    // out again for each move.
    if (link == lastReportedLink_)
        return;
    lastReportedLink_ = std::move(link);
    if (!lastReportedLink_) {
        urlPreview_->hide();
        return;
    }
    urlPreview_->showTarget(QString::fromStdString(lastReportedLink_->text),
                            QSize(int(getEffectiveWidth(size())), height()));
}

// The remembered link must be forgotten along with hiding the preview. Otherwise the next
// reportLink() for the same link would find it unchanged and leave the preview hidden.
void TerminalView::turnOffUrlPreview() {
    lastReportedLink_.reset();
    urlPreview_->hide();
}

// Offers the wheel to three takers in turn: a program that tracks the mouse, the scrollback of the
// normal screen, and cursor keys on the alternate screen.
void TerminalView::wheelEvent(QWheelEvent *event) {
    // Pixel deltas, where the device supplies them, are used as they are. Angle deltas come in
    // units of 120 per usual wheel notch, so 240 becomes 2.0.
    const bool precise = !event->pixelDelta().isNull();
    const double delta =
        precise ? double(event->pixelDelta().y()) : double(event->angleDelta().y()) / 120.0;
    const std::int64_t n = wheel_.lines(delta, precise, cell_.height());
    // Accepted even when the movement makes no whole line, so that small steps do not pass on to a
    // parent widget and scroll that instead.
    event->accept();
    if (n == 0)
        return;
    const auto mods = event->modifiers();
    const MouseMode mode = mouseMode();
    const auto [shiftCaptured, alternate, applicationCursor] =
        binding_->host().stateLock().withLock([&] {
            Terminal &t = binding_->terminal();
            return std::tuple(t.modes().mouseShiftCapture, t.isCurrentBufferAlternate(),
                              t.modes().applicationCursor);
        });
    const std::int64_t count = n > 0 ? n : -n;
    if (allowMouseReporting && mode != MouseMode::off &&
        (!(mods & Qt::ShiftModifier) || shiftCaptured)) {
        const MouseHit hit = calculateMouseHit(event->position());
        // Each line becomes a report of its own: n = -3 sends the wheel-down code three times at
        // the same cell.
        for (std::int64_t i = 0; i < count; ++i)
            report(MouseInput::wheelCode(n > 0, mods, mode), hit);
        return;
    }
    if (!alternate) {
        if (n > 0)
            viewport_->scrollUp(count);
        else
            viewport_->scrollDown(count);
        return;
    }
    // The alternate screen has no scrollback: the program gets cursor keys instead.
    const auto key =
        KeyInput::cursorKey(n > 0 ? CursorKey::up : CursorKey::down, applicationCursor);
    for (std::int64_t i = 0; i < count; ++i)
        send(key);
}

} // namespace pictavo::term
