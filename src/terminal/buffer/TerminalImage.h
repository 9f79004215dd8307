#pragma once

#include <cstdint>

namespace pictavo::term {

// An image attached to a buffer line. Lines only hold and drop such references; the views and
// the emulator's image protocols provide the concrete kinds.
class TerminalImage {
public:
    virtual ~TerminalImage() = default;
    // The drawn size in points.
    virtual std::int64_t pixelWidth() const = 0;
    virtual std::int64_t pixelHeight() const = 0;
    // The image's first column.
    virtual std::int64_t col() const = 0;
    virtual void setCol(std::int64_t col) = 0;
};

} // namespace pictavo::term
