#pragma once

#include "terminal/buffer/Buffer.h"
#include "terminal/buffer/BufferLine.h"
#include "terminal/core/TerminalOptions.h"
#include "terminal/host/HeadlessTerminal.h"
#include "terminal/support/Diagnostics.h"

#include <string>
#include <string_view>
#include <vector>

namespace pictavo::term::test {

inline CharData cell(char32_t c, int width = 1, Attribute a = Attribute::plainDefault) {
    return CharData(a, static_cast<std::int32_t>(c), width);
}

// A line of one cell per character of `text` (ASCII), no fill cell beyond it.
inline std::shared_ptr<BufferLine> lineOf(std::string_view text) {
    auto line =
        std::make_shared<BufferLine>(static_cast<std::int64_t>(text.size()), cell(0), false);
    for (std::size_t i = 0; i < text.size(); ++i)
        line->setCell(static_cast<std::int64_t>(i), cell(static_cast<unsigned char>(text[i])));
    return line;
}

// The line as text: code 0 shows as '.', the wide character's second half as '_'.
inline std::string textOf(const BufferLine &line) {
    std::string out;
    for (std::int64_t i = 0; i < line.count(); ++i) {
        const CharData &c = line[i];
        if (c.code() == 0)
            out += c.width() == 0 ? '_' : '.';
        else if (c.code() < 0x80)
            out += static_cast<char>(c.code());
        else
            out += 'W';
    }
    return out;
}

// Captures the screen model's diagnostics while alive.
class DiagnosticCapture {
public:
    DiagnosticCapture() {
        previous_ = setDiagnosticSink([this](std::string_view m) { messages.emplace_back(m); });
    }
    ~DiagnosticCapture() { setDiagnosticSink(std::move(previous_)); }
    std::vector<std::string> messages;

private:
    DiagnosticSink previous_;
};

// A headless terminal of the given size; no scrollback size means the options' default.
inline std::shared_ptr<HeadlessTerminal> makeTerminal(std::int64_t cols, std::int64_t rows,
                                                      std::optional<std::int64_t> scrollback = {}) {
    TerminalOptions o;
    o.cols = cols;
    o.rows = rows;
    if (scrollback)
        o.scrollback = *scrollback;
    return HeadlessTerminal::create(o);
}

inline constexpr char32_t wide = 0x4E00;

// A buffer wired the way the emulator wires it: scrolling at the bottom pushes a new line (or
// recycles the oldest one when the ring is full) and marks it wrapped as asked.
struct ScreenFixture {
    ScreenFixture(std::int64_t cols, std::int64_t rows, std::optional<std::int64_t> scrollback)
        : buffer(cols, rows, 8, scrollback) {
        buffer.scroll = [this](bool wrapped) {
            ++scrolls;
            auto &lines = buffer.lines();
            if (lines.count() == lines.maxLength()) {
                lines.recycle(Attribute::plainDefault);
                buffer.linesTop += 1;
            } else {
                lines.push(buffer.getBlankLine(Attribute::plainDefault));
                buffer.setYBase(buffer.yBase() + 1);
                buffer.setYDisp(buffer.yBase());
            }
            lines[buffer.yBase() + buffer.y()].setWrapped(wrapped);
        };
        buffer.fillViewportRows();
    }

    BufferLine &row(std::int64_t y) { return buffer.lines()[buffer.yBase() + y]; }

    // Prints at the cursor as the emulator would: 'W' a wide character, '\n' a carriage return
    // and line feed, anything else itself.
    void write(std::string_view text) {
        for (char c : text) {
            if (c == '\n') {
                buffer.setX(0);
                if (buffer.y() < buffer.rows() - 1)
                    buffer.setY(buffer.y() + 1);
                else
                    buffer.scroll(false);
            } else if (c == 'W') {
                buffer.insertCharacter(cell(wide, 2));
            } else {
                buffer.insertCharacter(cell(static_cast<unsigned char>(c)));
            }
        }
    }

    // The rows of the whole ring as text (see textOf), scrollback first.
    std::vector<std::string> ringText() {
        std::vector<std::string> out;
        for (std::int64_t i = 0; i < buffer.lines().count(); ++i)
            out.push_back(textOf(buffer.lines()[i]));
        return out;
    }

    // '.' code 0, 'W' a wide character (its second half '_'), anything else itself.
    void setRow(std::int64_t y, std::string_view text) {
        BufferLine &line = row(y);
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            const auto col = static_cast<std::int64_t>(i);
            if (c == '.')
                line.setCell(col, cell(0));
            else if (c == 'W')
                line.setCell(col, cell(wide, 2));
            else if (c == '_')
                line.setCell(col, cell(0, 0));
            else
                line.setCell(col, cell(static_cast<unsigned char>(c)));
        }
    }

    Buffer buffer;
    int scrolls = 0;
};

} // namespace pictavo::term::test
