/*
 * Joins the pieces of a line across chunks through `open_`, which holds only the unfinished tail
 * between calls.
 */
#include "panels/island/WidgetLineFramer.h"

namespace pictavo {

bool WidgetLineFramer::feed(std::string_view chunk,
                            const std::function<void(std::string_view)> &line) {
    std::size_t from = 0;
    for (std::size_t end = chunk.find('\n'); end != std::string_view::npos;
         end = chunk.find('\n', from)) {
        const std::string_view piece = chunk.substr(from, end - from);
        from = end + 1;
        if (open_.empty()) {
            line(piece); // the whole line lies in this chunk: no copy
        } else {
            open_.append(piece);
            // `open_` is emptied before the callback runs, so pending() already reads 0 there.
            const std::string whole = std::move(open_);
            open_.clear();
            line(whole);
        }
    }
    open_.append(chunk.substr(from));
    if (open_.size() <= maxPending)
        return true;
    clear();
    return false;
}

void WidgetLineFramer::clear() {
    // Swapping with a fresh string gives the buffer's memory back, which std::string::clear() need
    // not do.
    std::string().swap(open_);
}

} // namespace pictavo
