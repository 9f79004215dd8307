#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/parser/ParserHandler.h"

namespace pictavo::term {

enum class ParserState : std::uint8_t {
    ground = 0,
    escape = 1,
    escapeIntermediate = 2,
    csiEntry = 3,
    csiParam = 4,
    csiIntermediate = 5,
    csiIgnore = 6,
    sosPmApcString = 7,
    oscString = 8,
    apcString = 9,
    dcsEntry = 10,
    dcsParam = 11,
    dcsIgnore = 12,
    dcsIntermediate = 13,
    dcsPassthrough = 14
};

enum class ParserAction : std::uint8_t {
    ignore = 0,
    error = 1,
    print = 2,
    execute = 3,
    stringStart = 4,
    stringPut = 5,
    stringEnd = 6,
    csiDispatch = 7,
    param = 8,
    collect = 9,
    escDispatch = 10,
    clear = 11,
    dcsHook = 12,
    dcsPut = 13,
    dcsUnhook = 14
};

// The case name ("csiParam").
std::string_view toString(ParserState state);

// What the error handler is told about an undefined byte; setting `abort` stops the current
// parse call.
struct ParsingState {
    std::int64_t position = 0;
    std::uint8_t code = 0;
    ParserState currentState = ParserState::ground;
    std::int64_t print = -1;
    std::int64_t dcs = -1;
    std::vector<std::uint8_t> osc;
    std::vector<std::uint8_t> apc;
    std::vector<std::uint8_t> collect;
    std::vector<std::int64_t> parameters;
    bool abort = false;

    // "ParsingState(position: 3, code: 25, currentState: ground, print: 1, dcs: -1, osc: 0 bytes,
    // apc: 0 bytes, collect: [], abort: false)".
    std::string description() const;
};

// The VT500 transition table: entry (action << 4) | next state at state * 256 + min(byte, 0xA0).
class TransitionTable {
public:
    static constexpr std::size_t size = 4095;
    std::array<std::uint8_t, size> table{};

    void add(std::uint8_t code, ParserState state, ParserAction action, ParserState next);
    void addMany(std::uint8_t low, std::uint8_t highExclusive, ParserState state,
                 ParserAction action, ParserState next);
    std::uint8_t entry(ParserState state, std::uint8_t code) const {
        return table[std::size_t(state) * 256 + (code < 0xA0 ? code : 0xA0)];
    }
};

// Turns the program's byte stream into print runs and sequence dispatches. A table-driven VT500
// state machine with fast paths for printable runs and CSI digits; it keeps its state between
// calls, so a sequence may be split anywhere across `parse` calls. One thread at a time.
//
// Every buffer a program fills is bounded: at most `maxParameters` parameters (further ones are
// dropped), at most `maxIntermediates` intermediate bytes (a CSI or DCS with more is swallowed),
// and OSC and APC strings of at most `maxStringLength` bytes (a longer one is dropped whole at
// its end, with a diagnostic).
class EscapeSequenceParser {
public:
    static constexpr std::size_t maxParameters = 32;
    static constexpr std::size_t maxIntermediates = 4;
    // An 8 MiB clipboard through OSC 52 as base64, plus room for "52;" and the selection.
    static constexpr std::size_t maxStringLength = 4 * ((8u * 1024 * 1024 + 2) / 3) + 64;
    static constexpr std::int64_t maxParameterValue = 922337203685477570;

    explicit EscapeSequenceParser(ParserHandler *handler = nullptr);
    ~EscapeSequenceParser();
    EscapeSequenceParser(const EscapeSequenceParser &) = delete;
    EscapeSequenceParser &operator=(const EscapeSequenceParser &) = delete;

    void parse(ByteSpan data);
    void parse(std::string_view data) {
        parse(ByteSpan(reinterpret_cast<const std::uint8_t *>(data.data()), data.size()));
    }
    void reset();

    static TransitionTable buildVt500TransitionTable();
    // The leading decimal digits; 0 for none; a value beyond maxParameterValue becomes 0.
    static std::int64_t parseInt(ByteSpan data);

    std::unique_ptr<DcsHandler> activeDcsHandler;
    // Told about every undefined byte; may set `abort`.
    std::function<void(ParsingState &)> errorHandler;
    // Receives everything the parser recognises; non-owning (the terminal owns the parser).
    // Without one, the optional observers below see the stream.
    ParserHandler *handler = nullptr;
    ParserState initialState = ParserState::ground;
    ParserState currentState = ParserState::ground;

    std::vector<std::uint8_t> _osc;
    std::vector<std::uint8_t> _apc;
    std::vector<std::int64_t> _pars{0};
    // The separators (";" or ":") between parameters; visible to the SGR dispatch only.
    std::vector<std::uint8_t> _parsTxt;
    std::vector<std::uint8_t> _collect;

    // Used when the parser has no handler.
    std::function<void(ByteSpan)> printHandler;
    std::function<void()> printStateReset;
    // Parsers without a handler drop control characters and DCS strings; these two optional
    // observers let such a parser be driven on its own (tests, tools).
    std::function<void(std::uint8_t)> executeHandler;
    std::function<std::unique_ptr<DcsHandler>(ByteSpan collect, std::uint8_t final)>
        dcsHandlerFactory;

    // Told about sequences nobody handles: without a handler every one, with one whatever the
    // handler passes on.
    std::function<void(ByteSpan collect, std::uint8_t final)> escHandlerFallback;
    std::function<void(std::span<const std::int64_t> pars, ByteSpan collect, std::uint8_t final)>
        csiHandlerFallback;
    std::function<void(std::int64_t code, ByteSpan data)> oscHandlerFallback;
    std::function<void(std::uint8_t command, ByteSpan content)> apcHandlerFallback;

    // Optional diagnostics of OSC/APC handling; set before parsing starts.
    static std::function<void(std::string_view)> oscDebugLog;

private:
    void dispatchExecute(std::uint8_t code);
    void dispatchEsc(ByteSpan collect, std::uint8_t code);
    void dispatchCsi(std::uint8_t code, std::span<const std::int64_t> pars, ByteSpan collect);
    void dispatchOsc(std::int64_t code, ByteSpan data);
    void dispatchApc(std::uint8_t command, ByteSpan content);
    std::unique_ptr<DcsHandler> chooseDcsHandler(ByteSpan collect, std::uint8_t final);

    void handPrint(ByteSpan run);
    void resetPrintState();

    TransitionTable table_;
    bool stringOverflow_ = false;
    // More parameters arrived than are kept: digits of the dropped ones are ignored.
    bool parsOverflow_ = false;
};

} // namespace pictavo::term
