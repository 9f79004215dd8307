/*
 * Reads the hyperlink payload of one cell: `at` takes the host lock around `atLocked`, which
 * checks the row, clamps the column and asks the terminal.
 */
#include "terminal/view/LinkPayload.h"

#include "terminal/buffer/Buffer.h"
#include "terminal/core/Terminal.h"
#include "terminal/host/HostLock.h"

#include <algorithm>

namespace pictavo::term {

std::optional<std::string> LinkPayload::at(Terminal &terminal, HostLock &lock, Position position) {
    return lock.withLock([&] { return atLocked(terminal, position); });
}

std::optional<std::string> LinkPayload::atLocked(Terminal &terminal, Position position) {
    Buffer &buffer = terminal.activeBuffer();
    if (position.row < 0 || position.row >= buffer.lines().count())
        return std::nullopt;
    const BufferLine &line = buffer.lines()[position.row];
    // A line can hold fewer cells than the terminal has columns: with 60 cells and 80 columns
    // `last` is 59, so column 75 reads cell 59.
    const std::int64_t last = std::min(line.count(), terminal.cols()) - 1;
    if (last < 0)
        return std::nullopt;
    const std::int64_t col = std::clamp<std::int64_t>(position.col, 0, last);
    if (auto payload = terminal.getPayload(line[col]))
        return payload;
    if (line[col].code() == 0 && col > 0 && line[col - 1].width() == 2)
        return terminal.getPayload(line[col - 1]);
    return std::nullopt;
}

} // namespace pictavo::term
