/*
 * Reads what a view shows as plain text, under the host's state lock for the whole loop, so that
 * all rows come from one state of the terminal.
 */
#pragma once

#include "terminal/core/Terminal.h"
#include "terminal/host/HostLock.h"
#include "terminal/host/TerminalHost.h"
#include "terminal/view/ProcessBinding.h"
#include "terminal/view/widget/TerminalView.h"

#include <string>

namespace pictavo::term::test {

// The text of the rows `view` shows, one line per row.
inline std::string screenOf(TerminalView &view) {
    return view.binding().host().stateLock().withLock([&] {
        Terminal &t = view.terminal();
        std::string out;
        // Rows count from the top visible one, so a scrolled-back view yields its history.
        for (std::int64_t r = 0; r < t.rows(); ++r)
            out +=
                t.translateBufferLineToString(t.activeBuffer(), t.getTopVisibleRow() + r, 0, -1) +
                "\n";
        return out;
    });
}

} // namespace pictavo::term::test
