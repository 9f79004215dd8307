/*
 * Keeps a running total of fragment lengths beside the fragments, so both ways of changing the
 * list must update the total too.
 */
#include "terminal/buffer/Line.h"

namespace pictavo::term {

void Line::setFragments(std::vector<LineFragment> fragments) {
    fragments_ = std::move(fragments);
    length_ = 0;
    for (const auto &f : fragments_)
        length_ += f.length;
}

void Line::add(LineFragment fragment) {
    length_ += fragment.length;
    fragments_.push_back(std::move(fragment));
}

std::string Line::debugDescription() const {
    if (fragments_.empty())
        return "[]";
    std::string out = std::to_string(fragments_.size()) + "/" + std::to_string(length_) + ": ";
    for (const auto &f : fragments_) {
        out += '[';
        // A fragment without text prints as "[]", and a line break is escaped to keep the
        // description on one line.
        if (f.text)
            out += *f.text == "\n" ? std::string("\\n") : *f.text;
        out += ']';
    }
    return out;
}

} // namespace pictavo::term
