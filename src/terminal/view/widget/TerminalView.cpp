#include "terminal/view/widget/TerminalView.h"

#include "terminal/view/widget/RowRepaintArea.h"
#include "terminal/view/widget/TerminalAccessible.h"

#include "platform/Defaults.h"
#include "terminal/buffer/Buffer.h"
#include "terminal/buffer/TerminalCheckpoint.h"
#include "terminal/core/RenderSnapshot.h"
#include "terminal/core/Terminal.h"
#include "terminal/core/TerminalState.h"
#include "terminal/host/HostLock.h"
#include "terminal/host/TerminalHost.h"
#include "terminal/selection/SearchService.h"
#include "terminal/selection/SelectionService.h"
#include "terminal/selection/TerminalViewSearch.h"
#include "terminal/view/CellMetrics.h"
#include "terminal/view/KeyInput.h"
#include "terminal/view/LinkHover.h"
#include "terminal/view/ProcessBinding.h"
#include "terminal/view/SelectionSnapshot.h"
#include "terminal/view/ViewColor.h"
#include "terminal/view/ViewStyle.h"
#include "terminal/view/gpu/CursorBlinkTimer.h"
#include "terminal/view/gpu/GlSurfaceView.h"
#include "terminal/view/widget/EchoBackingStore.h"
#include "terminal/view/widget/EnhancedKeyEvents.h"
#include "terminal/view/widget/LegacyKeyEncoder.h"
#include "terminal/view/widget/LocalProcessTerminalViewDelegate.h"
#include "terminal/view/widget/MarkedTextOverlay.h"
#include "terminal/view/widget/PasteEncoder.h"
#include "terminal/view/widget/TerminalViewDelegate.h"
#include "terminal/view/widgets/CaretView.h"
#include "terminal/view/widgets/TerminalFindBarView.h"
#include "terminal/view/widgets/TerminalProgressBarView.h"
#include "terminal/view/widgets/UrlPreviewView.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCursor>
#include <QFontDatabase>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLineF>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>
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

    scroller_ = new QScrollBar(Qt::Vertical, this);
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
    if (binding_->display().echoExpected() && isVisible() && !gpu_) {
        repaint(area);
        readyForNextEchoWhenIdle();
    } else {
        update(area);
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
        if (!changed || changed->first != changed->second || changed->first < 0 ||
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

void TerminalView::setUseGpu(bool on) {
    if (on == (gpu_ != nullptr))
        return;
    if (!on) {
        gpuBlink_.reset();
        delete gpu_;
        gpu_ = nullptr;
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
    if (const char *value = std::getenv("KELVRA_RENDER_THREAD"); value && std::string(value) == "1")
        return true;
    return Defaults::standard().boolValue("renderThread").value_or(false);
}

void TerminalView::setGpuScaleFactorOverride(std::optional<double> scale) {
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
    refreshGpuThreadView();
    gpu_->requestFrame(reason);
}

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
        gpuBlink_->update(isBlinkingStyle(base.style) && !hidden && base.focused && windowActive_);
        base.blinkOn = gpuBlink_->blinkOn();
    }
    const bool composing = !markedText_.isEmpty();
    const QSizeF cell = cell_;
    ViewStyle *style = &binding_->style();
    view.dirtyLines = &gpuDirty_;
    // Runs on the render thread under the host lock: only copies and the terminal.
    view.cursor = [base, composing, cell, style](Terminal &t) {
        return placeCaretFrame(t, base, cell, composing, *style);
    };
    std::lock_guard lock(gpuThreadViewLock_);
    gpuThreadView_ = std::move(view);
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

CursorFrame TerminalView::caretFrameBase() const {
    CursorFrame cursor;
    cursor.style = caret_->style();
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
    const std::int64_t row = b.yBase() + b.y() - b.yDisp();
    cursor.bounds = QRectF(double(std::lround(double(b.x()) * cell.width())),
                           double(std::lround(double(row) * cell.height())), cell.toSize().width(),
                           cell.toSize().height());
    cursor.visible = !t.modes().cursorHidden && row >= 0 && row < t.rows() && !composing;
    const std::int64_t line = b.yBase() + b.y();
    if (line >= 0 && line < b.lines().count()) {
        const auto cells = resolveRenderCells(t, b.lines()[line], b.cols());
        const std::int64_t x = std::min<std::int64_t>(b.x(), std::int64_t(cells.size()) - 1);
        if (x >= 0)
            cursor.face = style.styles()
                              .styleWithColors(cells[std::size_t(x)].attribute, cursor.caretColor,
                                               cursor.textColor)
                              .face;
    }
    return cursor;
}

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
            gpuBlink_->update(isBlinkingStyle(cursor.style) && !t.modes().cursorHidden &&
                              cursor.focused && windowActive_);
            cursor.blinkOn = gpuBlink_->blinkOn();
        }
        return cursor;
    };
    return view;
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
    binding_->host().stateLock().withLock([&] {
        Terminal &t = binding_->terminal();
        t.modes().reportedFocusState = focused;
        if (t.modes().sendFocus)
            t.sendFocusReport();
    });
}

void TerminalView::focusInEvent(QFocusEvent *event) {
    QWidget::focusInEvent(event);
    caret_->updateCursorStyle();
    setFocusState(true);
}

void TerminalView::focusOutEvent(QFocusEvent *event) {
    QWidget::focusOutEvent(event);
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

namespace {

// Keys that only change the modifiers: they neither type nor end the selection.
bool isModifierKey(int key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return true;
    default:
        return false;
    }
}

} // namespace

TerminalView::KeyModes TerminalView::keyModes() {
    return binding_->host().stateLock().withLock([&] {
        Terminal &t = binding_->terminal();
        return KeyModes{t.keyboardEnhancementFlags(), t.modes().applicationCursor};
    });
}

bool TerminalView::enhancedKey(QKeyEvent *event, bool release, const KeyModes &modes) {
    const auto [flags, applicationCursor] = modes;
    if (flags.rawValue == 0)
        return false;
    // While a composition is shown, keys belong to the input method.
    if (!markedText_.isEmpty())
        return true;
    const EnhancedKeyStroke stroke{event->key(),          event->modifiers(),
                                   event->text(),         event->nativeScanCode(),
                                   event->isAutoRepeat(), release};
    if (const auto bytes = EnhancedKeyEvents::encode(stroke, flags, applicationCursor,
                                                     backspaceSendsControlH, optionAsMetaKey))
        send(std::span(reinterpret_cast<const std::uint8_t *>(bytes->data()), bytes->size()));
    else if (!release && !isModifierKey(event->key()) && !event->text().isEmpty() &&
             event->text().front().unicode() >= 0x20 && event->text().front().unicode() != 0x7f)
        insertText(event->text());
    return true;
}

void TerminalView::keyReleaseEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Super_L || event->key() == Qt::Key_Super_R ||
        event->key() == Qt::Key_Meta)
        setCommandActive(false);
    enhancedKey(event, true, keyModes());
    event->accept();
}

void TerminalView::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Super_L || event->key() == Qt::Key_Super_R ||
        event->key() == Qt::Key_Meta)
        setCommandActive(true);
    if (!isModifierKey(event->key()) && viewShortcut(*event)) {
        event->accept();
        return;
    }
    // Every key press ends the selection, also one that sends nothing; modifiers alone do not.
    // Only a selection that was there costs a repaint of the whole view: a typed key's own
    // echo repaints its row alone. The key's bytes go first: waking the parser thread for the
    // selection before them would only delay them.
    struct SelectionEnd {
        TerminalView *view;
        ~SelectionEnd() {
            if (view)
                view->endSelectionAfterKey();
        }
    } selectionEnd{isModifierKey(event->key()) ? nullptr : this};
    const KeyModes current = keyModes();
    if (enhancedKey(event, false, current)) {
        event->accept();
        return;
    }
    if (isModifierKey(event->key())) {
        event->accept();
        return;
    }
    LegacyKeyEncoder::Modes modes;
    modes.optionAsMeta = optionAsMetaKey;
    modes.backspaceSendsControlH = backspaceSendsControlH;
    modes.applicationCursor = current.applicationCursor;
    const KeyOutcome outcome =
        LegacyKeyEncoder::encode({event->key(), event->modifiers(), event->text()}, modes);
    switch (outcome.kind) {
    case KeyOutcome::Kind::send:
        for (const std::string &write : outcome.writes)
            send(std::span(reinterpret_cast<const std::uint8_t *>(write.data()), write.size()));
        break;
    case KeyOutcome::Kind::text:
        insertText(outcome.text);
        break;
    case KeyOutcome::Kind::pageUp:
        viewport_->pageUp();
        break;
    case KeyOutcome::Kind::pageDown:
        viewport_->pageDown();
        break;
    case KeyOutcome::Kind::toggleMeta:
        optionAsMetaKey = !optionAsMetaKey;
        break;
    case KeyOutcome::Kind::nothing:
        break;
    }
    event->accept();
}

void TerminalView::endSelectionAfterKey() {
    // With the host idle, every selection change asked for has been made: no selection now means
    // nothing to end. Waking the host for nothing would also keep the key's echo, arriving
    // meanwhile, from being parsed on the thread that reads it.
    if (!binding_->host().isParserBusy() && !selectionActive())
        return;
    binding_->host().submitUser([this] {
        if (!selection_->active())
            return;
        selection_->setActive(false);
        binding_->terminal().updateFullScreen();
        binding_->display().displayImmediately();
    });
}

bool TerminalView::event(QEvent *event) {
    // Every key belongs to the program: window shortcuts do not take them first.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    if (event->type() == QEvent::WindowActivate) {
        windowActive_ = true;
        // Back in the active window: a blinking caret blinks again.
        caret_->updateCursorStyle();
        gpuRedraw("windowActivate");
    } else if (event->type() == QEvent::WindowDeactivate) {
        windowActive_ = false;
        // An inactive window's caret stands still, fully drawn. Super may be released in the
        // other window, out of this view's sight: links stop reacting to it now.
        caret_->updateAnimation(false);
        caret_->update();
        setCommandActive(false);
        gpuRedraw("windowDeactivate");
    }
    return QWidget::event(event);
}

TerminalView::MouseHit TerminalView::calculateMouseHit(QPointF point) {
    return binding_->host().stateLock().withLock([&] {
        Terminal &t = binding_->terminal();
        const Buffer &b = t.activeBuffer();
        MouseHit hit;
        const auto col = std::int64_t(std::trunc(point.x() / cell_.width()));
        hit.grid.col = std::clamp<std::int64_t>(col, 0, std::max<std::int64_t>(t.cols() - 1, 0));
        const auto row = std::int64_t(std::trunc(point.y() / cell_.height())) + b.yDisp();
        hit.grid.row =
            std::clamp<std::int64_t>(row, 0, std::max<std::int64_t>(b.lines().count() - 1, 0));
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

void TerminalView::report(int code, const MouseHit &hit) {
    binding_->host().stateLock().withLock([&] {
        binding_->terminal().sendEvent(code, hit.grid.col, hit.screenRow, hit.pixels.x(),
                                       hit.pixels.y());
    });
}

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
    updateHoverLink(hit.grid, command);
    if (!shift) {
        if (auto link =
                LinkClick::linkForClick(binding_->terminal(), binding_->host().stateLock(),
                                        hit.grid, command, linkHighlightMode(), hoveredLink())) {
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
    if (allowMouseReporting && sendsModifiers(mode) && (!shift || shiftCaptured)) {
        leftMouseRoute_ = LeftMouseRoute::application;
        report(MouseInput::buttonCode(Qt::LeftButton, false, mods, mode), hit);
        return;
    }
    leftMouseRoute_ = LeftMouseRoute::local;
    // Clicks in quick succession at one place count up: a word, then a row.
    const auto now = std::uint64_t(event->timestamp());
    const bool again = clickCount_ > 0 &&
                       now - lastPressMs_ <= std::uint64_t(QApplication::doubleClickInterval()) &&
                       QLineF(point, lastPressPoint_).length() < cell_.width();
    clickCount_ = again ? clickCount_ + 1 : 1;
    lastPressMs_ = now;
    lastPressPoint_ = point;
    pressHit_ = hit;
    currentSelectionGesture_ = binding_->host().beginSelectionGesture();
    const int clicks = clickCount_;
    binding_->host().submitUser([this, clicks, shift, hit] {
        SelectionService &s = *selection_;
        if (clicks == 2) {
            s.selectWordOrExpression(hit.grid, binding_->terminal().activeBuffer());
        } else if (clicks == 1) {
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
                                             if (!s.active()) {
                                                 s.setSoftStart(press);
                                                 s.startSelection();
                                             }
                                             s.dragExtend(hit.grid);
                                         });
    didSelectionDrag_ = true;
    lastSelectionDragPoint_ = point;
    autoScrollDelta_ = 0;
    const auto [active, bufferRows, rows] = binding_->host().stateLock().withLock([&] {
        return std::tuple(selection_->active(), binding_->terminal().activeBuffer().rows(),
                          binding_->terminal().rows());
    });
    const std::int64_t step =
        active ? MouseInput::autoScrollStep(std::int64_t(std::trunc(point.y() / cell_.height())),
                                            bufferRows, rows)
               : 0;
    if (step != 0) {
        autoScrollDelta_ = step;
        if (!autoScrollTimer_->isActive())
            autoScrollTimer_->start();
    } else {
        autoScrollTimer_->stop();
    }
    update();
}

void TerminalView::autoScrollTick() {
    if (autoScrollDelta_ == 0)
        return;
    if (autoScrollDelta_ > 0)
        viewport_->scrollDown(autoScrollDelta_);
    else
        viewport_->scrollUp(-autoScrollDelta_);
    if (lastSelectionDragPoint_) {
        const MouseHit hit = calculateMouseHit(*lastSelectionDragPoint_);
        binding_->host().stateLock().withLock([&] {
            if (selection_->active())
                selection_->dragExtend(hit.grid);
        });
    }
    update();
}

void TerminalView::stopAutoScroll() {
    autoScrollTimer_->stop();
    autoScrollDelta_ = 0;
    lastSelectionDragPoint_.reset();
}

void TerminalView::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton)
        return;
    stopAutoScroll();
    const MouseHit hit = calculateMouseHit(event->position());
    const bool command = commandActive_ || (event->modifiers() & Qt::MetaModifier);
    updateHoverLink(hit.grid, command);
    if (leftMouseRoute_ == LeftMouseRoute::local) {
        binding_->host().finishSelectionGesture(currentSelectionGesture_, [] {});
    } else if (leftMouseRoute_ == LeftMouseRoute::link) {
        // Opens only when the release is on the same link with the same parameters.
        if (!didSelectionDrag_ && pressedLink_) {
            const auto link = LinkClick::linkForClick(
                binding_->terminal(), binding_->host().stateLock(), hit.grid,
                bool(event->modifiers() & Qt::MetaModifier), linkHighlightMode(), hoveredLink());
            if (link == pressedLink_) {
                client().requestOpenLink(*this, link->link, link->params);
            }
        }
    } else if (leftMouseRoute_ == LeftMouseRoute::application) {
        const MouseMode mode = mouseMode();
        if (mode != MouseMode::off)
            report(MouseInput::buttonCode(Qt::LeftButton, true, event->modifiers(), mode), hit);
    }
    leftMouseRoute_.reset();
    pressedLink_.reset();
    didSelectionDrag_ = false;
    update();
}

void TerminalView::leaveEvent(QEvent *event) {
    setCommandActive(false);
    updateHoverLink(std::nullopt);
    QWidget::leaveEvent(event);
}

LinkHighlightMode TerminalView::linkHighlightMode() const {
    std::lock_guard guard(binding_->style().colors().lock());
    return binding_->style().rows().linkHighlightMode;
}

void TerminalView::setLinkHighlightMode(LinkHighlightMode mode) {
    LinkClick::Highlight previous;
    {
        std::lock_guard guard(binding_->style().colors().lock());
        binding_->style().rows().linkHighlightMode = mode;
        previous = std::exchange(binding_->style().rows().linkHighlight, std::nullopt);
    }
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
    if (mode == LinkHighlightMode::alwaysWithModifier)
        binding_->requestFullRedraw();
}

void TerminalView::reportLink(std::optional<Position> position) {
    std::optional<ReportedLink> link;
    if (position)
        link = binding_->host().stateLock().withLock(
            [&] { return LinkReport::at(binding_->terminal(), linkReporting, *position); });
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

void TerminalView::turnOffUrlPreview() {
    lastReportedLink_.reset();
    urlPreview_->hide();
}

void TerminalView::wheelEvent(QWheelEvent *event) {
    const bool precise = !event->pixelDelta().isNull();
    const double delta =
        precise ? double(event->pixelDelta().y()) : double(event->angleDelta().y()) / 120.0;
    const std::int64_t n = wheel_.lines(delta, precise, cell_.height());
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

bool TerminalView::viewShortcut(const QKeyEvent &event) {
    const auto mods = event.modifiers() & ~Qt::KeypadModifier;
    if (mods != (Qt::ControlModifier | Qt::ShiftModifier))
        return false;
    switch (event.key()) {
    case Qt::Key_C:
        copy();
        return true;
    case Qt::Key_V:
        paste();
        return true;
    case Qt::Key_F:
        showFindBar(true);
        return true;
    case Qt::Key_G:
        performFind(true);
        return true;
    case Qt::Key_H:
        performFind(false);
        return true;
    case Qt::Key_A:
        selectAll();
        return true;
    case Qt::Key_E:
        useSelectionForFind();
        return true;
    default:
        return false;
    }
}

QString TerminalView::selectedText() {
    return getSelection().value_or(QString());
}

void TerminalView::copy() {
    const QString text = selectedText();
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

void TerminalView::paste() {
    pasteText(QGuiApplication::clipboard()->text(QClipboard::Clipboard));
}

void TerminalView::pasteText(const QString &text) {
    const bool bracketed = binding_->host().stateLock().withLock(
        [&] { return binding_->terminal().modes().bracketedPasteMode; });
    sendWrites(PasteEncoder::writes(text, bracketed));
}

void TerminalView::sendWrites(const std::vector<std::string> &writes) {
    for (const std::string &write : writes)
        send(std::span(reinterpret_cast<const std::uint8_t *>(write.data()), write.size()));
}

void TerminalView::restoreManagedCheckpoint(TerminalCheckpoint checkpoint) {
    selection_->selectNone();
    binding_->restoreManagedCheckpoint(std::move(checkpoint));
}

void TerminalView::selectNone() {
    currentSelectionGesture_ = binding_->host().beginSelectionGesture();
    binding_->host().submitUser([this] { selection_->setActive(false); });
}

bool TerminalView::selectionActive() {
    return binding_->host().stateLock().withLock([&] { return selection_->active(); });
}

std::optional<QString> TerminalView::getSelection() {
    const auto text = binding_->host().stateLock().withLock([&]() -> std::optional<std::string> {
        if (!selection_->active())
            return std::nullopt;
        return selection_->getSelectedText();
    });
    return text ? std::optional(QString::fromStdString(*text)) : std::nullopt;
}

void TerminalView::selectAll() {
    const std::uint64_t gesture = binding_->host().beginSelectionGesture();
    binding_->host().finishSelectionGesture(gesture, [this] { selection_->selectAll(); });
    update();
}

namespace {

// Where the platform has no shared find buffer, the application's terminals share this one.
QString &localFindPasteboard() {
    static QString text;
    return text;
}

} // namespace

QString TerminalView::findPasteboard() {
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (clipboard && clipboard->supportsFindBuffer())
        return clipboard->text(QClipboard::FindBuffer);
    return localFindPasteboard();
}

void TerminalView::setFindPasteboard(const QString &text) {
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (clipboard && clipboard->supportsFindBuffer())
        clipboard->setText(text, QClipboard::FindBuffer);
    else
        localFindPasteboard() = text;
}

TerminalFindBarView &TerminalView::ensureFindBar() {
    if (findBar_)
        return *findBar_;
    findBar_ = new TerminalFindBarView(this);
    findBar_->setCursor(Qt::ArrowCursor);
    findBar_->hide();
    findBar_->onSearchChanged = [this](const QString &text) { handleFindBarSearchChanged(text); };
    findBar_->onFindNext = [this] { performFind(true); };
    findBar_->onFindPrevious = [this] { performFind(false); };
    findBar_->onClose = [this] {
        findBar_->hide();
        setFocus(Qt::OtherFocusReason);
    };
    findBar_->onOptionsChanged = [this](const SearchOptions &options) {
        findBarOptions_ = options;
        if (!findBarTerm_.isEmpty())
            viewSearch_->findNext(findBarTerm_.toStdString(), options, true);
        update();
    };
    layoutFindBar();
    return *findBar_;
}

void TerminalView::layoutFindBar() {
    if (!findBar_)
        return;
    const int inset = TerminalFindBarView::inset;
    const int w = std::clamp(findBar_->sizeHint().width(), 0,
                             std::min(TerminalFindBarView::maximumBarWidth, width() - 2 * inset));
    findBar_->setGeometry(width() - inset - w, inset, std::max(w, 0),
                          findBar_->sizeHint().height());
    findBar_->raise();
}

void TerminalView::showFindBar(bool prefillSelection) {
    TerminalFindBarView &bar = ensureFindBar();
    layoutFindBar();
    bar.show();
    QString text = prefillSelection ? selectedText() : QString();
    if (text.isEmpty())
        text = findPasteboard();
    if (!text.isEmpty()) {
        bar.searchField()->setText(text);
        handleFindBarSearchChanged(text);
    }
    bar.searchField()->setFocus(Qt::OtherFocusReason);
}

void TerminalView::handleFindBarSearchChanged(const QString &text) {
    findBarTerm_ = text;
    if (!text.isEmpty()) {
        setFindPasteboard(text);
        viewSearch_->findNext(text.toStdString(), findBarOptions_, true);
    } else {
        viewSearch_->clearSearch();
    }
    update();
}

void TerminalView::performFind(bool next) {
    const QString term =
        findBar_ && findBar_->isVisible() ? findBar_->searchField()->text() : findPasteboard();
    if (term.isEmpty())
        return;
    setFindPasteboard(term);
    SearchOptions options;
    if (findBar_) {
        options.caseSensitive = findBar_->caseSensitiveButton()->isChecked();
        options.regex = findBar_->regexButton()->isChecked();
        options.wholeWord = findBar_->wholeWordButton()->isChecked();
    }
    if (next)
        viewSearch_->findNext(term.toStdString(), options, true);
    else
        viewSearch_->findPrevious(term.toStdString(), options, true);
    update();
}

void TerminalView::useSelectionForFind() {
    const QString text = selectedText();
    if (!text.isEmpty())
        setFindPasteboard(text);
    showFindBar(true);
}

void TerminalView::inputMethodEvent(QInputMethodEvent *event) {
    const QString commit = event->commitString();
    if (!commit.isEmpty()) {
        unmarkText();
        insertText(commit);
    }
    if (!event->preeditString().isEmpty())
        setMarkedText(event->preeditString());
    else if (commit.isEmpty())
        unmarkText();
    event->accept();
}

void TerminalView::setMarkedText(const QString &text) {
    markedText_ = text;
    updateMarkedTextOverlay();
}

void TerminalView::unmarkText() {
    markedText_.clear();
    updateMarkedTextOverlay();
}

void TerminalView::updateMarkedTextOverlay() {
    if (markedText_.isEmpty()) {
        if (markedOverlay_)
            markedOverlay_->hide();
        updateCaret();
        return;
    }
    updateCaret(); // places the caret, hidden while composing
    if (!markedOverlay_)
        markedOverlay_ = new MarkedTextOverlay(this);
    markedOverlay_->show(markedText_, cell_, QPointF(caret_->pos()), font_, wideFont,
                         contents_.nativeForeground, contents_.nativeBackground);
    if (auto *im = QGuiApplication::inputMethod())
        im->update(Qt::ImCursorRectangle);
}

QVariant TerminalView::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        // The candidate window opens at the caret's cell.
        return QRect(caret_->pos(), cell_.toSize());
    case Qt::ImFont:
        return font_;
    case Qt::ImHints:
        return int(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    default:
        return QWidget::inputMethodQuery(query);
    }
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
