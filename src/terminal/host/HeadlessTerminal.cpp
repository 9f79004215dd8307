/*
 * Runs a Terminal without a view. Bytes come in through feed and feedSplit, or from a child
 * process through dataReceived, and each slice is parsed under lock_. What the terminal answers
 * arrives in send, which keeps it in replies_ and passes it on to the child if one was made. A
 * shared_ptr must own the object from the start, because the terminal and the process are both
 * handed pointers to it.
 */
#include "terminal/host/HeadlessTerminal.h"

#include "terminal/core/Terminal.h"

namespace pictavo::term {

std::shared_ptr<HeadlessTerminal> HeadlessTerminal::create(const TerminalOptions &options,
                                                           std::shared_ptr<SerialQueue> queue,
                                                           EndHandler onEnd) {
    std::shared_ptr<HeadlessTerminal> host(new HeadlessTerminal());
    host->onEnd_ = std::move(onEnd);
    host->terminal_ = std::make_unique<Terminal>(host, options);
    host->queue_ = std::move(queue);
    // The hooks live inside terminal_, which this host owns, so they capture a raw pointer: a
    // shared_ptr here would form a cycle that keeps the host alive for good.
    host->terminal_->hooks().readLockHook = [raw = host.get()](const std::function<void()> &body) {
        raw->lock_.withLock(body);
    };
    host->terminal_->hooks().unlockedWorkHook =
        [raw = host.get()](const std::function<void()> &body) { raw->lock_.withoutLock(body); };
    return host;
}

HeadlessTerminal::~HeadlessTerminal() = default;

LocalProcess &HeadlessTerminal::process() {
    std::lock_guard guard(processLock_);
    if (!process_)
        process_ = LocalProcess::create(weak_from_this(), queue_);
    return *process_;
}

std::shared_ptr<LocalProcess> HeadlessTerminal::madeProcess() {
    std::lock_guard guard(processLock_);
    // The copy keeps the process alive for the caller's write, which happens after processLock_ is
    // released.
    return process_;
}

void HeadlessTerminal::sendToProcess(std::span<const std::uint8_t> data) {
    if (auto p = madeProcess())
        p->send(data);
}

void HeadlessTerminal::sendToProcess(std::string_view text) {
    if (auto p = madeProcess())
        p->send(text);
}

void HeadlessTerminal::feed(std::string_view bytes, std::size_t sliceSize) {
    // A step of zero would never advance the loop.
    if (sliceSize == 0)
        sliceSize = defaultSliceSize;
    for (std::size_t at = 0; at < bytes.size(); at += sliceSize) {
        // substr shortens the last slice: 40000 bytes at the default size go in as 16384, 16384
        // and 7232.
        const std::string_view slice = bytes.substr(at, sliceSize);
        lock_.withLock([&] { terminal_->feed(slice); });
    }
}

void HeadlessTerminal::feedSplit(std::string_view bytes, const std::vector<std::size_t> &cuts) {
    std::size_t from = 0;
    for (std::size_t cut : cuts) {
        // A cut that goes backwards or past the end is skipped: abcdef with cuts 2, 9, 1, 4 is fed
        // as ab, cd and ef.
        if (cut < from || cut > bytes.size())
            continue;
        lock_.withLock([&] { terminal_->feed(bytes.substr(from, cut - from)); });
        from = cut;
    }
    lock_.withLock([&] { terminal_->feed(bytes.substr(from)); });
}

std::string HeadlessTerminal::screenText() {
    return lock_.withLock([&] {
        Terminal &t = *terminal_;
        std::string out;
        const std::int64_t top = t.getTopVisibleRow();
        for (std::int64_t r = 0; r < t.rows(); ++r) {
            std::string row = t.translateBufferLineToString(t.activeBuffer(), top + r, 0, -1);
            while (!row.empty() && row.back() == ' ')
                row.pop_back();
            out += row;
            out += '\n';
        }
        return out;
    });
}

void HeadlessTerminal::send(Terminal &, std::span<const std::uint8_t> data) {
    replies_.append(reinterpret_cast<const char *>(data.data()), data.size());
    sendToProcess(data);
}

void HeadlessTerminal::processTerminated(LocalProcess &, std::optional<std::int32_t> exitCode) {
    if (onEnd_)
        onEnd_(exitCode);
}

void HeadlessTerminal::dataReceived(std::span<const std::uint8_t> slice) {
    lock_.withLock([&] { terminal_->parse(slice); });
    // Called once withLock has returned, so the hook does not hold up other threads unless the
    // caller already owned the lock.
    if (terminal_->hooks().feedDidFinish)
        terminal_->hooks().feedDidFinish();
}

WindowSize HeadlessTerminal::getWindowSize() {
    return lock_.withLock([&] {
        // startProcess asks for this before it forks, so the child's terminal opens with the
        // grid's size.
        return WindowSize{std::uint16_t(terminal_->rows()), std::uint16_t(terminal_->cols()), 16,
                          16};
    });
}

void HeadlessTerminal::mouseModeChanged(Terminal &) {
    ++mouseModeChanges_;
}

void HeadlessTerminal::hostCurrentDirectoryUpdated(Terminal &source) {
    dir_ = source.reports().hostCurrentDirectory;
}

void HeadlessTerminal::createImageFromBitmap(Terminal &, std::vector<std::uint8_t> &, std::int64_t,
                                             std::int64_t) {}

} // namespace pictavo::term
