#pragma once

#include "control/server/MappedAllocator.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pictavo {

// Splits a connection's byte stream into request lines at each line feed. Bytes after the last
// line feed stay pending until more arrive. A pending request may hold at most `maxPending`
// bytes without a line feed; the read that takes it past the limit reports `oversize` (the
// connection answers once and closes). Line content is not altered: a carriage return before
// the line feed stays in the line.
class LineFramer {
public:
    static constexpr std::size_t maxPending = 16777216;

    struct Result {
        std::vector<std::string> lines;
        bool oversize = false;
    };

    // Appends one read's bytes and takes out every complete line.
    Result feed(std::string_view bytes);

    // Bytes waiting for their line feed.
    std::size_t pending() const { return buffer_.size(); }

private:
    std::vector<char, MappedAllocator<char>> buffer_;
};

} // namespace pictavo
