// The terminal view put together: its process binding, viewport, selection and search wired to
// the widget; fonts and cell size, the scroll bar, repaints of the rows that changed, the caret,
// focus and visibility, and the progress bar. What the view does with keys, the pointer, the GPU
// and the clipboard lives in the TerminalView*.cpp files beside it.

#include "terminal/view/widget/TerminalView.h"

#include "terminal/view/gpu/CursorBlinkTimer.h"
#include "terminal/view/widget/EchoBackingStore.h"

#include "terminal/host/HostLock.h"
#include "terminal/host/TerminalHost.h"

#include "terminal/view/widget/LocalProcessTerminalViewDelegate.h"
#include "terminal/view/widget/RowRepaintArea.h"
#include "terminal/view/widget/TerminalAccessible.h"
#include "terminal/view/widget/TerminalViewDelegate.h"

#include "terminal/buffer/Buffer.h"
#include "terminal/core/Terminal.h"
#include "terminal/selection/SearchService.h"
#include "terminal/selection/SelectionService.h"
#include "terminal/selection/TerminalViewSearch.h"
#include "terminal/view/CellMetrics.h"
#include "terminal/view/ProcessBinding.h"
#include "terminal/view/SelectionSnapshot.h"
#include "terminal/view/ViewColor.h"
#include "terminal/view/gpu/GlSurfaceView.h"
#include "terminal/view/widgets/CaretView.h"
#include "terminal/view/widgets/TerminalProgressBarView.h"
#include "terminal/view/widgets/TerminalScrollerView.h"
#include "terminal/view/widgets/UrlPreviewView.h"

#include <QFontDatabase>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <utility>

namespace pictavo::term {

namespace {

// The scroll bar's range: positions 0…1 in these steps.
constexpr int scrollerSteps = 10'000;

// Cells on each side of a changed cell drawn with it: an italic glyph, an undercurl or a
// ligature of the changed cell may reach into them.
constexpr std::int64_t overhangColumns = 2;

// The line of live screen row `row` when it is drawn cell by cell at single size without
// images, so that its cells alone say what it shows; otherwise nothing.
const BufferLine *plainLine(Terminal &terminal, std::int64_t row) {
    Buffer &b = terminal.activeBuffer();
    const std::int64_t index = b.yBase() + row;
    if (row < 0 || row >= terminal.rows() || index < 0 || index >= b.lines().count())
        return nullptr;
    const BufferLine &line = b.lines()[index];
    if (line.renderMode() != BufferLine::RenderLineMode::single ||
        (line.images() && !line.images()->empty()))
        return nullptr;
    return &line;
}

// What a view without a client of its own does: it is bound to its child process, so bytes go
// to the process, process events to the view's process client and links open by the link
// policy, asking the binding's `confirmLink` where needed.
class ProcessClient final : public TerminalViewDelegate {
public:
    explicit ProcessClient(TerminalView &view) : view_(view) {}

    void sizeChanged(TerminalView &source, std::int64_t cols, std::int64_t rows) override {
        if (view_.processDelegate)
            view_.processDelegate->sizeChanged(source, cols, rows);
    }
    void setTerminalTitle(TerminalView &source, const QString &title) override {
        if (view_.processDelegate)
            view_.processDelegate->setTerminalTitle(source, title);
    }
    void hostCurrentDirectoryUpdate(TerminalView &source,
                                    const std::optional<QString> &directory) override {
        if (view_.processDelegate)
            view_.processDelegate->hostCurrentDirectoryUpdate(source, directory);
    }
    void send(TerminalView &, std::span<const std::uint8_t> data) override {
        view_.binding().process().send(data);
    }
    void scrolled(TerminalView &, double) override {}
    void requestOpenLink(TerminalView &, const std::string &link,
                         const std::map<std::string, std::string> &) override {
        view_.binding().openLink(link);
    }
    void rangeChanged(TerminalView &, std::int64_t, std::int64_t) override {}

private:
    TerminalView &view_;
};

QFont defaultTerminalFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    return font;
}

} // namespace

TerminalView::TerminalView(QWidget *parent, TerminalOptions options)
    : QWidget(parent), font_(defaultTerminalFont()) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled);
    setMouseTracking(true);
    // Text is selected here; the widgets over the grid keep the ordinary pointer.
    setCursor(Qt::IBeamCursor);
    TerminalAccessible::installFactory();

    scale_ = devicePixelRatioF();
    contents_.setFonts(TerminalFontSet::of(font_));
    cell_ = CellMetrics::cellSize(FontMeasures::of(font_), lineSpacing_, scale_);
    contents_.setCell(cell_, scale_);

    ProcessBinding::Setup setup;
    setup.options = options;
    setup.cellSize = cell_;
    setup.backingScale = scale_;
    binding_ = ProcessBinding::create(setup);
    ownClient_ = std::make_unique<ProcessClient>(*this);

    const QColor fg = ViewColor::fromTerminal(Color::defaultForeground());
    const QColor bg = ViewColor::fromTerminal(Color::defaultBackground());
    binding_->style().colors().setNativeForeground(fg);
    binding_->style().colors().setNativeBackground(bg);
    contents_.nativeForeground = fg;
    contents_.nativeBackground = bg;

    viewport_ = std::make_unique<Viewport>(
        binding_->terminal(), binding_->host().stateLock(),
        Viewport::Hooks{[this](std::span<const std::uint8_t> bytes) { send(bytes); },
                        [this](bool notify) { updateDisplay(notify); },
                        [this](double position) {
                            updateScroller();
                            client().scrolled(*this, position);
                        },
                        [this] {
                            wholeViewStale_ = true;
                            binding_->display().queuePendingDisplay();
                        }});

    scroller_ = new TerminalScrollerView(this);
    scroller_->setCursor(Qt::ArrowCursor);
    scroller_->setRange(0, scrollerSteps);
    scroller_->setEnabled(false);
    connect(scroller_, &QScrollBar::valueChanged, this, [this](int v) { scrollerMoved(v); });

    selection_ = std::make_unique<SelectionService>(binding_->terminal());
    binding_->host().stateLock().withLock([&] { binding_->selection = selection_.get(); });
    // Read while a row is built, under the host lock.
    binding_->style().rows().liveSelection = [this]() -> std::optional<SelectionSnapshot> {
        return SelectionSnapshot{selection_->active(), selection_->start, selection_->end,
                                 binding_->terminal().cols()};
    };
    search_ = std::make_unique<SearchService>(binding_->terminal());
    viewSearch_ = std::make_unique<TerminalViewSearch>(
        binding_->terminal(), search_.get(), selection_.get(),
        TerminalViewSearch::Hooks{[this](const std::function<void()> &work) {
                                      binding_->host().stateLock().withLock(work);
                                  },
                                  [this](std::int64_t top) {
                                      viewport_->scrollTo(top);
                                      update();
                                  }});
    autoScrollTimer_ = new QTimer(this);
    autoScrollTimer_->setInterval(50);
    connect(autoScrollTimer_, &QTimer::timeout, this, [this] { autoScrollTick(); });

    caret_ = new CaretView(this, options.cursorStyle,
                           {&contents_, &binding_->style().styles(), [this] { return hasFocus_; }});
    caret_->resize(cell_.toSize());

    binding_->onDisplay = [this] { updateDisplay(true); };
    binding_->onScrolled = [this] {
        updateScroller();
        client().scrolled(*this, viewport_->scrollPosition());
    };
    // The selection was made on the other screen's text.
    binding_->onBufferActivated = [this] {
        selectNone();
        updateScroller();
        update();
    };
    binding_->onSizeChanged = [this](std::int64_t cols, std::int64_t rows) {
        updateScroller();
        update();
        client().sizeChanged(*this, cols, rows);
    };
    binding_->onBell = [this] { client().bell(*this); };
    binding_->onTerminated = [this](std::optional<std::int32_t> exitCode) {
        if (processDelegate)
            processDelegate->processTerminated(*this, exitCode);
    };
    binding_->onCursorStyle = [this](CursorStyle style) { setCursorStyle(style); };
    binding_->onCursorColor = [this](std::optional<QColor> color) {
        caret_->setCaretColor(color.value_or(caret_->defaultCaretColor));
        caret_->setCaretTextColor(caret_->defaultCaretTextColor);
        gpuRedraw("cursorColor");
    };
    binding_->onDirectory = [this](const std::optional<std::string> &directory) {
        client().hostCurrentDirectoryUpdate(
            *this, directory ? std::optional(QString::fromStdString(*directory)) : std::nullopt);
    };
    binding_->onTitle = [this](const std::string &title) {
        client().setTerminalTitle(*this, QString::fromStdString(title));
    };
    progressBar_ = new TerminalProgressBarView(this);
    progressBar_->hide();
    urlPreview_ = new UrlPreviewView(this);
    progressTimer_ = new QTimer(this);
    progressTimer_->setSingleShot(true);
    connect(progressTimer_, &QTimer::timeout, this, [this] {
        handleProgressReport({ProgressReport::State::remove, std::nullopt});
    });
    binding_->onProgress = [this](const ProgressReport &report) { handleProgressReport(report); };
    layoutScroller();
    // The view starts without focus: a program that asks for focus reports hears so.
    binding_->host().stateLock().withLock(
        [&] { binding_->terminal().modes().reportedFocusState = false; });
}

TerminalView::~TerminalView() {
    // The render thread reads the terminal and this view's style: it ends first.
    setUseGpu(false);
    // Selection changes submitted by presses, drags and resizes run on the parser thread, in
    // order with the output, and reach this view's members: the host stops (waiting for the
    // operation in progress) before any member goes, so none still queued runs on a freed one.
    binding_->host().shutdown();
    // The binding may parse one more slice after the view is gone.
    binding_->host().stateLock().withLock([&] { binding_->selection = nullptr; });
    binding_->style().rows().liveSelection = nullptr;
    // Callbacks of the binding may still be queued: they must not reach a view being destroyed.
    binding_->onDisplay = nullptr;
    binding_->onScrolled = nullptr;
    binding_->onBufferActivated = nullptr;
    binding_->onSizeChanged = nullptr;
    binding_->onTitle = nullptr;
    binding_->onBell = nullptr;
    binding_->onTerminated = nullptr;
    binding_->onCursorStyle = nullptr;
    binding_->onCursorColor = nullptr;
    binding_->onDirectory = nullptr;
    binding_->onProgress = nullptr;
}

TerminalViewDelegate &TerminalView::client() {
    return terminalDelegate ? *terminalDelegate : *ownClient_;
}

Terminal &TerminalView::terminal() {
    return binding_->terminal();
}

void TerminalView::startProcess(const std::string &executable, const std::vector<std::string> &args,
                                std::optional<std::vector<std::string>> environment,
                                std::optional<std::string> currentDirectory) {
    binding_->startProcess(executable, args, std::move(environment), std::move(currentDirectory));
}

void TerminalView::setTerminalFont(const QFont &font) {
    font_ = font;
    // A render thread may be reading the faces.
    binding_->host().stateLock().withLock([&] { contents_.setFonts(TerminalFontSet::of(font_)); });
    measureCells();
    // Cells of another size put the selected text elsewhere.
    binding_->host().submitUser([this] { selection_->setActive(false); });
}

void TerminalView::resetFontSize() {
    setTerminalFont(defaultTerminalFont());
}

void TerminalView::setLineSpacing(double spacing) {
    if (!(spacing > 0) || spacing == lineSpacing_)
        return;
    lineSpacing_ = spacing;
    measureCells();
}

void TerminalView::measureCells() {
    scale_ = devicePixelRatioF();
    cell_ = CellMetrics::cellSize(FontMeasures::of(font_), lineSpacing_, scale_);
    binding_->host().stateLock().withLock([&] { contents_.setCell(cell_, scale_); });
    binding_->setCellSize(cell_, scale_);
    caret_->resize(cell_.toSize());
    caret_->rebuildText();
    binding_->sizer().processSizeChange(QSizeF(getEffectiveWidth(size()), height()));
    binding_->requestFullRedraw();
    update();
}

QScrollBar *TerminalView::scroller() const {
    return scroller_;
}

double TerminalView::scrollerWidth() const {
    if (scrollerStyle_ == ScrollerStyle::overlay || (scroller_ && scroller_->isHidden()))
        return 0;
    return double(style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroller_));
}

double TerminalView::getEffectiveWidth(QSizeF size) const {
    return std::max(0.0, size.width() - scrollerWidth());
}

QSize TerminalView::getOptimalFrameSize() const {
    const double w = cell_.width() * double(binding_->sizer().requestedCols()) + scrollerWidth();
    const double h = cell_.height() * double(binding_->sizer().requestedRows());
    return QSize(int(std::ceil(w)), int(std::ceil(h)));
}

void TerminalView::setScrollerStyle(ScrollerStyle style) {
    if (style == scrollerStyle_)
        return;
    scrollerStyle_ = style;
    scroller_->setOverlay(style == ScrollerStyle::overlay);
    layoutScroller();
    binding_->sizer().processSizeChange(QSizeF(getEffectiveWidth(size()), height()));
    update();
}

void TerminalView::layoutScroller() {
    const int w = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroller_);
    scroller_->setGeometry(width() - w, 0, w, height());
    scroller_->raise();
    progressBar_->setGeometry(0, 0, width(), 2);
    progressBar_->raise();
}

void TerminalView::updateScroller() {
    const bool can = viewport_->canScroll();
    const int value = int(std::lround(viewport_->scrollPosition() * scrollerSteps));
    const int page = std::max(1, int(std::lround(viewport_->thumbSize() * scrollerSteps)));
    updatingScroller_ = true;
    if (scroller_->isEnabled() != can)
        scroller_->setEnabled(can);
    if (scroller_->pageStep() != page)
        scroller_->setPageStep(page);
    if (scroller_->value() != value)
        scroller_->setValue(value);
    updatingScroller_ = false;
}

void TerminalView::scrollerMoved(int value) {
    if (updatingScroller_)
        return;
    viewport_->scrollToPosition(double(value) / scrollerSteps);
}

void TerminalView::updateDisplay(bool notifyAccessibility) {
    updateCaret();
    RowRange changed;
    const QRect area = outputArea(changed);
    // The echo of a key is drawn and shown at once, not after the other work waiting for the
    // main thread (another terminal's output among it).
    if (!area.isEmpty()) {
        if (binding_->display().echoExpected() && isVisible() && !gpu_) {
            repaint(area);
            readyForNextEchoWhenIdle();
        } else {
            update(area);
        }
    }
    reportRange(changed);
    if (notifyAccessibility && changed)
        accessibility_.displayUpdated(*this, [this] {
            return binding_->host().stateLock().withLock(
                [&] { return ScreenText::read(binding_->terminal()); });
        });
}

std::optional<GpuDirtyRange::Lines> TerminalView::gpuDirtyLines() {
    return binding_->host().stateLock().withLock([&] { return gpuDirty_.pending(); });
}

void TerminalView::reportRange(RowRange rows) {
    if (!notifyUpdateChanges)
        return;
    if (!rows) {
        const std::int64_t y = binding_->host().stateLock().withLock([&] {
            const Buffer &b = binding_->terminal().activeBuffer();
            return b.yDisp() + b.y();
        });
        rows = std::pair{y, y};
    }
    client().rangeChanged(*this, rows->first, rows->second);
}

void TerminalView::readyForNextEchoWhenIdle() {
    // The echo just flushed makes the next key's paint of the same cells wait for the X server
    // first. That wait is taken now, once the main thread has nothing else to do, instead of
    // on the next key's way to its echo.
    if (std::exchange(readyQueued_, true))
        return;
    QTimer::singleShot(0, this, [this] {
        readyQueued_ = false;
        if (!gpu_ && caret_)
            readyBackingStoreForEcho(*this, caret_->geometry());
    });
}

QRect TerminalView::outputArea(RowRange &changedRows) {
    // Hover highlights, scrolling and selections change the picture outside the rows the
    // program wrote: those updates draw the whole view.
    const bool whole = std::exchange(wholeViewStale_, false);
    struct Damage {
        std::optional<std::pair<std::int64_t, std::int64_t>> rows;
        std::optional<PaintedRowCells::Columns> columns;
        // No row changed: an update that found its rows already drawn by the one before it
        // (two slices of an echo, each asking for the display) paints nothing.
        bool none = false;
    };
    const Damage damage = binding_->host().stateLock().withLock([&]() -> Damage {
        Terminal &t = binding_->terminal();
        const auto changed = t.takeUpdateRange();
        changedRows = changed;
        const Buffer &b = t.activeBuffer();
        if (gpu_ && changed)
            gpuDirty_.add(GpuDirtyRange::ofDamage(changed->first, changed->second, t.rows(),
                                                  b.yDisp(), b.lines().count()));
        // Rows are counted from the live screen: a view scrolled into the history shows
        // other lines there.
        if (whole || b.yDisp() != b.yBase() || selection_->active())
            return {};
        if (!changed)
            return {std::nullopt, std::nullopt, true};
        if (changed->first != changed->second || changed->first < 0 ||
            changed->first >= t.rows())
            return {changed, std::nullopt};
        // One row changed alone, as by a key's echo: only the cells that differ from what was
        // painted there are drawn again. Rows holding images or drawn at double size are drawn
        // whole.
        const BufferLine *line = plainLine(t, changed->first);
        if (!line)
            return {changed, std::nullopt};
        return {changed,
                paintedRow_.changed(changed->first, resolveRenderCells(t, *line, b.cols()))};
    });
    if (damage.none)
        return {};
    if (damage.columns)
        return RowRepaintArea::ofColumns(damage.rows->first, damage.columns->first,
                                         damage.columns->last, overhangColumns, terminal().rows(),
                                         terminal().cols(), cell_, size());
    return RowRepaintArea::of(damage.rows, terminal().rows(), cell_, size());
}

void TerminalView::notePaintedRow(const QRegion &region) {
    const auto row = paintedRow_.row();
    if (!row)
        return;
    Terminal &t = binding_->terminal();
    const Buffer &b = t.activeBuffer();
    const BufferLine *line = b.yDisp() == b.yBase() ? plainLine(t, *row) : nullptr;
    if (!line) {
        paintedRow_.forget();
        return;
    }
    paintedRow_.painted(region, cell_, resolveRenderCells(t, *line, b.cols()));
}

void TerminalView::updateCaret() {
    struct CaretPlace {
        bool shown;
        std::int64_t x, row;
        std::optional<RenderCell> cell;
    };
    const CaretPlace place = binding_->host().stateLock().withLock([&] {
        Terminal &t = binding_->terminal();
        Buffer &b = t.activeBuffer();
        CaretPlace p{!t.modes().cursorHidden, b.x(), b.yBase() + b.y() - b.yDisp(), std::nullopt};
        const std::int64_t line = b.yBase() + b.y();
        if (line >= 0 && line < b.lines().count()) {
            // Only the cells up to the caret's are resolved: this runs for every echo.
            const std::int64_t through = std::min<std::int64_t>(b.x(), b.cols() - 1);
            const auto cells = resolveRenderCells(t, b.lines()[line], through + 1);
            if (through >= 0 && std::int64_t(cells.size()) > through)
                p.cell = cells[std::size_t(through)];
        }
        return p;
    });
    const bool visible =
        place.shown && place.row >= 0 && place.row < terminal().rows() && markedText_.isEmpty();
    // Placed also while hidden: a composition is shown where the caret is.
    caret_->move(int(std::lround(double(place.x) * cell_.width())),
                 int(std::lround(double(place.row) * cell_.height())));
    // The GPU frames draw the caret themselves.
    caret_->setVisible(visible && !gpu_);
    if (visible && place.cell)
        caret_->setText(*place.cell);
}

void TerminalView::paintEvent(QPaintEvent *event) {
    if (gpu_ && !gpu_->failed()) {
        gpuRedraw("paintEvent");
        return;
    }
    syncNativeColors();
    QPainter painter(this);
    painter.setClipRect(rect());
    binding_->host().stateLock().withLock([&] {
        contents_.drawTerminalContents(
            painter, event->rect(), size(),
            ContentsSource::live(binding_->terminal(), binding_->style().rows()));
        notePaintedRow(event->region());
    });
}

void TerminalView::setCursorStyle(CursorStyle style) {
    caret_->setStyle(style);
    caret_->updateCursorStyle();
    caret_->resize(cell_.toSize());
    caret_->updateCursorStyle();
    gpuRedraw("cursorStyle");
}

void TerminalView::syncNativeColors() {
    // The program or the embedding view may change the default colours at any time (OSC 10 and
    // 11, setForegroundColor): the rows are styled from the colour map, so the parts drawn
    // outside any cell (the strips right of the last column and below the last row, blank
    // rows) and the caret's text must take the same colours, not the ones the view started with.
    const ColorMap &colors = binding_->style().colors();
    contents_.nativeForeground = colors.nativeForeground();
    contents_.nativeBackground = colors.nativeBackground();
}

void TerminalView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (gpu_) {
        gpu_->setGeometry(rect());
        gpuRedraw("resize");
    }
    layoutScroller();
    layoutFindBar();
    if (lastReportedLink_)
        urlPreview_->showTarget(QString::fromStdString(lastReportedLink_->text),
                                QSize(int(getEffectiveWidth(size())), height()));
    if (!qFuzzyCompare(devicePixelRatioF(), scale_))
        measureCells();
    binding_->sizer().processSizeChange(QSizeF(getEffectiveWidth(size()), height()));
    updateScroller();
    // The grid reflows to the new width, so a selection would cover other text: it ends, and a
    // drag still queued for it is dropped.
    selectNone();
    update();
}

void TerminalView::setFocusState(bool focused) {
    hasFocus_ = focused;
    caret_->setFocused(focused);
    caret_->update();
    gpuRedraw("focus");
    binding_->host().stateLock().withLock([&] {
        Terminal &t = binding_->terminal();
        t.modes().reportedFocusState = focused;
        if (t.modes().sendFocus)
            t.sendFocusReport();
    });
}

// Nothing the grid draws depends on the focus, only the caret (a widget of its own, or a part of
// the GPU frame): the focus moving repaints the caret alone. QWidget's own handlers repaint the
// whole view, as when the find bar takes the focus or the user clicks beside the terminal.
void TerminalView::focusInEvent(QFocusEvent *) {
    caret_->updateCursorStyle();
    setFocusState(true);
}

void TerminalView::focusOutEvent(QFocusEvent *) {
    setFocusState(false);
}

void TerminalView::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The screen decides the backing scale the cells are rounded to.
    if (!qFuzzyCompare(devicePixelRatioF(), scale_))
        measureCells();
    // Into a shown window: render-thread frames resume, with a full one first.
    if (gpu_) {
        refreshGpuThreadView();
        gpu_->setInWindow(true);
    }
}

void TerminalView::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    // Out of sight: no render-thread frames until it is shown again.
    if (gpu_)
        gpu_->setInWindow(false);
}

void TerminalView::send(std::span<const std::uint8_t> bytes) {
    // Output within the next moments is most likely the echo: shown without the frame delay.
    binding_->display().noteUserInput();
    ensureCaretIsVisible();
    client().send(*this, bytes);
    // The echo is most likely drawn where the caret is.
    if (!gpu_ && caret_)
        readyBackingStoreForEcho(*this, caret_->geometry());
}

void TerminalView::insertText(const QString &text) {
    const QByteArray utf8 = text.normalized(QString::NormalizationForm_C).toUtf8();
    if (!utf8.isEmpty())
        send(std::span(reinterpret_cast<const std::uint8_t *>(utf8.constData()),
                       std::size_t(utf8.size())));
}

void TerminalView::ensureCaretIsVisible() {
    const auto target = binding_->host().stateLock().withLock([&]() -> std::optional<std::int64_t> {
        Terminal &t = binding_->terminal();
        if (t.isSynchronizedOutputActive())
            return std::nullopt;
        const Buffer &b = t.activeBuffer();
        const std::int64_t row = b.yBase() + b.y();
        if (row >= b.yDisp() && row < b.yDisp() + t.rows())
            return std::nullopt;
        return b.yBase();
    });
    if (target)
        viewport_->scrollTo(*target);
}

void TerminalView::handleProgressReport(const ProgressReport &report) {
    const ProgressReportState::Shown shown = progress_.handle(report);
    progressBar_->apply(shown.state, shown.progress);
    if (report.state == ProgressReport::State::remove)
        progressTimer_->stop();
    else
        progressTimer_->start(progressTimeoutMs);
}

} // namespace pictavo::term
