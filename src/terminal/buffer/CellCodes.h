#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pictavo::term {

class PayloadStore;

// What a buffer's checkpoint needs from the terminal that owns the buffer: cell codes of
// grapheme clusters both ways, the store of link payloads, and the note that cells were written
// while character protection was on (erasing then has protected cells to respect).
class CellCodes {
public:
    virtual std::int32_t code(std::u32string_view cluster) = 0;
    virtual std::u32string character(std::int32_t code) const = 0;
    virtual PayloadStore &payloads() = 0;
    virtual const PayloadStore &payloads() const = 0;
    virtual void noteCellsWritten() = 0;

protected:
    ~CellCodes() = default;
};

} // namespace pictavo::term
