// Printing: UTF-8 decoding, character maps, column widths and grapheme clusters.
#include "terminal/buffer/Buffer.h"
#include "terminal/buffer/BufferLine.h"
#include "terminal/core/Terminal.h"
#include "terminal/support/GraphemeBreak.h"
#include "terminal/support/UnicodeUtil.h"

#include <algorithm>

namespace pictavo::term {

namespace {

// Zero width joiner and the text (VS15) and emoji (VS16) variation selectors. joinInto and
// printCluster test for them by value, because they change how a cell joins or how wide it is.
constexpr char32_t ZWJ = 0x200D, VS15 = 0xFE0E, VS16 = 0xFE0F;

// The first scalar of a UTF-8 string (a character-map entry); U+FFFD when it is malformed.
char32_t firstScalar(const std::string &text) {
    if (text.empty())
        return 0xFFFD;
    const auto b0 = std::uint8_t(text[0]);
    if (b0 < 0x80)
        return b0;
    const int len = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 0;
    if (len == 0 || int(text.size()) < len)
        return 0xFFFD;
    // The shift leaves the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four. E2 82 AC starts as 2, becomes 0x82 after the second byte and 0x20AC after the
    // third.
    char32_t c = b0 & (0x7F >> len);
    for (int i = 1; i < len; ++i)
        c = (c << 6) | (std::uint8_t(text[i]) & 0x3F);
    return c;
}

// The high nibble of the lead byte's class picks the range allowed for the second byte. Later
// bytes need no such table: handlePrint checks them against the plain range 80..BF.
bool secondByteValid(std::uint8_t firstClass, std::uint8_t b) {
    switch (firstClass >> 4) {
    case 1:
        return b >= 0xA0 && b <= 0xBF; // E0: no overlong form
    case 2:
        return b >= 0x80 && b <= 0x9F; // ED: no surrogate
    case 3:
        return b >= 0x90 && b <= 0xBF; // F0: no overlong form
    case 4:
        return b >= 0x80 && b <= 0x8F; // F4: nothing above U+10FFFF
    default:
        return b >= 0x80 && b <= 0xBF;
    }
}

} // namespace

// Keeps an unfinished sequence for the next handlePrint call. The caller has already stepped past
// the lead byte, so it is passed in and the bytes from idx onwards follow it.
void Terminal::ReadingBuffer::putback(std::uint8_t first) {
    // Built in a separate vector because at() may still be reading from putbackBuffer while the
    // bytes are gathered.
    std::vector<std::uint8_t> next;
    next.push_back(first);
    for (std::int64_t i = idx; i < count; ++i)
        next.push_back(at(i));
    putbackBuffer = std::move(next);
    // The span refers to the caller's bytes, so it is dropped here; what is still needed has been
    // copied.
    rest = {};
    count = std::int64_t(putbackBuffer.size());
    idx = count;
}

// Drops the held-back bytes that idx has passed and lets go of the caller's span. A held-back byte
// not yet read would stay at the front for the next run.
void Terminal::ReadingBuffer::done() {
    const auto pb = std::int64_t(putbackBuffer.size());
    if (idx >= pb)
        putbackBuffer.clear();
    else
        putbackBuffer.erase(putbackBuffer.begin(), putbackBuffer.begin() + idx);
    rest = {};
}

// Forgets a half-received sequence, so that its bytes are not joined to the input that comes after
// the reset.
void Terminal::resetPrintState() {
    readingBuffer.putbackBuffer.clear();
    readingBuffer.idx = 0;
}

// Builds a cell from the given attribute and the pen's current protection, of which the low two
// bits are kept. A negative size becomes 0.
CharData Terminal::makeCharData(const Attribute &attribute, std::int32_t code, int size) const {
    return CharData(attribute, code, size < 0 ? 0 : size,
                    pen_.currentCharProtection != 0 ? std::uint8_t(pen_.currentCharProtection & 3)
                                                    : std::uint8_t(0));
}

// Turns a cluster into the number a cell stores; character() is the way back. CR LF shares the
// code of a line feed, and an empty string gives 0.
std::int32_t Terminal::code(std::u32string_view ch) {
    if (ch.size() == 2 && ch[0] == '\r' && ch[1] == '\n')
        return 10;
    if (ch.empty())
        return 0;
    // One scalar of the Basic Multilingual Plane (one UTF-16 unit) is its own code; a scalar
    // above it is interned like any cluster. Printing stores single scalars by value itself.
    if (ch.size() == 1 && ch[0] <= 0xFFFF)
        return std::int32_t(ch[0]);
    const std::u32string key(ch);
    if (auto it = charToIndexMap.find(key); it != charToIndexMap.end())
        return it->second;
    // The maps only grow: past the cap a new cluster is kept as its first scalar.
    if (charToIndexMap.size() >= maxInternedClusters || lastCharIndex == INT32_MAX)
        return std::int32_t(ch[0]);
    // The two maps must be filled together: charToIndexMap lets an equal cluster reuse its number,
    // and indexToCharMap lets character() recover the text.
    const std::int32_t c = lastCharIndex++;
    charToIndexMap.emplace(key, c);
    indexToCharMap.emplace(c, key);
    return c;
}

// Codes up to 0x400000 stand for themselves and are not looked up in the map. A non-scalar or
// unknown code comes back as a space, so callers get a non-empty string.
std::u32string Terminal::character(std::int32_t code) const {
    if (code <= 0x400000) {
        if (CharData::isScalar(code))
            return std::u32string(1, char32_t(code));
        return U" ";
    }
    if (auto it = indexToCharMap.find(code); it != indexToCharMap.end())
        return it->second;
    return U" ";
}

// Finds the cell that a combining character at the cursor would attach to, as an absolute line
// index (yBase included) and a column. There is none at column 0, on an empty line or after a
// blank cell; the search does not go up to the previous line.
std::optional<std::pair<std::int64_t, std::int64_t>> Terminal::combiningTarget(Buffer &in) {
    const std::int64_t x = in.x();
    if (x <= 0)
        return std::nullopt;
    const std::int64_t lineIndex = in.y() + in.yBase();
    BufferLine &line = in.lines()[lineIndex];
    if (line.count() == 0)
        return std::nullopt;
    // Zero-width cells are stepped over to reach the character that owns them. With a wide
    // character in columns 4 and 5 and the cursor at 6, the search starts at 5 and ends at 4.
    std::int64_t col = x - 1;
    while (col > 0 && line[col].width() == 0)
        --col;
    const CharData &cell = line[col];
    if (cell.code() != 0 && cell.width() != 0)
        return std::make_pair(lineIndex, std::min(col, line.count() - 1));
    return std::nullopt;
}

// Writes one character at the cursor with the pen's attribute, at most two columns wide. The
// unnamed flag has no effect.
void Terminal::insertCell(char32_t code, int width, bool) {
    if (pen_.currentCharProtection != 0)
        pen_.anyProtectedWritten = true;
    buffer->insertCharacter(makeCharData(pen_.curAttr, std::int32_t(code), std::min(width, 2)));
}

// Makes a cell two columns wide and moves the cursor one to the right to match. The next column is
// overwritten with a zero-width cell of code 0, which combiningTarget later steps over, so the
// caller must make sure that col + 1 is on the screen.
void Terminal::widenCell(BufferLine &line, std::int64_t col, const CharData &target) {
    CharData wide = target;
    wide.setWidth(2);
    line.setCell(col, wide);
    line.setCell(col + 1, CharData(target.attribute(), 0, 0,
                                   pen_.currentCharProtection != 0
                                       ? std::uint8_t(pen_.currentCharProtection & 3)
                                       : 0));
    buffer->setX(buffer->x() + 1);
}

// Tries to add s to the cluster in the given cell; t is the width s would have alone. For "e"
// followed by U+0301 the cell gets the code of the two-scalar cluster, keeps width 1, and the
// cursor stays.
void Terminal::joinInto(std::int64_t lineIndex, std::int64_t col, char32_t s, int t) {
    BufferLine &line = buffer->lines()[lineIndex];
    const CharData target = line[col];
    std::u32string joined = character(target.code());
    const char32_t last = joined.empty() ? 0 : joined.back();
    joined.push_back(s);
    // When the result is too long or is not one cluster, s gets a cell of its own if it has a
    // width; otherwise it is dropped.
    if (joined.size() > maxClusterLength || !GraphemeBreak::isSingleCluster(joined)) {
        if (t != 0)
            insertCell(s, t, false);
        return;
    }
    if ((s == VS16 || s == VS15) && !UnicodeUtil::isVariationBase(last))
        return; // no presentation sequence for this base: the selector goes
    const int w = target.width();
    CharData updated = target;
    updated.setValue(code(joined), w);
    const bool nextColumnInside = col + 1 < cols_;
    // Both cases turn a narrow cell wide. With narrow regional indicators, the first one in column
    // 3 leaves the cursor at 4; the second joins it, the flag covers columns 3 and 4, and the
    // cursor goes to 5. In the last column there is no room, so the cell keeps its width.
    if (s == VS16 || (UnicodeUtil::isRegionalIndicator(s) && w == 1 &&
                      options_.regionalIndicatorWidth == RegionalIndicatorWidth::narrow)) {
        if (w != 2 && nextColumnInside) {
            line.setCell(col, updated);
            widenCell(line, col, updated);
        } else {
            line.setCell(col, updated);
        }
    } else if (s == VS15) {
        // Text presentation is one column wide, so the cursor gives back the column that a wide
        // base had taken.
        updated.setWidth(1);
        line.setCell(col, updated);
        if (w == 2)
            buffer->setX(std::max<std::int64_t>(0, buffer->x() - 1));
    } else {
        line.setCell(col, updated);
    }
    updateRange(*buffer, lineIndex - buffer->yBase());
}

// Decides whether s joins the cell before the cursor or starts a new one. A negative width prints
// nothing, and a zero-width character with no cell to join is dropped.
void Terminal::printCluster(char32_t s, int width) {
    int t = width;
    if (t < 0)
        return;
    if (options_.ambiguousCharsAreWide && t == 1 && UnicodeUtil::isAmbiguous(s))
        t = 2;
    const bool ri = UnicodeUtil::isRegionalIndicator(s);
    if (options_.regionalIndicatorWidth == RegionalIndicatorWidth::narrow && t == 2 && ri)
        t = 1;
    const auto target = combiningTarget(*buffer);
    if (t == 0 || UnicodeUtil::isCombineCandidate(s)) {
        if (!target) {
            if (t != 0)
                insertCell(s, t, false);
            return;
        }
        joinInto(target->first, target->second, s, t);
        return;
    }
    if (!target) {
        insertCell(s, t, false);
        return;
    }
    const std::int32_t targetCode = buffer->lines()[target->first][target->second].code();
    // Other codes below 0x10000 are single characters that can be neither a regional indicator nor
    // a cluster ending in a joiner, so the text lookup is skipped for them.
    if (targetCode == std::int32_t(ZWJ) || targetCode >= 0x10000) {
        const std::u32string c = character(targetCode);
        if (!c.empty() && c.back() == ZWJ) {
            joinInto(target->first, target->second, s, t);
            return;
        }
        // The size test pairs indicators two by two: after a finished flag the cell holds two
        // scalars, so a third indicator starts a new cell.
        if (ri && c.size() == 1 && UnicodeUtil::isRegionalIndicator(c[0])) {
            joinInto(target->first, target->second, s, t);
            return;
        }
    }
    insertCell(s, t, false);
}

// Decodes a run of bytes and prints it at the cursor. Plain ASCII is handed to the buffer in one
// piece; other runs go byte by byte through the loop, preceded by bytes held back from the
// previous call.
void Terminal::handlePrint(ByteSpan run) {
    Buffer &b = *buffer;
    ReadingBuffer &rb = readingBuffer;

    if (!pen_.charset && rb.putbackBuffer.empty() && pen_.currentCharProtection == 0) {
        bool plain = true;
        for (std::uint8_t c : run)
            if (c >= 0x7F || c < 0x20) {
                plain = false;
                break;
            }
        if (plain) {
            updateRange(b, b.y());
            const std::string_view text(reinterpret_cast<const char *>(run.data()), run.size());
            // If the count differs from the run's length, the loop below takes the run again from
            // its first byte.
            if (b.insertAsciiRun(text, pen_.curAttr) == std::int64_t(run.size())) {
                updateRange(b, b.y());
                return;
            }
        }
    }

    rb.rest = run;
    rb.count = std::int64_t(rb.putbackBuffer.size() + run.size());
    rb.idx = 0;
    // The cursor's row is marked both before and after the loop, because printing can leave the
    // cursor on another row.
    updateRange(*buffer, buffer->y());

    while (rb.idx < rb.count) {
        const std::uint8_t byte = rb.at(rb.idx++);
        const std::uint8_t cls = UnicodeUtil::first[byte];
        // These classes are handled as single bytes with no continuation. A character-map entry
        // replaces the byte with its first scalar, one column wide; a byte without a width prints
        // nothing.
        if (cls == 0xF0 || cls == 0xF1) {
            if (byte <= 0x7E && pen_.charset) {
                if (auto it = pen_.charset->find(byte); it != pen_.charset->end()) {
                    const char32_t mapped = firstScalar(it->second);
                    insertCell(char32_t(code(std::u32string_view(&mapped, 1))), 1, true);
                    continue;
                }
            }
            const int w = UnicodeUtil::bmpWidth(byte);
            if (w >= 1)
                insertCell(byte, w, false);
            continue;
        }
        // The low nibble of the class is the length of the whole sequence, so a class ending in 3
        // needs two more bytes.
        const int need = (cls & 0x0F) - 1;
        const std::int64_t available = std::min<std::int64_t>(need, rb.count - rb.idx);
        // Continuation bytes are taken only while they can continue the sequence: a byte that
        // cannot is left for the loop to handle on its own, so a cut-off sequence never
        // swallows the text after it.
        char32_t s = byte & (0x7F >> (need + 1));
        int taken = 0;
        while (taken < available) {
            const std::uint8_t c = rb.at(rb.idx + taken);
            if (!(taken == 0 ? secondByteValid(cls, c) : (c >= 0x80 && c <= 0xBF)))
                break;
            s = (s << 6) | (c & 0x3F);
            ++taken;
        }
        // What arrived so far is valid but the run ended early. If it ends in E2 82, both bytes
        // are held back, and a next run starting with AC completes U+20AC.
        if (taken == available && available < need) {
            rb.putback(byte);
            return;
        }
        rb.idx += taken;
        // E2 82 41 prints the character of E2 and then "A"; the 82 is gone.
        if (taken < need) {
            // The first byte shows as its Latin-1 character; the continuation bytes it took go.
            const int w = UnicodeUtil::bmpWidth(byte);
            if (w >= 1)
                insertCell(byte, w, false);
            continue;
        }
        const int w = UnicodeUtil::width(s);
        // Ordinary characters skip the cluster logic unless the cell to the left could take them
        // in: a joiner, an interned cluster or a regional indicator. The width rule for ambiguous
        // characters is repeated here because this path bypasses printCluster, which is given the
        // unadjusted w and applies the rule itself.
        if (w >= 1 && !UnicodeUtil::isRegionalIndicator(s) && !UnicodeUtil::isCombineCandidate(s)) {
            int width = w;
            if (width == 1 && options_.ambiguousCharsAreWide && UnicodeUtil::isAmbiguous(s))
                width = 2;
            const auto target = combiningTarget(*buffer);
            if (target) {
                const std::int32_t tc = buffer->lines()[target->first][target->second].code();
                if (tc == std::int32_t(ZWJ) || tc > 0x400000 ||
                    UnicodeUtil::isRegionalIndicator(char32_t(tc))) {
                    printCluster(s, w);
                    continue;
                }
            }
            insertCell(s, width, false);
            continue;
        }
        printCluster(s, w);
    }
    updateRange(*buffer, buffer->y());
    rb.done();
}

} // namespace pictavo::term
