/*
 * Turns a terminal byte stream into print runs and sequence dispatches by walking a state table
 * built once per parser. Each byte that no fast path takes is looked up by state and value; the
 * packed entry names an action and the next state, and the action either gathers bytes into the
 * pending buffers or hands them on through a dispatch helper. Those helpers call the handler when
 * there is one and the matching optional callback otherwise. State, parameters, intermediates and
 * string buffers outlive a call, so a sequence may continue in the next one, while print runs and
 * DCS body chunks are views into the caller's data and go out before the call returns. A new
 * sequence starts by clearing what the last one gathered.
 */
#include "terminal/parser/EscapeSequenceParser.h"

#include "terminal/support/Diagnostics.h"

#include <cstdio>

namespace pictavo::term {

// Shared by all parsers in the process. Callers test it before building a message, so an unset log
// costs no string work.
std::function<void(std::string_view)> EscapeSequenceParser::oscDebugLog;

namespace {

using S = ParserState;
using A = ParserAction;

constexpr std::uint8_t BEL = 0x07, CAN = 0x18, SUB = 0x1A, ESC = 0x1B;

std::string hex(unsigned v) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", v);
    return text;
}

} // namespace

std::string_view toString(ParserState state) {
    // Indexed by the numeric value of ParserState, so the order must follow the enum. A value past
    // the end gives "unknown".
    static constexpr std::string_view names[] = {
        "ground",          "escape",    "escapeIntermediate", "csiEntry",        "csiParam",
        "csiIntermediate", "csiIgnore", "sosPmApcString",     "oscString",       "apcString",
        "dcsEntry",        "dcsParam",  "dcsIgnore",          "dcsIntermediate", "dcsPassthrough"};
    const auto i = std::size_t(state);
    return i < std::size(names) ? names[i] : std::string_view("unknown");
}

// Gives the OSC and APC buffers by size only, as either may hold over 11 million bytes.
std::string ParsingState::description() const {
    return "ParsingState(position: " + std::to_string(position) +
           ", code: " + std::to_string(code) +
           ", currentState: " + std::string(toString(currentState)) +
           ", print: " + std::to_string(print) + ", dcs: " + std::to_string(dcs) +
           ", osc: " + std::to_string(osc.size()) + " bytes, apc: " + std::to_string(apc.size()) +
           " bytes, collect: " + byteListText(collect) + ", abort: " + (abort ? "true" : "false") +
           ")";
}

// Packs the action into the high four bits and the next state into the low four, so neither may
// exceed 15: param (8) with csiParam (4) is stored as 0x84. A later call for the same state and
// code replaces the earlier entry.
void TransitionTable::add(std::uint8_t code, ParserState state, ParserAction action,
                          ParserState next) {
    table[std::size_t(state) * 256 + code] =
        std::uint8_t((std::uint8_t(action) << 4) | std::uint8_t(next));
}

// The upper bound is left out: 0x30 to 0x3A covers exactly the digits '0' to '9'.
void TransitionTable::addMany(std::uint8_t low, std::uint8_t highExclusive, ParserState state,
                              ParserAction action, ParserState next) {
    for (unsigned c = low; c < highExclusive; ++c)
        add(std::uint8_t(c), state, action, next);
}

// Builds the table in layers, each overwriting the one before: error everywhere, then the common
// rows, then the rows of single states. Moving a specific row above a general one would silently
// lose it.
TransitionTable EscapeSequenceParser::buildVt500TransitionTable() {
    TransitionTable t;
    // Every byte the rows below give no other meaning is an error that returns to ground.
    for (unsigned s = 0; s <= unsigned(S::dcsPassthrough); ++s)
        t.addMany(0, 0xA1, S(s), A::error, S::ground);

    // Rows common to every state but the OSC and APC strings.
    for (unsigned si = 0; si <= unsigned(S::dcsPassthrough); ++si) {
        // The two string states are left out because bytes from 0x80 up are text there, such as
        // parts of UTF-8 characters; the common rows would end the string on them.
        const S s = S(si);
        if (s == S::oscString || s == S::apcString)
            continue;
        t.add(0x19, s, A::error, S::ground);
        t.add(0x1A, s, A::execute, S::ground);
        // An ESC in the middle of a sequence abandons it and starts a new one with empty buffers.
        // dcsPassthrough replaces this row further down, since its handler has to be closed first.
        t.add(0x1B, s, A::clear, S::escape);
        // These 8-bit controls act only inside an unfinished sequence. In ground, parse takes
        // every byte from 0x20 up as printable, so 0x9B there is text and opens no CSI.
        t.addMany(0x80, 0x90, s, A::execute, S::ground);
        t.add(0x90, s, A::clear, S::dcsEntry);
        t.addMany(0x91, 0x98, s, A::execute, S::ground);
        t.add(0x98, s, A::ignore, S::sosPmApcString);
        t.addMany(0x99, 0x9B, s, A::execute, S::ground);
        t.add(0x9B, s, A::clear, S::csiEntry);
        t.add(0x9C, s, A::ignore, S::ground);
        t.add(0x9D, s, A::stringStart, S::oscString);
        t.add(0x9E, s, A::ignore, S::sosPmApcString);
        t.add(0x9F, s, A::stringStart, S::apcString);
        // Column 0xA0 stands for every byte from 0xA0 to 0xFF, because entry() folds them
        // together. The error action in parse then decides by state whether such a byte is really
        // an error.
        t.add(0xA0, s, A::error, S::ground);
    }
    // Covers 0x00 to 0x18 and 0x1C to 0x1F. The gap is deliberate in effect: 0x19, 0x1A and 0x1B
    // keep the common rows set above.
    auto c0 = [&](S s, A a, S next) {
        t.addMany(0x00, 0x19, s, a, next);
        t.addMany(0x1C, 0x20, s, a, next);
    };

    c0(S::ground, A::execute, S::ground);
    t.addMany(0x20, 0x7F, S::ground, A::print, S::ground);
    t.add(0x7F, S::ground, A::error, S::ground);

    c0(S::escape, A::execute, S::escape);
    // ESC ( B runs through here: '(' is collected, then 'B' is dispatched as the final byte with
    // "(" as its intermediates.
    t.addMany(0x20, 0x30, S::escape, A::collect, S::escapeIntermediate);
    t.addMany(0x30, 0x50, S::escape, A::escDispatch, S::ground);
    // The final-byte ranges skip 'P', 'X', '[', ']', '^' and '_', which open longer sequences and
    // get their own rows below.
    t.addMany(0x51, 0x58, S::escape, A::escDispatch, S::ground);
    t.add(0x59, S::escape, A::escDispatch, S::ground);
    t.add(0x5A, S::escape, A::escDispatch, S::ground);
    t.add(0x5C, S::escape, A::escDispatch, S::ground);
    t.addMany(0x60, 0x7F, S::escape, A::escDispatch, S::ground);
    t.add('P', S::escape, A::clear, S::dcsEntry);
    t.add('X', S::escape, A::ignore, S::sosPmApcString);
    t.add('^', S::escape, A::ignore, S::sosPmApcString);
    t.add('[', S::escape, A::clear, S::csiEntry);
    t.add(']', S::escape, A::stringStart, S::oscString);
    t.add('_', S::escape, A::stringStart, S::apcString);
    t.add(0x7F, S::escape, A::ignore, S::escape);

    c0(S::escapeIntermediate, A::execute, S::escapeIntermediate);
    t.addMany(0x20, 0x30, S::escapeIntermediate, A::collect, S::escapeIntermediate);
    t.addMany(0x30, 0x7F, S::escapeIntermediate, A::escDispatch, S::ground);
    t.add(0x7F, S::escapeIntermediate, A::ignore, S::escapeIntermediate);

    // Control characters inside a CSI are executed at once and the sequence goes on: ESC [ 1 LF 2
    // m executes the line feed, then dispatches 'm' with parameter 12.
    c0(S::csiEntry, A::execute, S::csiEntry);
    t.addMany(0x20, 0x30, S::csiEntry, A::collect, S::csiIntermediate);
    t.addMany(0x30, 0x3A, S::csiEntry, A::param, S::csiParam);
    t.add(0x3B, S::csiEntry, A::param, S::csiParam);
    t.add(0x3A, S::csiEntry, A::error, S::ground);
    // The markers '<' to '?' are accepted only as the first byte and are kept with the
    // intermediates. ESC [ ? 2 5 h dispatches 'h' with collect "?" and parameters {25}.
    t.addMany(0x3C, 0x40, S::csiEntry, A::collect, S::csiParam);
    t.addMany(0x40, 0x7F, S::csiEntry, A::csiDispatch, S::ground);
    t.add(0x7F, S::csiEntry, A::ignore, S::csiEntry);

    c0(S::csiParam, A::execute, S::csiParam);
    t.addMany(0x20, 0x30, S::csiParam, A::collect, S::csiIntermediate);
    t.addMany(0x30, 0x3C, S::csiParam, A::param, S::csiParam);
    // A marker after the parameters have begun spoils the sequence: in ESC [ 1 ? h the 'h' only
    // leads back to ground and nothing is dispatched.
    t.addMany(0x3C, 0x40, S::csiParam, A::ignore, S::csiIgnore);
    t.addMany(0x40, 0x7F, S::csiParam, A::csiDispatch, S::ground);
    t.add(0x7F, S::csiParam, A::ignore, S::csiParam);

    c0(S::csiIntermediate, A::execute, S::csiIntermediate);
    t.addMany(0x20, 0x30, S::csiIntermediate, A::collect, S::csiIntermediate);
    t.addMany(0x30, 0x40, S::csiIntermediate, A::ignore, S::csiIgnore);
    t.addMany(0x40, 0x7F, S::csiIntermediate, A::csiDispatch, S::ground);
    t.add(0x7F, S::csiIntermediate, A::ignore, S::csiIntermediate);

    c0(S::csiIgnore, A::execute, S::csiIgnore);
    t.addMany(0x20, 0x40, S::csiIgnore, A::ignore, S::csiIgnore);
    t.add(0x7F, S::csiIgnore, A::ignore, S::csiIgnore);
    // The final byte closes the ignored sequence without a dispatch. Without this row the text
    // after it would be swallowed too.
    t.addMany(0x40, 0x7F, S::csiIgnore, A::ignore, S::ground);

    c0(S::sosPmApcString, A::ignore, S::sosPmApcString);
    t.addMany(0x20, 0x80, S::sosPmApcString, A::ignore, S::sosPmApcString);

    // Unlike in a CSI, control characters in the header of a DCS are dropped, not executed.
    c0(S::dcsEntry, A::ignore, S::dcsEntry);
    t.add(0x7F, S::dcsEntry, A::ignore, S::dcsEntry);
    t.addMany(0x20, 0x30, S::dcsEntry, A::collect, S::dcsIntermediate);
    t.addMany(0x30, 0x3A, S::dcsEntry, A::param, S::dcsParam);
    t.add(0x3B, S::dcsEntry, A::param, S::dcsParam);
    // DCS parameters are separated by ';' only; a ':' makes the whole string ignored, whereas
    // csiParam accepts it as a separator.
    t.add(0x3A, S::dcsEntry, A::ignore, S::dcsIgnore);
    t.addMany(0x3C, 0x40, S::dcsEntry, A::collect, S::dcsParam);
    // The final byte selects and hooks the handler; the body starts with the byte after it.
    t.addMany(0x40, 0x7F, S::dcsEntry, A::dcsHook, S::dcsPassthrough);

    c0(S::dcsParam, A::ignore, S::dcsParam);
    t.add(0x7F, S::dcsParam, A::ignore, S::dcsParam);
    t.addMany(0x20, 0x30, S::dcsParam, A::collect, S::dcsIntermediate);
    t.addMany(0x30, 0x3A, S::dcsParam, A::param, S::dcsParam);
    t.add(0x3B, S::dcsParam, A::param, S::dcsParam);
    t.add(0x3A, S::dcsParam, A::ignore, S::dcsIgnore);
    t.addMany(0x3C, 0x40, S::dcsParam, A::ignore, S::dcsIgnore);
    t.addMany(0x40, 0x7F, S::dcsParam, A::dcsHook, S::dcsPassthrough);

    c0(S::dcsIgnore, A::ignore, S::dcsIgnore);
    t.addMany(0x20, 0x80, S::dcsIgnore, A::ignore, S::dcsIgnore);

    c0(S::dcsIntermediate, A::ignore, S::dcsIntermediate);
    t.add(0x7F, S::dcsIntermediate, A::ignore, S::dcsIntermediate);
    t.addMany(0x20, 0x30, S::dcsIntermediate, A::collect, S::dcsIntermediate);
    t.addMany(0x30, 0x40, S::dcsIntermediate, A::ignore, S::dcsIgnore);
    t.addMany(0x40, 0x7F, S::dcsIntermediate, A::dcsHook, S::dcsPassthrough);

    // Control characters such as line feeds are part of the body here and reach the handler
    // unchanged.
    c0(S::dcsPassthrough, A::dcsPut, S::dcsPassthrough);
    t.addMany(0x20, 0x7F, S::dcsPassthrough, A::dcsPut, S::dcsPassthrough);
    t.add(0x7F, S::dcsPassthrough, A::ignore, S::dcsPassthrough);
    // These two replace the common rows for ESC and 0x9C, so the handler gets its last bytes and
    // its unhook. The ground given for ESC is overridden in parse, which goes on to escape.
    t.add(0x1B, S::dcsPassthrough, A::dcsUnhook, S::ground);
    t.add(0x9C, S::dcsPassthrough, A::dcsUnhook, S::ground);

    // OSC and APC strings: every byte has a row of its own.
    for (S s : {S::oscString, S::apcString}) {
        t.addMany(0x00, 0x07, s, A::ignore, s);
        t.addMany(0x08, 0x18, s, A::ignore, s);
        t.addMany(0x1C, 0x20, s, A::ignore, s);
        t.add(BEL, s, A::stringEnd, S::ground);
        t.add(CAN, s, A::stringEnd, S::ground);
        t.add(SUB, s, A::stringEnd, S::ground);
        t.add(ESC, s, A::stringEnd, S::ground);
        t.add(0x19, s, A::error, S::ground);
        // 0x9C is string content here, not a terminator, since it also occurs inside UTF-8
        // characters. Column 0xA0 is included, so all higher bytes are kept as well.
        t.addMany(0x20, 0xA1, s, A::stringPut, s);
    }
    return t;
}

// Stops at the first byte that is not a digit. The limit is checked after each digit, which keeps
// the next step within 64 bits: 922337203685477570 * 10 + 9 is still below the largest int64.
std::int64_t EscapeSequenceParser::parseInt(ByteSpan data) {
    std::int64_t v = 0;
    for (std::uint8_t c : data) {
        if (c < '0' || c > '9')
            break;
        v = v * 10 + (c - '0');
        if (v > maxParameterValue)
            v = 0;
    }
    return v;
}

EscapeSequenceParser::EscapeSequenceParser(ParserHandler *h)
    : handler(h), table_(buildVt500TransitionTable()) {
    // A default for parsers without a handler; dispatchCsi does not reach it when one is set. The
    // final byte is printed as a number, so 'h' shows as ESC-104.
    csiHandlerFallback = [](std::span<const std::int64_t>, ByteSpan, std::uint8_t final) {
        std::printf("Cannot handle ESC-%u\n", unsigned(final));
    };
}

EscapeSequenceParser::~EscapeSequenceParser() = default;

// Drops a half-received sequence without dispatching it. The handler and the callbacks stay
// installed.
void EscapeSequenceParser::reset() {
    currentState = initialState;
    _osc.clear();
    _apc.clear();
    _collect.clear();
    // A single zero is the empty state of _pars: parameter digits are added to back(), which needs
    // an element, and ESC [ m is dispatched with {0}.
    _pars.assign(1, 0);
    activeDcsHandler.reset();
    stringOverflow_ = false;
    resetPrintState();
}

// The handler takes precedence over the callback, and with neither set the event is dropped. The
// dispatch helpers below choose in the same way.
void EscapeSequenceParser::resetPrintState() {
    if (handler)
        handler->resetPrintState();
    else if (printStateReset)
        printStateReset();
}

void EscapeSequenceParser::handPrint(ByteSpan run) {
    if (handler)
        handler->print(run);
    else if (printHandler)
        printHandler(run);
}

void EscapeSequenceParser::dispatchExecute(std::uint8_t code) {
    if (handler)
        handler->execute(code);
    else if (executeHandler)
        executeHandler(code);
}

void EscapeSequenceParser::dispatchEsc(ByteSpan collect, std::uint8_t code) {
    if (handler)
        handler->escDispatch(collect, code);
    else if (escHandlerFallback)
        escHandlerFallback(collect, code);
}

// The argument order differs between the two receivers: the handler takes the final byte first,
// the fallback takes it last.
void EscapeSequenceParser::dispatchCsi(std::uint8_t code, std::span<const std::int64_t> pars,
                                       ByteSpan collect) {
    if (handler)
        handler->csiDispatch(code, pars, collect);
    else if (csiHandlerFallback)
        csiHandlerFallback(pars, collect, code);
}

void EscapeSequenceParser::dispatchOsc(std::int64_t code, ByteSpan data) {
    if (handler)
        handler->oscDispatch(code, data);
    else if (oscHandlerFallback)
        oscHandlerFallback(code, data);
}

void EscapeSequenceParser::dispatchApc(std::uint8_t command, ByteSpan content) {
    if (handler)
        handler->apcDispatch(command, content);
    else if (apcHandlerFallback)
        apcHandlerFallback(command, content);
}

std::unique_ptr<DcsHandler> EscapeSequenceParser::chooseDcsHandler(ByteSpan collect,
                                                                   std::uint8_t final) {
    // A null answer from the handler is final; the factory is not asked as well, and the body is
    // dropped.
    if (handler)
        return handler->dcsHook(collect, final);
    return dcsHandlerFactory ? dcsHandlerFactory(collect, final) : nullptr;
}

void EscapeSequenceParser::parse(ByteSpan data) {
    if (data.empty())
        return;
    const ParserState startState = currentState;
    // The loop works on this local copy and stores it at the end, so callbacks that read
    // currentState during the call see the state it had on entry.
    ParserState state = currentState;
    // An aborted call leaves _pars empty, and the digit code below needs a last element.
    if (_pars.empty())
        _pars.push_back(0);
    if (oscDebugLog && (state == S::oscString || state == S::apcString))
        oscDebugLog("osc resume: state=" + std::string(toString(state)) + " pending=" +
                    std::to_string(state == S::oscString ? _osc.size() : _apc.size()) +
                    "B first=0x" + hex(data[0]));

    const std::size_t n = data.size();
    // Both are indexes into this call's data, with -1 meaning that no run is open. They cannot
    // outlive the call, which is why the end of parse hands over what is left.
    std::int64_t printStart = -1;
    std::int64_t dcsStart = -1;
    bool &parsOverflow = parsOverflow_;

    // Sends the run up to but not including index i. Calling it before another event keeps the
    // stream in order: "ab", LF, "cd" gives print, execute, print.
    auto flushPrint = [&](std::size_t i) {
        if (printStart >= 0) {
            handPrint(data.subspan(std::size_t(printStart), i - std::size_t(printStart)));
            printStart = -1;
        }
    };
    // Readies the buffers for a new sequence. Anything that views them must be dispatched before
    // this, and an open print run must be flushed before it, or the run would be printed after the
    // print state was reset.
    auto clearAll = [&]() {
        _osc.clear();
        _apc.clear();
        // clear() keeps the allocation, so a buffer that grew past 64 KiB is swapped for an empty
        // one to give the memory back.
        if (_osc.capacity() > 65536)
            std::vector<std::uint8_t>().swap(_osc);
        if (_apc.capacity() > 65536)
            std::vector<std::uint8_t>().swap(_apc);
        _collect.clear();
        _parsTxt.clear();
        _pars.assign(1, 0);
        parsOverflow = false;
        stringOverflow_ = false;
        resetPrintState();
        dcsStart = -1;
    };

    for (std::size_t i = 0; i < n; ++i) {
        std::uint8_t code = data[i];

        // Printable runs never touch the table.
        if (state == S::ground && code >= 0x20) {
            if (printStart < 0)
                printStart = std::int64_t(i);
            ++i;
            while (i < n && data[i] >= 0x20)
                ++i;
            if (i >= n)
                break;
            // The control byte that ended the run goes to the table in this same iteration. As i
            // already points at it, flushPrint(i) ends the run just before it.
            code = data[i];
        }
        // CSI digits never touch the table either.
        if (state == S::csiParam && code >= '0' && code <= '9') {
            // Once the parameter list is full, digits are skipped; otherwise those of the 33rd
            // parameter would be appended to the 32nd.
            if (!parsOverflow) {
                std::int64_t &p = _pars.back();
                p = p * 10 + (code - '0');
                if (p > maxParameterValue)
                    p = 0;
            }
            continue;
        }

        const std::uint8_t entry = table_.entry(state, code);
        const auto action = ParserAction(entry >> 4);
        ParserState next = ParserState(entry & 0x0F);

        switch (action) {
        case A::ignore:
            if (printStart >= 0) {
                flushPrint(i);
            } else if (dcsStart >= 0) {
                // A DEL inside a DCS body comes here: the bytes before it are delivered and the
                // DEL is left out, so a body may arrive in several put calls.
                if (activeDcsHandler)
                    activeDcsHandler->put(
                        data.subspan(std::size_t(dcsStart), i - std::size_t(dcsStart)));
                dcsStart = -1;
            }
            break;
        case A::error:
            // Bytes from 0xA0 up do not end an ignored sequence, and in a DCS body they count as
            // data. Neither case is reported.
            if (code >= 0xA0 && (state == S::csiIgnore || state == S::dcsIgnore)) {
                next = state;
            } else if (code >= 0xA0 && state == S::dcsPassthrough) {
                if (dcsStart < 0)
                    dcsStart = std::int64_t(i);
                next = state;
            } else if (code >= 0xA0 && state == S::ground) {
                if (printStart < 0)
                    printStart = std::int64_t(i);
            } else {
                if (oscDebugLog && (state == S::oscString || state == S::apcString))
                    oscDebugLog("parser error: state=" + std::string(toString(state)) + " code=0x" +
                                hex(code) + " oscLen=" + std::to_string(_osc.size()));
                // The error handler gets copies; of its changes only abort is read back.
                ParsingState ps;
                ps.position = std::int64_t(i);
                ps.code = code;
                ps.currentState = state;
                ps.print = printStart;
                ps.dcs = dcsStart;
                ps.osc = _osc;
                ps.apc = _apc;
                ps.collect = _collect;
                if (errorHandler)
                    errorHandler(ps);
                if (ps.abort) {
                    // The bytes before the error have had their effect; everything pending goes.
                    _osc.clear();
                    _apc.clear();
                    _collect.clear();
                    _parsTxt.clear();
                    _pars.clear();
                    stringOverflow_ = false;
                    // The rest of the data is not looked at, and the next call starts from the
                    // state this one had on entry.
                    currentState = startState;
                    return;
                }
                // An open print run stays open: the byte becomes part of it (the printer drops it).
            }
            break;
        case A::print:
            if (printStart < 0)
                printStart = std::int64_t(i);
            break;
        case A::execute:
            flushPrint(i);
            dispatchExecute(code);
            break;
        case A::stringStart:
            flushPrint(i);
            // The current state is still the one before the string, so the next state tells which
            // buffer to empty.
            if (next == S::apcString)
                _apc.clear();
            else
                _osc.clear();
            stringOverflow_ = false;
            break;
        case A::stringPut: {
            std::vector<std::uint8_t> &buf = state == S::oscString ? _osc : _apc;
            // Consumes as much of the string as this call holds without going back to the table.
            // Other control characters are skipped. The first byte is at least 0x20, so j moves at
            // least one step and j - 1 cannot fall before i.
            std::size_t j = i;
            for (; j < n; ++j) {
                const std::uint8_t c = data[j];
                if (c == BEL || c == CAN || c == SUB || c == ESC)
                    break;
                if (c < 0x20)
                    continue;
                // A string of exactly maxStringLength bytes is still accepted. The first byte
                // beyond that sets the flag, and the rest is scanned without being stored, so
                // memory stays bounded while the terminator is still found.
                if (buf.size() < maxStringLength)
                    buf.push_back(c);
                else
                    stringOverflow_ = true;
            }
            i = j - 1; // the loop's increment lands on the terminator (or the end)
            break;
        }
        case A::stringEnd: {
            // CAN and SUB discard the string; BEL and ESC deliver it. With ESC that happens at
            // once, before the backslash has been seen.
            const bool cancelled = code == CAN || code == SUB;
            if (state == S::apcString) {
                if (stringOverflow_)
                    diagnostic("APC string longer than " + std::to_string(maxStringLength) +
                               " bytes dropped");
                else if (!_apc.empty() && !cancelled)
                    dispatchApc(_apc[0], ByteSpan(_apc).subspan(1));
            } else {
                if (oscDebugLog && cancelled) {
                    std::string preview(_osc.begin(),
                                        _osc.begin() + std::min<std::size_t>(_osc.size(), 48));
                    oscDebugLog("osc abort: code=0x" + hex(code) + " dropped=" +
                                std::to_string(_osc.size()) + "B \"" + preview + "\"");
                }
                if (stringOverflow_) {
                    diagnostic("OSC string longer than " + std::to_string(maxStringLength) +
                               " bytes dropped");
                } else if (!_osc.empty() && !cancelled) {
                    // Only the first ';' splits: "52;c;QQ==" gives number 52 and payload "c;QQ==".
                    // Without a ';' the payload is empty, and without leading digits the number is
                    // 0.
                    const ByteSpan all(_osc);
                    std::size_t semi = 0;
                    while (semi < all.size() && all[semi] != ';')
                        ++semi;
                    const std::int64_t number = parseInt(all.first(semi));
                    const ByteSpan payload = semi < all.size() ? all.subspan(semi + 1) : ByteSpan();
                    dispatchOsc(number, payload);
                }
            }
            next = code == ESC ? S::escape : S::ground;
            clearAll();
            break;
        }
        case A::csiDispatch: {
            // Passed as a copy on the stack, so the intermediates stay intact even if the receiver
            // resets the parser during the call.
            std::uint8_t collect[maxIntermediates];
            const std::size_t nc = std::min(_collect.size(), maxIntermediates);
            std::copy_n(_collect.begin(), nc, collect);
            // Only 'm' sees the separators. For ESC [ 4 : 3 m, _pars is {4, 3} and _parsTxt is
            // ":", with entry k standing between parameters k and k + 1.
            if (code != 'm')
                _parsTxt.clear();
            dispatchCsi(code, _pars, ByteSpan(collect, nc));
            _parsTxt.clear();
            break;
        }
        case A::param:
            if (code == ';' || code == ':') {
                // A separator opens a new zero parameter, so ESC [ ; 5 H yields {0, 5}. The 32nd
                // separator finds the list full and is dropped with everything after it up to the
                // final byte.
                if (_pars.size() < maxParameters) {
                    _parsTxt.push_back(code);
                    _pars.push_back(0);
                } else {
                    parsOverflow = true;
                }
            } else if (!parsOverflow) {
                std::int64_t &p = _pars.back();
                p = p * 10 + (code - '0');
                if (p > maxParameterValue)
                    p = 0;
            }
            break;
        case A::collect:
            // A fifth intermediate turns a CSI or DCS into an ignored one, overriding the table's
            // next state. In a plain escape sequence the extra byte is dropped and the sequence is
            // still dispatched.
            if (_collect.size() < maxIntermediates) {
                _collect.push_back(code);
            } else if (state == S::csiEntry || state == S::csiParam ||
                       state == S::csiIntermediate) {
                next = S::csiIgnore;
            } else if (state == S::dcsEntry || state == S::dcsParam ||
                       state == S::dcsIntermediate) {
                next = S::dcsIgnore;
            }
            break;
        case A::escDispatch: {
            std::uint8_t collect[maxIntermediates];
            const std::size_t nc = std::min(_collect.size(), maxIntermediates);
            std::copy_n(_collect.begin(), nc, collect);
            dispatchEsc(ByteSpan(collect, nc), code);
            break;
        }
        case A::clear:
            flushPrint(i);
            clearAll();
            break;
        case A::dcsHook:
            if (handler || dcsHandlerFactory) {
                std::unique_ptr<DcsHandler> handler = chooseDcsHandler(_collect, code);
                // A handler left over from an unterminated string must not receive this body.
                activeDcsHandler = std::move(handler);
                // Runs before any body byte is marked, so the handler knows its parameters when
                // the first put arrives.
                if (activeDcsHandler)
                    activeDcsHandler->hook(_collect, _pars, code);
            }
            break;
        case A::dcsPut:
            // Only marks where the body chunk begins; the bytes go out as one view when something
            // interrupts it or the data ends.
            if (dcsStart < 0)
                dcsStart = std::int64_t(i);
            break;
        case A::dcsUnhook:
            if (activeDcsHandler) {
                // The last chunk has to be delivered before unhook, and the handler is released
                // only after that.
                if (dcsStart >= 0)
                    activeDcsHandler->put(
                        data.subspan(std::size_t(dcsStart), i - std::size_t(dcsStart)));
                activeDcsHandler->unhook();
                activeDcsHandler.reset();
            }
            // As with OSC, ESC leads on to escape so that the backslash is consumed. clearAll also
            // drops the chunk index, so the next body cannot start at an old position.
            next = code == ESC ? S::escape : S::ground;
            clearAll();
            break;
        }
        state = next;
    }

    // What is still open points into the caller's buffer, so it is handed over now. Text or a DCS
    // body split across calls therefore arrives in pieces, and a UTF-8 character may be cut
    // between them.
    if (state == S::ground && printStart >= 0)
        handPrint(data.subspan(std::size_t(printStart)));
    else if (state == S::dcsPassthrough && dcsStart >= 0 && activeDcsHandler)
        activeDcsHandler->put(data.subspan(std::size_t(dcsStart)));
    currentState = state;
}

} // namespace pictavo::term
