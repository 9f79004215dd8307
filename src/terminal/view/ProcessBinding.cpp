#include "terminal/view/ProcessBinding.h"

#include "terminal/buffer/TerminalCheckpoint.h"

#include "platform/DebugLog.h"
#include "terminal/buffer/Buffer.h"
#include "terminal/core/Terminal.h"
#include "terminal/core/TerminalState.h"
#include "terminal/host/DelegateRelay.h"
#include "terminal/host/TerminalHost.h"
#include "terminal/selection/SelectionService.h"
#include "terminal/view/LinkPolicy.h"
#include "terminal/view/ViewColor.h"
#include "terminal/view/WindowReports.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QString>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>
#include <utility>

namespace pictavo::term {

namespace {

std::uint16_t clamp16(double v) {
    if (!(v > 0))
        return 0;
    return std::uint16_t(std::min(std::trunc(v), 65535.0));
}

} // namespace

std::shared_ptr<ProcessBinding> ProcessBinding::create(Setup setup) {
    std::shared_ptr<ProcessBinding> binding(new ProcessBinding(std::move(setup)));
    binding->wire();
    return binding;
}

ProcessBinding::ProcessBinding(Setup setup) : setup_(std::move(setup)) {}

void ProcessBinding::wire() {
    host_ = TerminalHost::create(setup_.parseOffMain);
    auto relay = host_->makeRelay(weak_from_this());
    terminal_ = std::make_unique<Terminal>(relay, setup_.options);
    host_->attach(*terminal_);
    std::weak_ptr<ProcessBinding> weak = weak_from_this();
    // The binding is not held by the parser's hooks: its last owner must never let go of it on
    // the parser's thread. Its destructor would run there, inside the very parse its shutdown
    // of the host waits for. The destructor shuts the host down (which waits for a parse in
    // progress) before anything the parse uses goes away, so `this` outlives every call.
    host_->bytesRunner = [this](std::span<const std::uint8_t> bytes) { feedBytesNow(bytes); };
    // Output fed to the terminal directly, not through the host's slices, still has its replies,
    // reports and damage delivered; a slice ends with its own epilogue.
    terminal_->hooks().feedDidFinish = [this] {
        if (feedDepth_.load() == 0)
            host_->sliceEpilogue(*terminal_);
    };
    process_ = LocalProcess::create(weak_from_this());
    sizer_ = std::make_unique<GridSizer>(
        terminal_->cols(), terminal_->rows(),
        [this](const GridSizer::Submission &submission) { submitResize(submission); });
    sizer_->setCellSize(setup_.cellSize);
    display_ =
        DisplayCoordinator::create({[weak] {
                                        auto self = weak.lock();
                                        return self && self->host_->stateLock().withLock([&] {
                                            return self->terminal_->isSynchronizedOutputActive();
                                        });
                                    },
                                    [weak] {
                                        if (auto self = weak.lock(); self && self->onDisplay)
                                            self->onDisplay();
                                    }},
                                   *setup_.clock, *setup_.queue);
    // A host parsing on its own thread takes output straight from the reading thread: the echo
    // of a key then crosses to the main thread once, to be shown, not also on its way in. A
    // small read while the user waits for an echo is parsed right there on the reading thread
    // when the parser has nothing before it, so that the echo does not wait for the parser
    // thread to wake either.
    if (host_->isOffMain()) {
        // The binding is not held here, by design: its last owner must never let go of it on
        // the reading thread, which its destructor stops. The destructor closes the sink first
        // (closing waits for a call in progress), so `this` outlives every call.
        process_->setReadSink(
            [this](std::vector<std::uint8_t> chunk, std::function<void()> onConsumed) {
                if (chunk.size() <= echoReadBytes && display_->echoExpected() &&
                    host_->parseNowIfIdle([&] { feedBytesNow(chunk); })) {
                    onConsumed();
                    return;
                }
                host_->submitBytes(std::move(chunk), std::move(onConsumed));
            });
    }
    // While the user waits for a key's echo in another terminal, this one's child is not even
    // read: its bytes wait in the pseudo-terminal and the child blocks on it, so that neither
    // takes the processor from the echo.
    // While the user waits for a key's echo in another terminal, this one's output gives way
    // before it is parsed too.
    const auto giveWay = [weakDisplay = std::weak_ptr<DisplayCoordinator>(display_)] {
        if (auto display = weakDisplay.lock())
            display->giveWayToOtherEchoes();
    };
    process_->setReadGate(giveWay);
    host_->sliceGate = giveWay;
    style_ = std::make_unique<ViewStyle>(*terminal_, host_->stateLock(), [weak] {
        if (auto self = weak.lock())
            self->requestFullRedraw();
    });
    images_ = std::make_unique<ImagePlacer>(*host_);
    if (setup_.cellSize)
        images_->setViewSize(QSizeF(setup_.cellSize->width() * double(terminal_->cols()),
                                    setup_.cellSize->height() * double(terminal_->rows())));
    // Publish the cell metrics the emulator answers size queries with.
    host_->submitResize(uiSnapshot(), [] {});
}

UICacheSnapshot ProcessBinding::uiSnapshot() const {
    // Built from the view's own settings, never read back from the host: the host's copy lags
    // behind submissions still queued, and writing it back would undo them.
    UICacheSnapshot ui;
    if (setup_.cellSize) {
        ui.cellWidth = setup_.cellSize->width();
        ui.cellHeight = setup_.cellSize->height();
    }
    ui.backingScale = setup_.backingScale;
    return ui;
}

ProcessBinding::~ProcessBinding() {
    if (process_) {
        // The read sink refers to this binding: closed even when the child has ended, since a
        // job it left behind may still write to the terminal.
        process_->closeReadSink();
        if (process_->running())
            process_->terminate();
    }
    // The host stops before the terminal it feeds goes away.
    host_->shutdown();
}

void ProcessBinding::startProcess(const std::string &executable,
                                  const std::vector<std::string> &args,
                                  std::optional<std::vector<std::string>> environment,
                                  std::optional<std::string> currentDirectory) {
    if (process_->running())
        return;
    process_->startProcess(executable, args, std::move(environment), std::nullopt,
                           std::move(currentDirectory));
}

std::optional<TerminalCheckpoint> ProcessBinding::idleCheckpoint() {
    if (host_->isParserBusy())
        return std::nullopt;
    return host_->stateLock().withLock([&] { return terminal_->makeCheckpoint(); });
}

void ProcessBinding::restoreManagedCheckpoint(TerminalCheckpoint checkpoint) {
    std::weak_ptr<ProcessBinding> weak = weak_from_this();
    host_->submitResize(uiSnapshot(), [weak, checkpoint = std::move(checkpoint)] {
        auto self = weak.lock();
        if (!self)
            return;
        if (self->terminal_->restoreCheckpoint(checkpoint, true) && self->host_->relay())
            self->host_->relay()->sizeChanged(*self->terminal_);
        self->releaseOnMain(std::move(self));
    });
}

void ProcessBinding::sendInput(std::span<const std::uint8_t> bytes) {
    display_->noteUserInput();
    process_->send(bytes);
}

void ProcessBinding::sendCursorKey(CursorKey key) {
    const bool application =
        host_->stateLock().withLock([&] { return terminal_->modes().applicationCursor; });
    const auto bytes = KeyInput::cursorKey(key, application);
    sendInput(bytes);
}

void ProcessBinding::openLink(const std::string &link) {
    LinkPolicy::open(link, QDir::homePath().toStdString(), confirmLink);
}

WindowSize ProcessBinding::windowSize(std::int64_t cols, std::int64_t rows,
                                      std::optional<QSizeF> cellSize, double scale) {
    const double cw = cellSize ? cellSize->width() : 0.0;
    const double ch = cellSize ? cellSize->height() : 0.0;
    return WindowSize{clamp16(double(rows)), clamp16(double(cols)),
                      clamp16(scale * (cw * double(cols))), clamp16(scale * (ch * double(rows)))};
}

WindowSize ProcessBinding::getWindowSize() {
    const auto [cols, rows] = host_->stateLock().withLock([&] {
        return std::pair{terminal_->cols(), terminal_->rows()};
    });
    return windowSize(cols, rows, setup_.cellSize, setup_.backingScale);
}

void ProcessBinding::feedBytesNow(std::span<const std::uint8_t> bytes) {
    // Held for the whole call: a delegate call inside the parse (a report delivered in the
    // slice's epilogue, a query answered on the parser thread) holds the binding only while it
    // runs, and when its owner lets go meanwhile, that call's end would destroy the binding
    // under this one. The hold is given back on the main thread, from the event loop, never
    // inside a parse. None when the owner already let go: its destructor then waits for this
    // parse to end before anything it uses goes away.
    std::shared_ptr<ProcessBinding> hold = weak_from_this().lock();
    ++feedDepth_;
    FeedSlice::Outcome outcome;
    host_->stateLock().withLock([&] {
        FeedSlice slice(*terminal_);
        terminal_->parse(bytes);
        outcome = slice.end(selection && selection->active());
        if (selection && outcome.trimmedLines)
            selection->scrollbackTrimmed(*outcome.trimmedLines);
        else if (selection && outcome.clearSelection)
            selection->setActive(false);
    });
    if (outcome.scrolledTo && host_->relay())
        host_->relay()->scrolled(*terminal_, *outcome.scrolledTo);
    host_->sliceEpilogue(*terminal_);
    if (!host_->isOffMain()) {
        if (!ownerLetGo(hold, 1))
            presentSlice(outcome);
        --feedDepth_;
        if (hold)
            releaseOnMain(std::move(hold));
        return;
    }
    // At most one presentation waits for the main thread: slices parsed before it runs join
    // it, so a flood of output costs the main thread one task per turn, not one per slice, and
    // a key's echo in another terminal waits behind no queue of them. The hold goes with it.
    bool post = false;
    {
        std::lock_guard guard(unpresentedLock_);
        post = !unpresented_;
        unpresented_ = outcome;
        if (hold)
            heldForPresentation_ = std::move(hold);
    }
    --feedDepth_;
    if (post)
        setup_.queue->post([weak = weak_from_this()] {
            auto self = weak.lock();
            if (!self)
                return;
            FeedSlice::Outcome latest;
            std::shared_ptr<ProcessBinding> held;
            {
                std::lock_guard guard(self->unpresentedLock_);
                latest = *std::exchange(self->unpresented_, std::nullopt);
                held = std::exchange(self->heldForPresentation_, nullptr);
            }
            if (!ownerLetGo(self, held ? 2 : 1))
                self->presentSlice(latest);
        });
}

bool ProcessBinding::ownerLetGo(const std::shared_ptr<ProcessBinding> &self, long ours) {
    // Kept alive only by this call's own references: the view and the callbacks the slice would
    // be presented to may be gone with the owner, so nothing is presented.
    return self && self.use_count() <= ours;
}

void ProcessBinding::releaseOnMain(std::shared_ptr<ProcessBinding> hold) {
    // Work of the host runs inside its own call chain (on the parser thread, or inline on the
    // main thread): the binding's end there would stop the host under that very work.
    setup_.queue->post([hold = std::move(hold)] {});
}

void ProcessBinding::presentSlice(const FeedSlice::Outcome &outcome) {
    if (onSliceEnded)
        onSliceEnded(outcome);
    display_->sliceParsed(outcome.synchronizedOutputActive);
}

void ProcessBinding::submitResize(const GridSizer::Submission &submission) {
    std::weak_ptr<ProcessBinding> weak = weak_from_this();
    host_->submitResize(uiSnapshot(), [weak, submission] {
        auto self = weak.lock();
        if (!self)
            return;
        Terminal &terminal = *self->terminal_;
        if (submission.scrollback) {
            terminal.normalBuffer().changeHistorySize(*submission.scrollback);
            terminal.options().scrollback = *submission.scrollback;
        }
        terminal.resize(submission.cols, submission.rows, submission.armRepaintOverflow);
        self->host_->appliedResizeGeneration = submission.generation;
        if (self->host_->relay())
            self->host_->relay()->sizeChanged(terminal);
        self->releaseOnMain(std::move(self));
    });
}

void ProcessBinding::processTerminated(LocalProcess &, std::optional<std::int32_t> exitCode) {
    if (onTerminated)
        onTerminated(exitCode);
}

void ProcessBinding::dataReceived(std::span<const std::uint8_t> slice) {
    host_->submitBytes(std::vector<std::uint8_t>(slice.begin(), slice.end()));
}

void ProcessBinding::dataReceived(std::vector<std::uint8_t> chunk,
                                  std::function<void()> onConsumed) {
    host_->submitBytes(std::move(chunk), std::move(onConsumed));
}

void ProcessBinding::send(Terminal &, std::span<const std::uint8_t> data) {
    process_->send(data);
}

void ProcessBinding::sizeChanged(Terminal &) {
    if (!process_->running())
        return;
    const WindowSize size = getWindowSize();
    PseudoTerminalHelpers::setWinSize(process_->childfd(), size);
    if (onSizeChanged)
        onSizeChanged(size.cols, size.rows);
}

void ProcessBinding::clipboardCopy(Terminal &, const std::vector<std::uint8_t> &content) {
    if (content.size() > clipboardCopyByteLimit) {
        DebugLog::log("terminal: clipboard text over the limit ignored");
        return;
    }
    const auto *begin = reinterpret_cast<const char *>(content.data());
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(QByteArrayView(begin, qsizetype(content.size())));
    if (decoder.hasError())
        return;
    setup_.queue->post([text = std::move(text)] {
        if (auto *clipboard = QGuiApplication::clipboard())
            clipboard->setText(text, QClipboard::Clipboard);
    });
}

void ProcessBinding::requestFullRedraw() {
    host_->stateLock().withLock([&] { host_->renderMailbox()->fullInvalidate = true; });
    // GPU frames keep rows by their keys, which a new palette or selection leaves unchanged.
    host_->renderDamage().requestFull("requestFullRedraw");
    display_->queuePendingDisplay();
}

void ProcessBinding::setCellSize(QSizeF cell, double backingScale) {
    setup_.cellSize = cell;
    setup_.backingScale = backingScale;
    sizer_->setCellSize(cell);
    host_->submitResize(uiSnapshot(), [] {});
}

void ProcessBinding::scrolled(Terminal &, std::int64_t) {
    if (onScrolled)
        onScrolled();
}

void ProcessBinding::bell(Terminal &) {
    if (onBell)
        onBell();
}

void ProcessBinding::notify(Terminal &, const std::string &title, const std::string &body) {
    if (onNotify)
        onNotify(title, body);
}

void ProcessBinding::progressReport(Terminal &, const ProgressReport &report) {
    if (onProgress)
        onProgress(report);
}

void ProcessBinding::setTerminalTitle(Terminal &, const std::string &title) {
    if (onTitle)
        onTitle(title);
}

void ProcessBinding::cursorStyleChanged(Terminal &, CursorStyle style) {
    if (onCursorStyle)
        onCursorStyle(style);
}

void ProcessBinding::setCursorColor(Terminal &source, const std::optional<Color> &color) {
    // The terminal keeps the colour for its reports, as without a view.
    host_->stateLock().withLock([&] { TerminalDelegate::setCursorColor(source, color); });
    if (onCursorColor)
        onCursorColor(color ? std::optional(ViewColor::fromTerminal(*color)) : std::nullopt);
}

void ProcessBinding::hostCurrentDirectoryUpdated(Terminal &source) {
    const auto directory =
        host_->stateLock().withLock([&] { return source.reports().hostCurrentDirectory; });
    if (onDirectory)
        onDirectory(directory);
}

void ProcessBinding::synchronizedOutputChanged(Terminal &, bool active) {
    if (!active) {
        if (onScrolled)
            onScrolled();
        display_->queuePendingDisplay();
    }
    if (onSynchronizedOutputChanged)
        onSynchronizedOutputChanged(active);
}

void ProcessBinding::bufferActivated(Terminal &) {
    if (onBufferActivated)
        onBufferActivated();
}

bool ProcessBinding::isProcessTrusted(Terminal &) {
    return host_->uiCache().processTrusted;
}

std::optional<std::vector<std::uint8_t>>
ProcessBinding::windowCommand(Terminal &source, const WindowManipulationCommand &command) {
    const auto reply = WindowReports::answer(command, host_->uiCache(), source.cols(),
                                             source.rows(), source.csiIntroducer());
    if (!reply)
        return std::nullopt;
    return std::vector<std::uint8_t>(reply->begin(), reply->end());
}

std::optional<std::pair<std::int64_t, std::int64_t>> ProcessBinding::cellSizeInPixels(Terminal &) {
    return host_->uiCache().cellSizePx();
}

// A colour change restyles every row: the view's next repaint covers the whole screen.
void ProcessBinding::colorChanged(Terminal &source, std::optional<std::int64_t> index) {
    style_->colorChanged(index);
    source.updateFullScreen();
}

void ProcessBinding::setForegroundColor(Terminal &source, const Color &color) {
    style_->setForegroundColor(color);
    source.updateFullScreen();
}

void ProcessBinding::setBackgroundColor(Terminal &source, const Color &color) {
    style_->setBackgroundColor(color);
    source.updateFullScreen();
}

std::optional<std::int64_t> ProcessBinding::pictureWidthBound(Terminal &source) {
    return images_->widthBound(source.cols());
}

void ProcessBinding::createImageFromBitmap(Terminal &source, std::vector<std::uint8_t> &bytes,
                                           std::int64_t width, std::int64_t height) {
    images_->placeBitmap(source, bytes, width, height);
}

void ProcessBinding::createImage(Terminal &source, const std::vector<std::uint8_t> &data,
                                 const ImageSizeRequest &width, const ImageSizeRequest &height,
                                 bool preserveAspectRatio) {
    images_->placeEncoded(source, data, width, height, preserveAspectRatio);
}

std::optional<std::vector<std::uint8_t>> ProcessBinding::clipboardRead(Terminal &) {
    // Programs never read the user's clipboard.
    return std::nullopt;
}

} // namespace pictavo::term
