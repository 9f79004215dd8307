#pragma once

#include "terminal/parser/ParserHandler.h"

#include <functional>
#include <map>

namespace pictavo::term {

class Terminal;

// The terminal's side of the parser joint: what each control character and sequence does to
// the terminal. Sequences it does not know go on to the parser's fallbacks.
class SequenceDispatch final : public ParserHandler {
public:
    explicit SequenceDispatch(Terminal &terminal) : t(terminal) {}

    void print(ByteSpan run) override;
    void resetPrintState() override;
    void execute(std::uint8_t code) override;
    void escDispatch(ByteSpan collect, std::uint8_t final) override;
    void csiDispatch(std::uint8_t final, std::span<const std::int64_t> pars,
                     ByteSpan collect) override;
    void oscDispatch(std::int64_t code, ByteSpan data) override;
    void apcDispatch(std::uint8_t command, ByteSpan content) override;
    std::unique_ptr<DcsHandler> dcsHook(ByteSpan collect, std::uint8_t final) override;

    // OSC handlers registered by the host override the built-in numbers.
    std::map<std::int64_t, std::function<void(ByteSpan)>> oscHandlers;

private:
    Terminal &t;
};

} // namespace pictavo::term
