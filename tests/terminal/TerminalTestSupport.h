#pragma once

#include "terminal/BufferLine.h"
#include "terminal/Diagnostics.h"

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

} // namespace pictavo::term::test
