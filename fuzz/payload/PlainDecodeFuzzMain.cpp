/*
 * Hands each libFuzzer input to plainDecode, which aborts on a mismatch.
 */
#include "PlainDecodeFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    return pictavo::fuzz::plainDecode(data, size);
}
