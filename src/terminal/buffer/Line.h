#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pictavo::term {

// The text a logical line took from one buffer row (or "\n" for a line break, location -1).
struct LineFragment {
    std::optional<std::string> text;
    // The ring index of the row the text came from.
    std::int64_t line = 0;
    // The column of the first character; -1 for a line-break fragment.
    std::int64_t location = 0;
    // Characters in `text`.
    std::int64_t length = 0;

    static LineFragment lineBreak(std::int64_t row) { return {std::string("\n"), row, -1, 1}; }
};

// A logical line reassembled from wrapped buffer rows, for selection and search: the fragments
// map a character offset back to a row and column.
class Line {
public:
    const std::vector<LineFragment> &fragments() const { return fragments_; }
    void setFragments(std::vector<LineFragment> fragments);
    std::int64_t length() const { return length_; }

    void add(LineFragment fragment);

    // "[]" when empty, else "2/3: [ab][\n]".
    std::string debugDescription() const;

private:
    std::vector<LineFragment> fragments_;
    std::int64_t length_ = 0;
};

} // namespace pictavo::term
