// Validity of a decoded terminal checkpoint, and its stored byte form.
#include "terminal/buffer/TerminalCheckpoint.h"

#include "platform/BinaryPlist.h"
#include "platform/Compression.h"
#include "terminal/support/CellText.h"
#include "terminal/support/GraphemeBreak.h"

#include <cstring>
#include <memory>

namespace pictavo::term {

namespace {

constexpr char checkpointMagic[4] = {'A', 'W', 'S', 'N'};
constexpr std::size_t maxCheckpointInput = 64u << 20;      // 64 MiB
constexpr std::uint64_t maxCheckpointPayload = 512u << 20; // 512 MiB
constexpr std::int64_t maxBufferLines = 200'000;
constexpr std::int64_t maxCheckpointCells = 16'000'000;
constexpr std::int64_t maxParserParameters = 32;

bool inRange(std::int64_t v, std::int64_t lo, std::int64_t hi) {
    return v >= lo && v <= hi;
}

// Exactly one character: one grapheme cluster of well-formed UTF-8.
bool oneCharacter(const std::string &text) {
    // Texts read from a property list are well-formed UTF-8, so nothing here meets U+FFFD
    // standing in for a bad byte.
    return GraphemeBreak::isSingleCluster(decodeUtf8(text));
}

bool lineValid(const CheckpointLine &line, std::int64_t cols, std::int64_t attributeCount) {
    if (line.cells.empty())
        return false;
    std::int64_t total = 0;
    for (const CheckpointCell &cell : line.cells) {
        if (!inRange(cell.count, 1, cols) || !inRange(cell.width, 0, 2) ||
            !inRange(cell.attribute, 0, attributeCount - 1) || cell.protection > 3)
            return false;
        if (cell.text.size() != 1 && cell.text.size() != static_cast<std::size_t>(cell.count))
            return false;
        for (const std::string &t : cell.text)
            if (!oneCharacter(t))
                return false;
        total += cell.count;
        if (total > cols)
            return false;
    }
    return total == cols;
}

std::int64_t integerOr(const std::map<std::string, std::int64_t> &m, const char *key,
                       std::int64_t fallback) {
    const auto it = m.find(key);
    return it == m.end() ? fallback : it->second;
}

} // namespace

bool checkpointBufferValid(const CheckpointBuffer &b, std::int64_t cols, std::int64_t rows,
                           std::int64_t attributeCount, bool allowEmpty) {
    const auto n = static_cast<std::int64_t>(b.lines.size());
    if (n > maxBufferLines || !inRange(b.yBase, 0, maxBufferLines))
        return false;
    if (!(n >= b.yBase + rows || (allowEmpty && n == 0 && b.yBase == 0)))
        return false;
    if (!inRange(b.x, 0, cols) || !inRange(b.y, 0, rows - 1))
        return false;
    if (!inRange(b.yDisp, 0, b.yBase) || b.linesTop < 0)
        return false;
    if (!inRange(b.scrollTop, 0, rows - 1) || !inRange(b.scrollBottom, b.scrollTop, rows - 1))
        return false;
    if (!inRange(b.marginLeft, 0, cols - 1) || !inRange(b.marginRight, b.marginLeft, cols - 1))
        return false;
    if (b.savedModes.size() != 4 || b.tabStops.size() > 4096)
        return false;
    if (b.scrollback && !inRange(*b.scrollback, 0, maxBufferLines))
        return false;
    // The saved cursor is restored as it stands, so it must lie where the cursor may.
    if (!inRange(b.savedX, 0, cols) || !inRange(b.savedY, 0, rows - 1))
        return false;
    for (const CheckpointLine &line : b.lines)
        if (!lineValid(line, cols, attributeCount))
            return false;
    return true;
}

bool TerminalCheckpoint::valid() const {
    if (version != currentVersion)
        return false;
    if (!inRange(cols, 2, 4096) || !inRange(rows, 1, 4096))
        return false;
    if (parserBuffers.size() != 4 || parserState > 13)
        return false;
    if (utf8.size() > 4 || charsets.size() != 5)
        return false;
    if (keyboardFlags.size() != 2 || keyboardStacks.size() != 2)
        return false;
    for (const auto &stack : keyboardStacks)
        if (stack.size() > 16)
            return false;
    const std::int64_t cursorColor = integerOr(integers, "cursorColor", 0);
    if (static_cast<std::int64_t>(colors.size()) != 530 + cursorColor)
        return false;
    for (const auto &c : colors)
        if (c.size() != 3)
            return false;
    const auto has = [this](const char *key, std::int64_t lo, std::int64_t hi) {
        const auto it = integers.find(key);
        return it != integers.end() && inRange(it->second, lo, hi);
    };
    if (!has("installedColors", 16, 16) || !has("defaultColors", 256, 256) ||
        !has("ansiColors", 256, 256) || !has("cursorColor", 0, 1) ||
        !has("tabStopWidth", 1, 4096) || !has("gLevel", 0, 3) || !has("gcharset", 0, 3) ||
        !has("currentCharProtection", 0, 3) || !has("savedCharProtection", 0, 3))
        return false;
    if (stringStacks.size() != 4)
        return false;
    const auto lines = static_cast<std::int64_t>(normal.lines.size() + alternate.lines.size());
    if (lines > maxCheckpointCells / cols)
        return false;
    for (const auto &[number, c] : specialColors)
        if (c.size() != 3)
            return false;
    if (attributes.size() > 1'000'000)
        return false;
    // A tracked hyperlink's start must lie on the screen's lines, and the parser never holds
    // more parameters than it collects.
    if (integers.count("linkRow") || integers.count("linkCol")) {
        const CheckpointBuffer &active = activeAlternate ? alternate : normal;
        const std::int64_t lastRow =
            std::max<std::int64_t>(static_cast<std::int64_t>(active.lines.size()), rows) - 1;
        if (!inRange(integerOr(integers, "linkRow", 0), 0, lastRow) ||
            !inRange(integerOr(integers, "linkCol", 0), 0, cols))
            return false;
    }
    if (static_cast<std::int64_t>(parserParameters.size()) > maxParserParameters)
        return false;
    const auto attributeCount = static_cast<std::int64_t>(attributes.size());
    return checkpointBufferValid(normal, cols, rows, attributeCount, false) &&
           checkpointBufferValid(alternate, cols, rows, attributeCount, !activeAlternate);
}

std::vector<std::uint8_t> TerminalCheckpoint::encoded() const {
    const std::vector<std::uint8_t> plist = BinaryPlist::write(toPlist());
    if (plist.size() > maxCheckpointPayload)
        throw CheckpointCodingError(CheckpointCodingError::Code::coderInvalidValue);
    const std::vector<std::uint8_t> stream = Compression::lzfseEncode(plist);
    std::vector<std::uint8_t> out(checkpointMagic, checkpointMagic + 4);
    const auto length = static_cast<std::uint32_t>(plist.size());
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
    out.insert(out.end(), stream.begin(), stream.end());
    return out;
}

TerminalCheckpoint TerminalCheckpoint::decode(std::span<const std::uint8_t> bytes) {
    using Code = CheckpointCodingError::Code;
    if (bytes.size() > maxCheckpointInput)
        throw CheckpointCodingError(Code::coderReadCorrupt);
    std::unique_ptr<std::uint8_t[]> buffer;
    std::span<const std::uint8_t> payload = bytes;
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), checkpointMagic, 4) == 0) {
        if (bytes.size() < 9)
            throw CheckpointCodingError(Code::coderReadCorrupt);
        const std::uint32_t length = std::uint32_t(bytes[4]) | std::uint32_t(bytes[5]) << 8 |
                                     std::uint32_t(bytes[6]) << 16 | std::uint32_t(bytes[7]) << 24;
        if (length == 0 || length > maxCheckpointPayload)
            throw CheckpointCodingError(Code::coderReadCorrupt);
        // Left uninitialised: pages the stream never reaches are never touched.
        buffer = std::make_unique_for_overwrite<std::uint8_t[]>(length);
        const std::size_t produced = Compression::lzfseDecode(
            bytes.subspan(8), std::span<std::uint8_t>(buffer.get(), length));
        if (produced != length)
            throw CheckpointCodingError(Code::coderReadCorrupt);
        payload = std::span<const std::uint8_t>(buffer.get(), length);
    }
    TerminalCheckpoint record = fromPlist(BinaryPlist::read(payload));
    if (!record.valid())
        throw CheckpointCodingError(Code::coderReadCorrupt);
    return record;
}

} // namespace pictavo::term
