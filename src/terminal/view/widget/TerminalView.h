#pragma once

#include "terminal/core/KeyboardProtocol.h"
#include "terminal/core/TerminalOptions.h"
#include "terminal/selection/SearchOptions.h"
#include "terminal/support/Position.h"
#include "terminal/view/LinkClick.h"
#include "terminal/view/LinkReport.h"
#include "terminal/view/Viewport.h"
#include "terminal/view/draw/TerminalContentsPainter.h"
#include "terminal/view/gpu/GpuDirtyRange.h"
#include "terminal/view/gpu/GpuFramePass.h"
#include "terminal/view/widget/AccessibilityService.h"
#include "terminal/view/widget/MouseInput.h"
#include "terminal/view/widget/PaintedRowCells.h"
#include "terminal/view/widget/ProgressReportState.h"

#include <QFont>
#include <QJsonObject>
#include <QWidget>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

class QScrollBar;
class QTimer;

namespace pictavo::term {

class CaretView;
class LocalProcessTerminalViewDelegate;
class TerminalScrollerView;
class TerminalViewDelegate;
class CursorBlinkTimer;
class GlSurfaceView;
class MarkedTextOverlay;
class ProcessBinding;
class SearchService;
class SelectionService;
class TerminalFindBarView;
class TerminalProgressBarView;
class TerminalViewSearch;
class UrlPreviewView;
class ViewStyle;
class Terminal;
struct TerminalCheckpoint;

// A live terminal in a widget: draws the grid of its emulator, runs a child process on a
// pseudo-terminal, keeps the grid in step with its size and takes the user's keys.
//
// It is one widget because Qt hands all of a widget's events to one object, and the work behind
// them already lives in collaborators (ProcessBinding, Viewport, SelectionService,
// TerminalViewSearch, MouseInput, the encoders); what remains is their wiring, kept in files by
// what it serves: TerminalView.cpp (construction, fonts, the scroll bar, repaints and focus),
// TerminalViewGpu.cpp (the GPU surface and its frame view), TerminalViewKeyboard.cpp (keys,
// shortcuts, the input method), TerminalViewPointer.cpp (mouse reports, selection drags, links,
// the wheel) and TerminalViewSelection.cpp (copy and paste, the find bar).
class TerminalView : public QWidget {
public:
    // How the scroll bar sits beside the cells: over them, or in a column of its own.
    enum class ScrollerStyle { overlay, legacy };

    explicit TerminalView(QWidget *parent = nullptr, TerminalOptions options = {});
    ~TerminalView() override;

    ProcessBinding &binding() { return *binding_; }
    // Restores a checkpoint after the output already received; the selection is cleared first,
    // as it points into the buffers the restore replaces.
    void restoreManagedCheckpoint(TerminalCheckpoint checkpoint);
    Terminal &terminal();
    void startProcess(const std::string &executable, const std::vector<std::string> &args = {},
                      std::optional<std::vector<std::string>> environment = std::nullopt,
                      std::optional<std::string> currentDirectory = std::nullopt);

    QFont font() const { return font_; }
    // A new face: the cells are measured again, the grid follows and the selection ends.
    void setTerminalFont(const QFont &font);
    // Back to the system's fixed-width font at its own size.
    void resetFontSize();
    // The line height is the font's times this factor (1 by default), rounded up to whole
    // device pixels; the cells are measured again.
    double lineSpacing() const { return lineSpacing_; }
    void setLineSpacing(double spacing);
    QSizeF cellDimension() const { return cell_; }
    // What draws the grid when no GPU frames do: its caches and counters.
    const TerminalContentsPainter &contentsPainter() const { return contents_; }

    ScrollerStyle scrollerStyle() const { return scrollerStyle_; }
    void setScrollerStyle(ScrollerStyle style);
    QScrollBar *scroller() const;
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

    // The client the view reports to; not owned, cleared by the client before it goes. Unset,
    // the view is its own client: bytes go to its child process, links open by the link policy
    // (asking `binding().confirmLink` where needed) and the process events reach
    // `processDelegate`.
    TerminalViewDelegate *terminalDelegate = nullptr;
    // The host of the child process: size, title, directory and termination; not owned.
    LocalProcessTerminalViewDelegate *processDelegate = nullptr;
    // Every display update tells the client which rows it redrew (`rangeChanged`).
    bool notifyUpdateChanges = false;

    // Bytes from the user: sent to the program through the client, and the live screen comes
    // into view.
    void send(std::span<const std::uint8_t> bytes);
    // Typed or committed text, in composed form (NFC), as UTF-8.
    void insertText(const QString &text);

    // Mouse presses, drags, releases and the wheel may be reported to the program when it asks.
    bool allowMouseReporting = true;
    WheelAccumulator &wheel() { return wheel_; }

    // A point in the widget: the buffer cell (row counted in the buffer), the pixel from the
    // top left, and the screen row the program is told.
    struct MouseHit {
        Position grid;
        QPoint pixels;
        std::int64_t screenRow = 0;
    };
    MouseHit calculateMouseHit(QPointF point);
    SelectionService &selection() { return *selection_; }
    // The repeating auto-scroll of a selection dragged past the grid, 0 while none runs.
    std::int64_t autoScrollDelta() const { return autoScrollDelta_; }

    // How links are marked: under the pointer (with Super held in `hoverWithModifier`), or
    // always. A press on a marked link opens it on release unless the pointer was dragged.
    LinkHighlightMode linkHighlightMode() const;
    void setLinkHighlightMode(LinkHighlightMode mode);
    // The link under the pointer as it is highlighted now, if any.
    LinkClick::Highlight hoveredLink() const;
    // Which links are reported while Super is held: the last one under the pointer is kept,
    // and its target shown at the bottom-left corner until Super is released.
    LinkReporting linkReporting = LinkReporting::implicit;
    const std::optional<ReportedLink> &lastReportedLink() const { return lastReportedLink_; }
    UrlPreviewView *urlPreview() const { return urlPreview_; }

    // The edit commands (Ctrl+Shift+C, V and A).
    void copy();
    void paste();
    // Pastes `text` as typed, framed when the program asked for bracketed paste.
    void pasteText(const QString &text);
    void selectAll();
    // Ends the selection after the output already queued, dropping a drag not yet applied.
    void selectNone();
    // Read under the host lock, from the main thread while the parser runs.
    bool selectionActive();
    // The selected text in reading order; none without a selection.
    std::optional<QString> getSelection();
    // The find commands: Ctrl+Shift+F shows the bar, G and H find the next and previous match,
    // E searches for the selected text.
    void showFindBar(bool prefillSelection);
    void performFind(bool next);
    void useSelectionForFind();
    TerminalFindBarView *findBar() const { return findBar_; }
    // The search text shared by the application's terminals.
    static QString findPasteboard();
    static void setFindPasteboard(const QString &text);

    // The input method's composition, shown over the caret while it lasts.
    bool hasMarkedText() const { return !markedText_.isEmpty(); }
    void setMarkedText(const QString &text);
    void unmarkText();
    MarkedTextOverlay *markedTextOverlay() const { return markedOverlay_; }
    // A font for double-width characters; the normal face when absent.
    std::optional<QFont> wideFont;

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    // The program's progress (OSC 9;4) as a strip along the top edge, gone a while after the
    // last report.
    TerminalProgressBarView *progressBar() const { return progressBar_; }
    void handleProgressReport(const ProgressReport &report);
    // After the last report; `ProgressReportState::timeoutMs` unless a test shortens it.
    int progressTimeoutMs = ProgressReportState::timeoutMs;

    // The caret's shape; programs choose it too (DECSCUSR).
    void setCursorStyle(CursorStyle style);

    // Draws the grid through OpenGL (a surface over the view, the caret inside its frames)
    // instead of QPainter. Off unless asked for; without an OpenGL 3.3 core context or a
    // working program the view goes back to QPainter by itself.
    void setUseGpu(bool on);
    bool usesGpu() const { return gpu_ != nullptr; }
    // Whether GPU frames are built on a render thread instead of the GUI thread: this view's
    // choice when set, else `renderThreadEnabled()`. Read when GPU drawing is switched on.
    std::optional<bool> preferRenderThread;
    // "KELVRA_RENDER_THREAD" set to "1", else the user default "renderThread" (false unless set).
    static bool renderThreadEnabled();
    bool usesRenderThread() const;
    // The render thread's counters, damage sequence numbers and trace; {"active": false}
    // without one.
    QJsonObject renderThreadDiagnostics() const;
    GlSurfaceView *gpuSurface() const { return gpu_; }
    // The scale render-thread frames are drawn at instead of the window's; each frame is then
    // stretched to the widget when shown. Unset by default; a value that is not finite unsets it.
    std::optional<double> gpuScaleFactorOverride() const { return gpuScaleOverride_; }
    void setGpuScaleFactorOverride(std::optional<double> scale);
    // The override when set, else the window's device pixel ratio (the primary screen's when the
    // view is in no window); never below 1, nor above `maxGpuScale`.
    double gpuRenderingScaleFactor() const;
    // Beyond this a frame of a full-screen view would outgrow any texture.
    static constexpr double maxGpuScale = 8;
    // The blink of the caret the GPU frames draw; null while drawing with QPainter.
    CursorBlinkTimer *gpuCaretBlink() const { return gpuBlink_.get(); }
    // The lines the next GPU frame builds again whatever their row keys say: the damage of the
    // display updates since the last frame. None while drawing with QPainter.
    std::optional<GpuDirtyRange::Lines> gpuDirtyLines();

    // What assistive technology was last told of the screen.
    const AccessibilityService &accessibility() const { return accessibility_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    // Tab and Shift+Tab are keys for the program, not focus moves.
    bool focusNextPrevChild(bool) override { return false; }

private:
    void measureCells();
    void syncNativeColors();
    double scrollerWidth() const;
    void layoutScroller();
    void updateScroller();
    void scrollerMoved(int value);
    // After program output or a move of the viewport: places the caret, repaints the rows that
    // changed (in a row changed alone, the columns), hands them to the GPU frames and, when
    // asked, tells assistive technology what changed of the screen's text.
    void updateDisplay(bool notifyAccessibility);
    // Rows of the live screen, first and last.
    using RowRange = std::optional<std::pair<std::int64_t, std::int64_t>>;
    // The area to repaint; `changedRows` gets the rows the output changed.
    QRect outputArea(RowRange &changedRows);
    // After an echo is shown: readies the window's backing store for the next one when the main
    // thread is idle.
    void readyForNextEchoWhenIdle();
    // Under the host lock, in a paint of `region`: what it drew in the row whose cells are kept.
    void notePaintedRow(const QRegion &region);
    void updateCaret();
    void setFocusState(bool focused);
    void ensureCaretIsVisible();
    void report(int code, const MouseHit &hit);
    MouseMode mouseMode();
    void autoScrollTick();
    void stopAutoScroll();

    enum class LeftMouseRoute { local, application, link };
    // Super is the link modifier: held, it highlights the link under the pointer in
    // `hoverWithModifier` and lets a click open it.
    void setCommandActive(bool active);
    // The link at `position` becomes the reported one (none clears it), shown in the preview.
    void reportLink(std::optional<Position> position);
    // Super released or the pointer gone: the report and its preview end.
    void turnOffUrlPreview();
    void updateHoverLink(std::optional<Position> position,
                         std::optional<bool> commandOverride = std::nullopt);
    bool viewShortcut(const QKeyEvent &event);
    // What the program asked keys to be sent as, read once per key.
    struct KeyModes {
        KittyKeyboardFlags flags;
        bool applicationCursor = false;
    };
    KeyModes keyModes();
    // The key in the enhanced keyboard protocol; false while the program asked for none.
    bool enhancedKey(QKeyEvent *event, bool release, const KeyModes &modes);
    // A typed key ends the selection, in order with the output before it.
    void endSelectionAfterKey();
    QString selectedText();
    TerminalFindBarView &ensureFindBar();
    void layoutFindBar();
    void handleFindBarSearchChanged(const QString &text);
    // The selection's rows counted from the top row the view shows, and that row's place in the
    // buffer, read under the host lock.
    struct ShownSelection {
        std::int64_t top = 0;
        RowRange rows;
    };
    ShownSelection shownSelection();
    // A search moved the selection: the rows it left and the rows it reached are drawn again,
    // the whole view when the view scrolled meanwhile. A key into the find bar then repaints a
    // row or two, not the grid.
    void repaintSelectionChange(const ShownSelection &before);
    void sendWrites(const std::vector<std::string> &writes);
    void updateMarkedTextOverlay();
    GpuFrameView gpuFrameView();
    // The caret's looks as the caret widget has them (GUI thread).
    CursorFrame caretFrameBase() const;
    // The caret placed on the terminal's cursor, under the host lock.
    static CursorFrame placeCaretFrame(Terminal &t, CursorFrame cursor, QSizeF cell, bool composing,
                                       ViewStyle &style);
    // The render thread's copy of the view side of a frame, taken on the GUI thread.
    void refreshGpuThreadView();
    // The GPU surface draws a frame that shows the view's state as it is now.
    void gpuRedraw(std::string_view reason);

    // The client in effect: `terminalDelegate`, else the view's own process-bound one.
    TerminalViewDelegate &client();
    // After an update: the client hears the rows redrawn, or the cursor's row when none were.
    void reportRange(RowRange rows);

    std::shared_ptr<ProcessBinding> binding_;
    std::unique_ptr<TerminalViewDelegate> ownClient_;
    std::unique_ptr<Viewport> viewport_;
    TerminalContentsPainter contents_;
    QFont font_;
    QSizeF cell_;
    // Something besides the program's rows changed: the next output update draws everything.
    bool wholeViewStale_ = false;
    // The cells last painted in the row output changes alone (a key's echo). Under the host lock.
    PaintedRowCells paintedRow_;
    bool readyQueued_ = false;
    double lineSpacing_ = 1;
    double scale_ = 1;
    TerminalScrollerView *scroller_ = nullptr;
    ScrollerStyle scrollerStyle_ = ScrollerStyle::overlay;
    bool updatingScroller_ = false;
    CaretView *caret_ = nullptr;
    bool hasFocus_ = false;
    std::unique_ptr<SelectionService> selection_;
    WheelAccumulator wheel_;
    std::optional<LeftMouseRoute> leftMouseRoute_;
    std::uint64_t currentSelectionGesture_ = 0;
    bool didSelectionDrag_ = false;
    std::int64_t autoScrollDelta_ = 0;
    QTimer *autoScrollTimer_ = nullptr;
    std::optional<QPointF> lastSelectionDragPoint_;
    int clickCount_ = 0;
    std::uint64_t lastPressMs_ = 0;
    QPointF lastPressPoint_;
    MouseHit pressHit_;
    std::optional<LinkTarget> pressedLink_;
    bool commandActive_ = false;
    // Cleared while the view's window is not the active one (a window never activated counts
    // as active, as under a server without a window manager).
    bool windowActive_ = true;
    std::optional<ReportedLink> lastReportedLink_;
    UrlPreviewView *urlPreview_ = nullptr;
    std::unique_ptr<SearchService> search_;
    std::unique_ptr<TerminalViewSearch> viewSearch_;
    TerminalFindBarView *findBar_ = nullptr;
    QString findBarTerm_;
    SearchOptions findBarOptions_;
    QString markedText_;
    TerminalProgressBarView *progressBar_ = nullptr;
    ProgressReportState progress_;
    QTimer *progressTimer_ = nullptr;
    MarkedTextOverlay *markedOverlay_ = nullptr;
    GlSurfaceView *gpu_ = nullptr;
    std::unique_ptr<CursorBlinkTimer> gpuBlink_;
    mutable std::mutex gpuThreadViewLock_;
    GpuFrameView gpuThreadView_;
    std::optional<double> gpuScaleOverride_;
    // Under the host lock.
    GpuDirtyRange gpuDirty_;
    // Main thread.
    AccessibilityService accessibility_;
};

} // namespace pictavo::term
