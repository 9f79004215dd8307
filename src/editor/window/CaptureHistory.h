#pragma once

#include "document/payload/CapturedImage.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace pictavo {

class CanvasView;

// The editor's second undo history, for the commands that replace the capture itself (crop,
// background removal, turning the card): each entry is a whole document, the capture with the
// editable payload its canvas held. The canvas's own undo falls through to it when its stack is
// empty. It belongs to one document: every load of another document resets it.
//
// Both stacks are bounded (entriesLimit each, and together within memoryBudget of pixels and
// encoded images, the canvas undo's budget): the oldest entries go first, so repeated crops of
// a large capture cannot exhaust memory.
class CaptureHistory {
public:
    static constexpr std::size_t entriesLimit = 20;
    static constexpr std::uint64_t memoryBudget = 1'500'000'000;

    struct Hooks {
        // Opens `capture` in the editor; `resetCropHistory` is false for the loads made here.
        std::function<void(const CapturedImage &capture, bool resetCropHistory)> loadCapture;
        // The document shown now, as an entry (see currentEntry).
        std::function<CapturedImage()> current;
        std::function<bool()> isVideoMode;
        // Shows a toast (a source text); Toast::show when empty.
        std::function<void(const QString &)> showToast;
    };

    CaptureHistory() = default;
    explicit CaptureHistory(Hooks hooks, std::uint64_t budget = memoryBudget)
        : hooks_(std::move(hooks)), budget_(budget) {}
    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }

    // The current document goes onto the undo stack, redo is emptied, `next` is loaded.
    void replace(const CapturedImage &next);
    // The last undo (redo) entry is loaded and the current document goes onto the other stack.
    // False, with nothing shown, in video mode or when the stack is empty.
    bool undo();
    bool redo();
    // Empties both stacks (a load of another document).
    void reset();

    const std::vector<CapturedImage> &undoStack() const { return undo_; }
    const std::vector<CapturedImage> &redoStack() const { return redo_; }

    // The canvas's capture with its editable payload as it is now.
    static CapturedImage currentEntry(const CanvasView &canvas);
    // Bytes an entry keeps alive: its pixels and its encoded images.
    static std::uint64_t entryBytes(const CapturedImage &entry);

private:
    bool move(std::vector<CapturedImage> &from, std::vector<CapturedImage> &to, const char *toast);
    void push(std::vector<CapturedImage> &stack, CapturedImage entry);
    void trim();
    void toast(const QString &text) const;

    Hooks hooks_;
    std::uint64_t budget_ = memoryBudget;
    std::vector<CapturedImage> undo_; // oldest first
    std::vector<CapturedImage> redo_; // oldest first
};

} // namespace pictavo
