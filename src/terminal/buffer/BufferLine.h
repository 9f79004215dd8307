#pragma once

#include "terminal/buffer/CharData.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pictavo::term {

class TerminalImage;

// One row of the terminal: its cells (one raw block from the slab allocator), the soft-wrap
// flag, the line rendering mode, attached images, and two counters that let renderers cache
// rows: `generation` advances on every change of what the line shows, `renderID` names the line
// object for its lifetime. Lines are shared (the ring may briefly hold one line in two slots),
// so they live behind std::shared_ptr.
//
// Invariant: the cells from min(usedCols, count) on equal `fillCharacter`, except after
// `resize` grew the line with a different fill cell.
class BufferLine final {
public:
    enum class RenderLineMode : std::uint8_t { single, doubleWidth, doubledTop, doubledDown };
    using Images = std::vector<std::shared_ptr<TerminalImage>>;
    using CharacterProvider = std::function<std::string(const CharData &)>;

    static constexpr std::string_view outOfRangeMessage =
        "BufferLine: You passed an index out of range, adjusting to prevent crash, but you should "
        "debug";

    // `cols` copies of `fillData` (CharData::Null when absent).
    explicit BufferLine(std::int64_t cols, std::optional<CharData> fillData = std::nullopt,
                        bool isWrapped = false);
    // A copy of `other` with generation 0 and a new render ID (images shared, list copied).
    explicit BufferLine(const BufferLine &other);
    ~BufferLine();
    BufferLine &operator=(const BufferLine &) = delete;

    // Makes this line a copy of `other` in place; render mode, images and render ID stay.
    void copyFrom(const BufferLine &other);

    // Reading.
    std::int64_t count() const { return dataSize_; }
    std::int64_t capacity() const { return capacity_; }
    // Columns at or beyond `count` read the last cell.
    const CharData &operator[](std::int64_t col) const {
        const std::int64_t last = dataSize_ > 0 ? dataSize_ - 1 : 0;
        return data_[col < 0 ? 0 : (col > last ? last : col)];
    }
    std::int8_t getWidth(std::int64_t index) const { return data_[index].width(); }
    bool hasContent(std::int64_t index) const { return !isBlank(data_[index]); }
    bool hasAnyContent() const;
    std::int64_t getTrimmedLength() const;
    std::vector<CharData> getData() const { return {data_, data_ + dataSize_}; }
    const CharData *cells() const { return data_; }
    std::string translateToString(bool trimRight = false, std::int64_t startCol = 0,
                                  std::int64_t endCol = -1, bool skipNullCellsFollowingWide = false,
                                  const CharacterProvider &characterProvider = {}) const;
    // One character per cell (code 0 gives U+0000, non-scalar codes a space).
    std::string debugDescription() const;

    bool isWrapped() const { return isWrapped_; }
    RenderLineMode renderMode() const { return renderMode_; }
    const std::optional<Images> &images() const { return images_; }
    bool hasImages() const { return images_.has_value(); }
    const CharData &fillCharacter() const { return fillCharacter_; }
    std::int64_t usedCols() const { return usedCols_; }
    std::uint64_t generation() const { return generation_; }
    std::uint64_t renderID() const { return renderID_; }

    // Writing; every operation advances `generation`.
    // Stores the cell; a column at or beyond `count` is reported and written to the last cell.
    void setCell(std::int64_t col, const CharData &cell);
    void setWrapped(bool wrapped);
    void setRenderMode(RenderLineMode mode);
    void setImages(std::optional<Images> images);
    void attach(std::shared_ptr<TerminalImage> image);

    void fill(const CharData &cell);
    void fill(const CharData &cell, std::int64_t atCol, std::int64_t len);
    void replaceCells(std::int64_t start, std::int64_t end, const CharData &fillData);
    // Copies `len` cells of `source` (which may be this line; overlap is handled) from `srcCol`
    // to `dstCol`. Callers keep both ranges inside the lines.
    void copyFrom(const BufferLine &source, std::int64_t srcCol, std::int64_t dstCol,
                  std::int64_t len);
    // Shifts the cells from `pos` right by `n` up to `rightMargin` and fills the gap. A position
    // beyond the margin is taken modulo `rightMargin` + 1.
    void insertCells(std::int64_t pos, std::int64_t n, std::int64_t rightMargin,
                     const CharData &fillData);
    // Shifts the cells from `pos` + `n` left by `n` up to `rightMargin` and fills the freed end.
    // A position beyond the margin (or the line) changes nothing.
    void deleteCells(std::int64_t pos, std::int64_t n, std::int64_t rightMargin,
                     const CharData &fillData);
    // The ASCII fast path: one width-1 cell per byte from `at`, as many as fit; returns how many
    // were written. No wide-character repair.
    std::int64_t fillAsciiRun(std::int64_t at, const Attribute &attribute, std::string_view bytes);
    void resize(std::int64_t cols, const CharData &fillData);
    // Turns the line into a blank line (code 0, the attribute, width 1) for reuse at the end of
    // the ring; drops images, resets the render mode. Rewrites only the used columns when the
    // line was uniformly filled with the same blank.
    void resetForReuse(const Attribute &attribute, bool isWrapped);

    // How many cells the lines written on this thread have stored so far (set, filled, copied,
    // shifted): the work a sequence did, counted apart from how busy the machine is. Checks that a
    // few bytes of input never store more cells than a few screens hold read it before and after.
    static std::uint64_t cellsStoredOnThisThread();

    // A code-0 cell with the plain default attribute.
    static bool isBlank(const CharData &c) {
        return c.w0 == 0 && c.attribute() == Attribute::plainDefault;
    }

    static nlohmann::json encodeRenderMode(RenderLineMode mode);
    // Throws DecodeError unless exactly one known case key is present.
    static RenderLineMode decodeRenderMode(const nlohmann::json &json);

private:
    void takeStorage(std::int64_t cells);
    void releaseStorage();
    void raiseUsed(std::int64_t to) {
        if (usedCols_ < to)
            usedCols_ = to;
    }

    bool isWrapped_ = false;
    RenderLineMode renderMode_ = RenderLineMode::single;
    CharData *data_ = nullptr;
    std::int64_t capacity_ = 0;
    std::int64_t dataSize_ = 0;
    CharData fillCharacter_;
    std::int64_t usedCols_ = 0;
    std::optional<Images> images_;
    std::uint64_t generation_ = 0;
    std::uint64_t renderID_ = 0;
};

} // namespace pictavo::term
