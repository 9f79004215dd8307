/*
 * Ties the 16-bit payload codes held in cells to their stored strings: the TinyAtom calls use one
 * process-wide store, and a cell can also be resolved against a store passed in.
 */
#include "terminal/buffer/CharData.h"

#include "terminal/buffer/PayloadStore.h"
#include "terminal/support/CellText.h"

namespace pictavo::term {

PayloadStore &TinyAtom::shared() {
    static PayloadStore store;
    return store;
}

std::optional<TinyAtom> TinyAtom::lookup(std::string value) {
    return shared().lookup(std::move(value));
}

void TinyAtom::release(std::uint16_t code) {
    shared().release(code);
}

std::optional<std::string> TinyAtom::target() const {
    return shared().target(*this);
}

std::optional<std::string> CharData::getPayload(const PayloadStore &store) const {
    return store.target(payloadAtom());
}

std::optional<std::string> CharData::getPayload() const {
    return getPayload(TinyAtom::shared());
}

std::string CharData::debugDescription() const {
    std::string out = "CharData: " + std::to_string(code()) + " ";
    // A cluster code such as 0x400001 lies above U+10FFFF, so only its number and a '?' are
    // printed.
    if (isScalar(code()))
        appendUtf8(out, char32_t(code()));
    else
        out += '?';
    return out;
}

} // namespace pictavo::term
