#pragma once

#include "terminal/buffer/CheckpointRecords.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace pictavo::term {

// The whole state of one terminal as a plain value: both buffers, modes, colours, titles,
// character sets, keyboard flags and the parser's partial state. Texts and byte lists are UTF-8
// and raw bytes.
struct TerminalCheckpoint {
    static constexpr std::int64_t currentVersion = 1;

    std::int64_t version = currentVersion;
    std::int64_t cols = 0;
    std::int64_t rows = 0;
    CheckpointBuffer normal;
    CheckpointBuffer alternate;
    bool activeAlternate = false;
    std::map<std::string, bool> modes;
    std::map<std::string, std::int64_t> integers;
    std::map<std::string, std::string> strings;
    // Title, icon title, terminal title and terminal icon stacks.
    std::vector<std::vector<std::string>> stringStacks;
    // The active table, then G0...G3; empty where no table is set.
    std::vector<std::optional<std::map<std::uint8_t, std::string>>> charsets;
    CheckpointAttribute attribute;
    // Foreground, background, the cursor colour when set, then the 16 installed colours, the 256
    // default colours and the 256 current colours; each red, green, blue.
    std::vector<std::vector<std::uint16_t>> colors;
    std::vector<std::int64_t> keyboardFlags;
    std::vector<std::vector<std::int64_t>> keyboardStacks;
    std::uint8_t parserState = 0;
    // OSC text, APC text, intermediates, parameter text.
    std::vector<std::vector<std::uint8_t>> parserBuffers;
    std::vector<std::int64_t> parserParameters;
    std::vector<std::uint8_t> utf8;
    std::map<std::int64_t, std::vector<std::uint16_t>> specialColors;
    std::vector<CheckpointAttribute> attributes;

    bool operator==(const TerminalCheckpoint &) const = default;

    // The keyed form stored in a property list (field names as keys, in declaration order).
    nlohmann::ordered_json toPlist() const;
    // Throws DecodeError for a missing key or a value of the wrong shape or range.
    static TerminalCheckpoint fromPlist(const nlohmann::ordered_json &plist);

    // Whether a decoded record is fit to restore: sizes, counts and ranges that restore and the
    // buffers rely on.
    bool valid() const;

    // "AWSN", the payload length (32-bit little-endian), then the binary property list as one
    // LZFSE stream. Throws CheckpointCodingError (coderInvalidValue) for a payload over 512 MiB.
    std::vector<std::uint8_t> encoded() const;
    // Reads `encoded()` output, or a bare property list. Throws CheckpointCodingError
    // (coderReadCorrupt) for an input over 64 MiB, a bad header or length, a stream that does not
    // give the declared length and a record that is not valid(); the property-list reader's
    // BinaryPlist::ReadError and the record's DecodeError pass through unchanged.
    static TerminalCheckpoint decode(std::span<const std::uint8_t> bytes);
};

// Whether a buffer record fits a terminal of `cols` by `rows` whose attribute table has
// `attributeCount` entries; `allowEmpty` admits a buffer with no lines.
bool checkpointBufferValid(const CheckpointBuffer &buffer, std::int64_t cols, std::int64_t rows,
                           std::int64_t attributeCount, bool allowEmpty);

// The two ways reading or writing a stored checkpoint fails on its own account. They carry no
// message beyond their name.
class CheckpointCodingError : public std::runtime_error {
public:
    enum class Code { coderReadCorrupt, coderInvalidValue };
    explicit CheckpointCodingError(Code code)
        : std::runtime_error(code == Code::coderReadCorrupt ? "coderReadCorrupt"
                                                            : "coderInvalidValue"),
          code_(code) {}
    Code code() const { return code_; }

private:
    Code code_;
};

} // namespace pictavo::term
