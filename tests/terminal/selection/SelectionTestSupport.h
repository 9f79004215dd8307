#pragma once

#include "terminal/core/Terminal.h"
#include "terminal/core/TerminalDelegate.h"

#include <memory>
#include <string_view>

namespace pictavo::term::test {

// Counts the selection notifications a terminal sends to its delegate.
struct SelectionCounter : TerminalDelegate {
    int changes = 0;
    void selectionChanged(Terminal &) override { ++changes; }
    void send(Terminal &, std::span<const std::uint8_t>) override {}
};

// A bare emulator with a counting delegate, fed text directly.
struct TerminalRig {
    std::shared_ptr<SelectionCounter> delegate = std::make_shared<SelectionCounter>();
    Terminal terminal;

    TerminalRig(std::int64_t cols, std::int64_t rows, std::int64_t scrollback = 1000)
        : terminal(delegate, options(cols, rows, scrollback)) {}

    void feed(std::string_view text) { terminal.feed(text); }
    Buffer &buffer() { return terminal.activeBuffer(); }

    static TerminalOptions options(std::int64_t cols, std::int64_t rows, std::int64_t scrollback) {
        TerminalOptions o;
        o.cols = cols;
        o.rows = rows;
        o.scrollback = scrollback;
        return o;
    }
};

} // namespace pictavo::term::test
