#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace pictavo::term {

using ByteSpan = std::span<const std::uint8_t>;

// Receives the body of one DCS string.
class DcsHandler {
public:
    virtual ~DcsHandler() = default;
    virtual void hook(ByteSpan collect, std::span<const std::int64_t> parameters,
                      std::uint8_t flag) = 0;
    virtual void put(ByteSpan data) = 0;
    virtual void unhook() = 0;
};

// What the parser turns a byte stream into: the whole of its joint with the emulator. The parser
// knows nothing of screens or cursors; a terminal implements this and acts on each call.
class ParserHandler {
public:
    virtual ~ParserHandler() = default;
    // A run of printable bytes (UTF-8, possibly cut in the middle of a sequence).
    virtual void print(ByteSpan run) = 0;
    // An incomplete UTF-8 sequence carried between runs is to be forgotten.
    virtual void resetPrintState() = 0;
    virtual void execute(std::uint8_t code) = 0;
    virtual void escDispatch(ByteSpan collect, std::uint8_t final) = 0;
    virtual void csiDispatch(std::uint8_t final, std::span<const std::int64_t> parameters,
                             ByteSpan collect) = 0;
    // `data` is everything after the number's ";".
    virtual void oscDispatch(std::int64_t code, ByteSpan data) = 0;
    virtual void apcDispatch(std::uint8_t command, ByteSpan content) = 0;
    // The receiver of a DCS string's body; none drops it.
    virtual std::unique_ptr<DcsHandler> dcsHook(ByteSpan collect, std::uint8_t final) = 0;
};

} // namespace pictavo::term
