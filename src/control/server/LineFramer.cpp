#include "control/server/LineFramer.h"

#include <cstring>

namespace pictavo {

LineFramer::Result LineFramer::feed(std::string_view bytes) {
    Result result;
    // Only the new bytes can hold a line feed the buffer did not have before.
    const std::size_t searchFrom = buffer_.size();
    if (!bytes.empty() && buffer_.empty() && bytes.size() < 4096 && bytes.back() == '\n' &&
        std::memchr(bytes.data(), '\n', bytes.size()) == bytes.data() + bytes.size() - 1) {
        // The common case: one whole request in one read, taken without buffering.
        result.lines.emplace_back(bytes.data(), bytes.size() - 1);
        return result;
    }
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    const char *data = buffer_.data();
    // An empty read into an empty buffer has no bytes to search (and no buffer to point into).
    const void *firstNewline =
        buffer_.size() > searchFrom
            ? std::memchr(data + searchFrom, '\n', buffer_.size() - searchFrom)
            : nullptr;
    if (!firstNewline && pending() > maxPending) {
        result.oversize = true;
        decltype(buffer_)().swap(buffer_);
        return result;
    }
    std::size_t start = 0;
    std::size_t at = firstNewline ? static_cast<const char *>(firstNewline) - data : buffer_.size();
    while (at < buffer_.size()) {
        result.lines.emplace_back(data + start, at - start);
        start = at + 1;
        const void *next = std::memchr(data + start, '\n', buffer_.size() - start);
        at = next ? static_cast<const char *>(next) - data : buffer_.size();
    }
    // Drop the taken lines once, so a long pipelined burst costs linear time; give the memory
    // of a large request back once it is answered.
    if (start > 0) {
        if (start == buffer_.size() && buffer_.capacity() > 65536)
            decltype(buffer_)().swap(buffer_);
        else
            buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<long>(start));
    }
    return result;
}

} // namespace pictavo
