#pragma once

#include "terminal/buffer/Attribute.h"
#include "terminal/buffer/BufferLine.h"
#include "terminal/buffer/CharacterStyle.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pictavo::term {

// The buffer's part of a terminal checkpoint: plain records that the checkpoint file stores and
// that Buffer fills and reads back. Texts are UTF-8.

// An Attribute in checkpoint form.
struct CheckpointAttribute {
    Attribute::Color fg;
    Attribute::Color bg;
    CharacterStyle style = CharacterStyle::none;
    UnderlineStyle underline = UnderlineStyle::none;
    std::optional<Attribute::Color> underlineColor;

    CheckpointAttribute() = default;
    explicit CheckpointAttribute(const Attribute &a)
        : fg(a.fg()), bg(a.bg()), style(a.style()), underline(a.underlineStyle()),
          underlineColor(a.underlineColor()) {}
    Attribute value() const { return Attribute(fg, bg, style, underline, underlineColor); }
    bool operator==(const CheckpointAttribute &) const = default;
};

// A run of cells alike in width, protection, attribute and link: `text` holds one entry shared
// by all `count` cells, or exactly `count` entries, one per cell.
struct CheckpointCell {
    std::vector<std::string> text;
    std::int8_t width = 1;
    std::uint8_t protection = 0;
    // Index into the attribute table shared by both buffers of a checkpoint.
    std::int64_t attribute = 0;
    std::optional<std::string> link;
    std::int64_t count = 0;
    bool operator==(const CheckpointCell &) const = default;
};

struct CheckpointLine {
    std::vector<CheckpointCell> cells;
    bool wrapped = false;
    BufferLine::RenderLineMode renderMode = BufferLine::RenderLineMode::single;
    bool operator==(const CheckpointLine &) const = default;
};

// Part of the record format; buffers write it absent and do not read it.
struct CheckpointResizeRepaint {
    std::int64_t firstLine = 0;
    std::int64_t nextEraseRow = 0;
    bool operator==(const CheckpointResizeRepaint &) const = default;
};

struct CheckpointBuffer {
    std::vector<CheckpointLine> lines;
    std::int64_t x = 0, y = 0, yBase = 0, yDisp = 0, linesTop = 0;
    std::optional<std::int64_t> scrollback;
    std::int64_t scrollTop = 0, scrollBottom = 0, marginLeft = 0, marginRight = 0;
    std::vector<bool> tabStops;
    std::int64_t savedX = 0, savedY = 0;
    CheckpointAttribute savedAttribute;
    std::optional<std::map<std::uint8_t, std::string>> savedCharset;
    // Saved origin mode, margin mode, wraparound, reverse wraparound.
    std::vector<bool> savedModes;
    std::optional<CheckpointResizeRepaint> resizeRepaint;
    std::optional<std::int64_t> resizeRepaintOrigin;
    bool operator==(const CheckpointBuffer &) const = default;
};

} // namespace pictavo::term
