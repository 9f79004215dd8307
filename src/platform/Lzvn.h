#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// LZVN: the byte-aligned LZ coding that LZFSE streams use for short inputs ("bvxn" blocks).
// Each opcode carries up to three literal bytes and a match (a length and a distance back into
// the output, or the previous distance again); other opcodes carry longer literal runs, longer
// continuations of the last match, padding, and the end of the block.
namespace pictavo::Compression::Lzvn {

enum class Outcome {
    finished,   // the end opcode came after exactly the block's bytes
    outputFull, // `out` filled up first; what fitted was written
    damaged,
};

// Decodes one block's opcodes in `payload`, appending `rawSize` bytes to `out` at `o` (which
// advances). Matches may reach back into earlier blocks' output, never before `out`'s start.
Outcome decodeBlock(std::span<const std::uint8_t> payload, std::size_t rawSize,
                    std::span<std::uint8_t> out, std::size_t &o);

// Codes `in` as one block's opcodes, ended by the end opcode and its padding.
std::vector<std::uint8_t> encodeBlock(std::span<const std::uint8_t> in);

} // namespace pictavo::Compression::Lzvn
