#pragma once

#include "terminal/parser/ParserHandler.h"

#include <cstdint>
#include <vector>

namespace pictavo::term {

// Base64 of the standard alphabet, decoded piece by piece as the pieces arrive: bytes outside
// the alphabet (line breaks) are skipped, and padding may end a group in the middle, since
// senders pad every chunk of a chunked transmission on its own. The result is the same as
// decoding all pieces joined.
class KittyBase64Decoder {
public:
    // Appends what `text` decodes to `out` (at most text.size() / 4 * 3 + 3 bytes: reserve
    // that much to keep the vector where it is).
    void feed(ByteSpan text, std::vector<std::uint8_t> &out);
    // Whether everything fed so far was base64 that ends on a whole byte.
    bool ok() const { return !failed_ && digits_ % 4 != 1; }

private:
    std::uint32_t acc_ = 0;
    int bits_ = 0;
    std::size_t digits_ = 0;
    bool failed_ = false;
};

} // namespace pictavo::term
