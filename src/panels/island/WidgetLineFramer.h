#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace pictavo {

// Cuts the bytes received from the notch host into lines at each line feed, in order; bytes
// after the last line feed wait for the rest of their line. A line still open after
// `maxPending` bytes overflows the framer: the caller drops the connection, since no message of
// the format comes near that size and the buffer must not grow without bound.
class WidgetLineFramer {
public:
    static constexpr std::size_t maxPending = 1u << 20;

    // Takes one chunk and hands every completed line (without its line feed, empty ones
    // included) to `line`. False when the open line has grown past `maxPending`; the framer is
    // then empty again.
    bool feed(std::string_view chunk, const std::function<void(std::string_view)> &line);

    std::size_t pending() const { return open_.size(); }
    void clear();

private:
    std::string open_; // the line begun but not yet ended
};

} // namespace pictavo
