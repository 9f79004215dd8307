#include "editor/window/CaptureHistory.h"

#include "canvas/CanvasView.h"
#include "foundation/Toast.h"

namespace pictavo {

CapturedImage CaptureHistory::currentEntry(const CanvasView &canvas) {
    CapturedImage entry = canvas.document().image();
    entry.editable = canvas.editablePayload();
    return entry;
}

std::uint64_t CaptureHistory::entryBytes(const CapturedImage &entry) {
    std::uint64_t bytes = std::uint64_t(std::max<qsizetype>(entry.cgImage.sizeInBytes(), 0));
    if (entry.editable) {
        bytes += std::uint64_t(entry.editable->baseImagePNG.size());
        if (entry.editable->baseImageOriginalPNG)
            bytes += std::uint64_t(entry.editable->baseImageOriginalPNG->size());
    }
    return bytes;
}

void CaptureHistory::replace(const CapturedImage &next) {
    if (hooks_.current)
        push(undo_, hooks_.current());
    redo_.clear();
    trim();
    if (hooks_.loadCapture)
        hooks_.loadCapture(next, false);
}

bool CaptureHistory::undo() {
    return move(undo_, redo_, "クロップを取り消しました");
}

bool CaptureHistory::redo() {
    return move(redo_, undo_, "クロップをやり直しました");
}

void CaptureHistory::reset() {
    undo_.clear();
    redo_.clear();
}

bool CaptureHistory::move(std::vector<CapturedImage> &from, std::vector<CapturedImage> &to,
                          const char *text) {
    if (hooks_.isVideoMode && hooks_.isVideoMode())
        return false;
    if (from.empty())
        return false;
    CapturedImage entry = std::move(from.back());
    from.pop_back();
    if (hooks_.current)
        push(to, hooks_.current());
    trim();
    if (hooks_.loadCapture)
        hooks_.loadCapture(entry, false);
    toast(QString::fromUtf8(text));
    return true;
}

void CaptureHistory::push(std::vector<CapturedImage> &stack, CapturedImage entry) {
    stack.push_back(std::move(entry));
    if (stack.size() > entriesLimit)
        stack.erase(stack.begin(), stack.end() - std::ptrdiff_t(entriesLimit));
}

void CaptureHistory::trim() {
    // Pixels shared between entries (copies of one capture) count once.
    const auto total = [this] {
        std::vector<qint64> seen;
        std::uint64_t sum = 0;
        for (const auto *stack : {&undo_, &redo_})
            for (const CapturedImage &e : *stack) {
                const qint64 key = e.cgImage.cacheKey();
                const bool shared = std::find(seen.begin(), seen.end(), key) != seen.end();
                sum +=
                    entryBytes(e) -
                    (shared ? std::uint64_t(std::max<qsizetype>(e.cgImage.sizeInBytes(), 0)) : 0);
                seen.push_back(key);
            }
        return sum;
    };
    // The oldest go first: the bottom of the undo stack, then the far end of the redo stack.
    while (total() > budget_ && !(undo_.empty() && redo_.empty())) {
        if (!undo_.empty())
            undo_.erase(undo_.begin());
        else
            redo_.erase(redo_.begin());
    }
}

void CaptureHistory::toast(const QString &text) const {
    if (hooks_.showToast)
        hooks_.showToast(text);
    else
        Toast::show(text, 2.0);
}

} // namespace pictavo
