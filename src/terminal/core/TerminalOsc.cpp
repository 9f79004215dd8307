// Operating system commands: palette and dynamic colours, directory and document, hyperlinks,
// notifications and progress, the clipboard, prompt marks and inline images. Everything here
// reads program-supplied bytes: undecodable text, bad colour specs and out-of-range indices are
// dropped without a reply. Sizes are bounded by the parser's string limit.
#include "terminal/buffer/Buffer.h"
#include "terminal/buffer/BufferLine.h"
#include "terminal/core/OscRecords.h"
#include "terminal/core/Terminal.h"
#include "terminal/support/TerminalBase64.h"

#include "platform/Utf8.h"

#include <algorithm>
#include <charconv>
#include <map>

namespace pictavo::term {

namespace {

// A view over the caller's bytes, not a copy: it and the pieces split from it are valid only while
// those bytes live.
std::string_view textOf(ByteSpan data) {
    return {reinterpret_cast<const char *>(data.data()), data.size()};
}

bool isAscii(std::string_view text) {
    // The cast matters where char is signed: bytes from 0x80 up would be negative there and pass
    // the test.
    return std::all_of(text.begin(), text.end(), [](char c) { return (unsigned char)c < 0x80; });
}

// Returns a copy, so the result can be moved into terminal state and outlive the parser's bytes.
std::optional<std::string> decodeUtf8(ByteSpan data) {
    const auto text = textOf(data);
    if (!isValidUtf8(text))
        return std::nullopt;
    return std::string(text);
}

// With keepEmpty, positions are preserved: "a;;b" gives three pieces and empty text gives one
// empty piece. Without it, "a;;b" gives two and empty text gives none, so callers may read the
// front of each piece.
std::vector<std::string_view> split(std::string_view text, bool keepEmpty) {
    std::vector<std::string_view> out;
    std::size_t from = 0;
    while (true) {
        const auto at = text.find(';', from);
        const auto piece = text.substr(from, at == std::string_view::npos ? text.npos : at - from);
        if (keepEmpty || !piece.empty())
            out.push_back(piece);
        if (at == std::string_view::npos)
            break;
        from = at + 1;
    }
    return out;
}

// Empty text is not a number here, so a string starting with ';' doesn't count as having a numeric
// first field.
bool allDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A decimal integer with an optional sign, the whole text; absent when it is not one or does
// not fit.
std::optional<std::int64_t> parseDecimal(std::string_view text) {
    // from_chars accepts a minus sign but not a plus, so the plus is removed first.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || text.front() == '+')
        return std::nullopt;
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both checks are needed: ec catches overflow and missing digits, while the end pointer
    // catches trailing text such as "12x".
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

ByteSpan bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t *>(text.data()), text.size()};
}

} // namespace

// Walks "index;spec" pairs, where a spec of '?' asks for the current colour. With offset 0,
// "1;red;2;?" sets entry 1 and then answers for entry 2. Pairs before a bad one have already taken
// effect when the walk stops.
void Terminal::oscChangeOrQueryColorIndex(ByteSpan data, std::int64_t indexOffset) {
    const auto text = textOf(data);
    std::size_t at = 0;
    while (at < text.size()) {
        const auto semi = text.find(';', at);
        if (semi == std::string_view::npos)
            return;
        const std::int64_t j =
            indexOffset + EscapeSequenceParser::parseInt(bytesOf(text.substr(at, semi - at)));
        // Special colours are keyed from 256 up, and only a caller passing offset 256 can reach
        // them; with offset 0 an index of 300 is out of range.
        const bool special = j >= 256 && j <= 511 && indexOffset == 256;
        if (!(j >= 0 && j <= 255) && !special)
            return;
        at = semi + 1;
        if (at < text.size() && text[at] == '?') {
            Color color;
            if (!special) {
                color = palette_.ansiColors[std::size_t(j)];
            } else {
                auto it = palette_.specialColors.find(j);
                // A special colour that was never set is reported as the foreground colour.
                color = it != palette_.specialColors.end() ? it->second : foregroundColor_;
            }
            const std::int64_t number = special ? j - 240 : j;
            sendResponse(oscIntroducer() + "4;" + std::to_string(number) + ";" +
                         color.formatAsXcolor() + stringTerminator());
            at += 1;
            if (at < text.size() && text[at] == ';')
                at += 1;
            continue;
        }
        const auto end = text.find(';', at);
        const auto spec = text.substr(at, end == std::string_view::npos ? text.npos : end - at);
        // A spec that doesn't parse skips just its own pair, unlike a bad index, which ends the
        // whole command.
        if (auto color = Color::parseColor(spec)) {
            if (!special) {
                palette_.ansiColors[std::size_t(j)] = *color;
                if (auto d = delegate())
                    d->colorChanged(*this, j);
            } else {
                palette_.specialColors[j] = *color;
            }
        }
        if (end == std::string_view::npos)
            return;
        at = end + 1;
    }
}

void Terminal::oscResetColor(ByteSpan data) {
    auto reset = [&](std::int64_t n) {
        palette_.ansiColors[std::size_t(n)] = palette_.defaultAnsiColors[std::size_t(n)];
        if (auto d = delegate())
            d->colorChanged(*this, n);
    };
    if (data.empty()) {
        palette_.ansiColors = palette_.defaultAnsiColors;
        // nullopt tells the delegate that the whole palette changed, in place of 256 separate
        // calls.
        if (auto d = delegate())
            d->colorChanged(*this, std::nullopt);
        return;
    }
    const auto text = textOf(data);
    if (!isAscii(text))
        return;
    // Several entries can be reset at once: "1;2" restores both, with a delegate call for each.
    // Numbers outside 0-255 are passed over and the rest still handled.
    for (auto piece : split(text, false)) {
        const auto n = parseDecimal(piece);
        if (!n)
            reset(0);
        else if (*n >= 0 && *n <= 255)
            reset(*n);
    }
}

void Terminal::oscResetSpecialColor(ByteSpan data) {
    if (data.empty()) {
        palette_.specialColors.clear();
        return;
    }
    // Uses the same 256-based keys as the setter. Erasing an absent key does nothing, and later
    // queries for an erased one fall back to the foreground.
    for (auto piece : split(textOf(data), false))
        palette_.specialColors.erase(256 + EscapeSequenceParser::parseInt(bytesOf(piece)));
}

// Slots 0, 1 and 2 are foreground, background and cursor, matching commands 10, 11 and 12. Each
// further piece moves to the next slot, so startAt 0 with "red;blue" sets foreground and
// background; pieces past the cursor slot are ignored.
void Terminal::oscSetColors(ByteSpan data, std::int64_t startAt) {
    const auto pieces = split(textOf(data), false);
    if (pieces.empty())
        return;
    auto d = delegate();
    // Read once before the loop, so the answers use the colours as they were on entry even when an
    // earlier piece has changed the foreground.
    const auto [fg, bg] = d ? d->getColors(*this) : std::pair{foregroundColor_, backgroundColor_};
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const std::int64_t slot = startAt + std::int64_t(k);
        if (slot > 2)
            break;
        const auto piece = pieces[k];
        if (piece.front() == '?') {
            // value_or returns by value, so the whole conditional yields a temporary, and binding
            // it to the const reference keeps it alive until the reply is built.
            const Color &c = slot == 0 ? fg : slot == 1 ? bg : cursorColor_.value_or(fg);
            sendResponse(oscIntroducer() + std::to_string(10 + slot) + ";" + c.formatAsXcolor() +
                         stringTerminator());
            continue;
        }
        const auto color = Color::parseColor(piece);
        if (!color)
            continue;
        // The delegate hears each change twice: once from the property's change handling and
        // once directly. The direct call runs with the property's re-entrancy flag raised, so a
        // delegate that stores the colour back on the terminal is not told a third time.
        auto tellAgain = [&](bool &guard, auto call) {
            auto dd = delegate();
            if (!dd)
                return;
            // The old flag value is restored, not simply cleared, so a call made while the flag
            // was already raised leaves it raised.
            const bool was = guard;
            guard = true;
            call(*dd);
            guard = was;
        };
        if (slot == 0) {
            setForegroundColor(*color);
            tellAgain(settingFgColor,
                      [&](TerminalDelegate &dd) { dd.setForegroundColor(*this, *color); });
        } else if (slot == 1) {
            setBackgroundColor(*color);
            tellAgain(settingBgColor,
                      [&](TerminalDelegate &dd) { dd.setBackgroundColor(*this, *color); });
        } else {
            setCursorColor(*color);
            tellAgain(settingCursorColor,
                      [&](TerminalDelegate &dd) { dd.setCursorColor(*this, *color); });
        }
    }
}

// Without a delegate that accepts the process, nothing is stored and nothing is reported. The text
// is stored before the callback, so the delegate can already read the new value.
void Terminal::oscSetHostLocation(ByteSpan data, HostLocation which) {
    auto d = delegate();
    if (!d || !d->isProcessTrusted(*this))
        return;
    auto text = decodeUtf8(data);
    if (!text)
        return;
    if (which == HostLocation::document) {
        reports_.hostCurrentDocument = std::move(*text);
        d->hostCurrentDocumentUpdated(*this);
    } else {
        reports_.hostCurrentDirectory = std::move(*text);
        d->hostCurrentDirectoryUpdated(*this);
    }
}

// A lone ';' closes the link; other data opens one by recording the cursor's place and the
// payload. Cells are marked only at the close, when the extent is known. The start row includes
// yBase, making it an index into the buffer's lines instead of a screen row.
void Terminal::oscHyperlink(ByteSpan data) {
    if (!(data.size() == 1 && data[0] == ';')) {
        const auto text = textOf(data);
        hyperLinkTracking = HyperLinkTracking{buffer->x(), buffer->y() + buffer->yBase(),
                                              isAscii(text) ? std::string(text) : std::string()};
        return;
    }
    if (!hyperLinkTracking)
        return;
    const HyperLinkTracking link = std::move(*hyperLinkTracking);
    // Tracking ends before the payload is stored, so a full store still closes the link and merely
    // leaves its cells unmarked.
    hyperLinkTracking.reset();
    const auto atom = storeLinkPayload(link.payload);
    if (!atom)
        return;
    const std::int64_t cursorRow = buffer->y() + buffer->yBase();
    auto &lines = buffer->lines();
    for (std::int64_t row = link.startY; row <= cursorRow; ++row) {
        // The recorded range may not match the lines the buffer holds now, so rows outside it are
        // skipped before indexing.
        if (row < 0 || row >= lines.count())
            continue;
        // Only the first row starts at the recorded column. For a link from row 10, column 5 to
        // row 12, row 11 starts at column 0 and runs to the right margin, or to the last column
        // when margin mode is off.
        const std::int64_t first = row == link.startY ? std::min(cols_ - 1, link.startX) : 0;
        const std::int64_t last = row == cursorRow    ? std::min(cols_ - 1, buffer->x())
                                  : modes_.marginMode ? buffer->marginRight()
                                                      : cols_ - 1;
        if (first >= last)
            continue;
        BufferLine &line = lines[row];
        for (std::int64_t c = first; c <= last && c < line.count(); ++c) {
            CharData cell = line[c];
            cell.setPayload(*atom);
            line.setCell(c, cell);
        }
    }
}

std::optional<TinyAtom> Terminal::storeLinkPayload(const std::string &payload) {
    if (auto atom = payloadStore_.lookup(payload))
        return atom;
    // Full: free the codes no cell refers to any more, then try once more. Checkpoints keep a
    // link's text, not its code, so the cells of the two buffers (scrollback included) are all
    // that can still refer to one.
    if (!payloadStore_.collectionDue())
        return std::nullopt;
    collectPayloads();
    return payloadStore_.lookup(payload);
}

// Marks the codes in use, then frees the rest. Both buffers must be scanned, or cells in the
// inactive one would keep codes that had been freed. A code not yet written to a cell counts as
// unused.
void Terminal::collectPayloads() {
    PayloadLiveSet live;
    normalBuffer_->collectPayloadCodes(live);
    altBuffer_->collectPayloadCodes(live);
    payloadStore_.collect(live);
}

// Drops the parameters before the first ';' and keeps the rest whole: "id=a;x;y" gives "x;y".
std::optional<std::string> Terminal::parseHyperlinkPayload(std::string_view payload) {
    const auto semi = payload.find(';');
    if (semi == std::string_view::npos)
        return std::nullopt;
    return std::string(payload.substr(semi + 1));
}

// Reads "4;state;value", keeping empty fields so the positions hold. "4;1;250" is capped at 100,
// while a value that isn't a number rejects the whole report.
std::optional<ProgressReport> Terminal::parseProgressReport(ByteSpan data) const {
    const auto text = textOf(data);
    if (!isAscii(text))
        return std::nullopt;
    const auto pieces = split(text, true);
    if (pieces.size() < 2 || pieces[0] != "4")
        return std::nullopt;
    if (pieces[1].size() != 1 || !allDigits(pieces[1]))
        return std::nullopt;
    const auto state = ProgressReport::stateFromRaw(pieces[1][0] - '0');
    if (!state)
        return std::nullopt;
    ProgressReport report;
    report.state = *state;
    if (pieces.size() > 2 && !pieces[2].empty()) {
        const auto value = parseDecimal(pieces[2]);
        if (!value)
            return std::nullopt;
        // For remove, the value must still parse but is then dropped.
        if (report.state != ProgressReport::State::remove)
            report.progress = std::uint8_t(std::clamp<std::int64_t>(*value, 0, 100));
    } else if (report.state == ProgressReport::State::set) {
        report.progress = 0;
    }
    return report;
}

// Free text becomes a notification with an empty title. "4;1;50" is left alone because its first
// field is all digits, while "Done; 3 files" is shown, and so is a bare "42", which has no ';'.
void Terminal::oscNotification9(ByteSpan data) {
    const auto text = decodeUtf8(data);
    if (!text || text->empty())
        return;
    const auto semi = text->find(';');
    if (semi != std::string::npos && allDigits(std::string_view(*text).substr(0, semi)))
        return; // another OSC 9 subcommand
    if (auto d = delegate())
        d->notify(*this, std::string(), *text);
}

void Terminal::oscNotification(ByteSpan data) {
    const auto text = decodeUtf8(data);
    if (!text)
        return;
    const auto pieces = split(*text, true);
    if (pieces.size() <= 2 || pieces[0] != "notify")
        return;
    // The body may itself contain ';', so the pieces from the third on are joined again:
    // "notify;Build;a;b" has title "Build" and body "a;b".
    std::string body;
    for (std::size_t i = 2; i < pieces.size(); ++i) {
        if (i > 2)
            body += ';';
        body += pieces[i];
    }
    if (auto d = delegate())
        d->notify(*this, std::string(pieces[1]), body);
}

void Terminal::oscClipboard(ByteSpan data) {
    const auto text = textOf(data);
    const auto semi = text.find(';');
    if (semi == std::string_view::npos)
        return;
    std::string selection(text.substr(0, semi));
    // The selection is echoed in the reply to a read, so an empty or non-ASCII one is replaced by
    // "c".
    if (selection.empty() || !isAscii(selection))
        selection = "c";
    const auto content = text.substr(semi + 1);
    auto d = delegate();
    if (content == "?") {
        if (!d)
            return;
        // No reply is sent when the delegate returns nothing, so the host can decline a read.
        if (auto bytes = d->clipboardRead(*this))
            sendResponse(oscIntroducer() + "52;" + selection + ";" + base64Encode(*bytes) +
                         stringTerminator());
        return;
    }
    // A write hands over only the decoded bytes, not the selection: ";aGk=" passes on "hi".
    // Content that isn't valid base64 changes nothing.
    auto bytes = base64Decode(content);
    if (bytes && d)
        d->clipboardCopy(*this, *bytes);
}

void Terminal::oscPromptMarker(ByteSpan data) {
    const auto text = decodeUtf8(data);
    if (!text || text->empty())
        return;
    PromptMarker marker;
    // Only the first character picks the kind; for A, B and C whatever follows is ignored.
    switch ((*text)[0]) {
    case 'A':
        marker.kind = PromptMarker::Kind::promptStart;
        // Each new prompt brings back the default cursor shape.
        if (!isCurrentBufferAlternate() && defaultCursorStyle_ != options_.cursorStyle) {
            if (auto d = delegate())
                d->cursorStyleChanged(*this, defaultCursorStyle_);
            options_.cursorStyle = defaultCursorStyle_;
        }
        break;
    case 'B':
        marker.kind = PromptMarker::Kind::commandStart;
        break;
    case 'C':
        marker.kind = PromptMarker::Kind::commandExecuted;
        break;
    case 'D': {
        const auto pieces = split(*text, true);
        // Stays empty for "D", "D;" and a code that isn't a number; "D;1" gives 1. The marker is
        // sent in each case.
        std::optional<std::int64_t> exitCode;
        if (pieces.size() > 1 && !pieces[1].empty())
            exitCode = parseDecimal(pieces[1]);
        marker = PromptMarker::commandFinished(exitCode);
        break;
    }
    default:
        return;
    }
    if (auto d = delegate())
        d->promptMarker(*this, marker);
}

namespace {

// "k=v;k=v…": reading stops at the first segment without "=" or not in UTF-8.
std::map<std::string, std::string> parseKeyValues(std::string_view text) {
    std::map<std::string, std::string> out;
    for (auto segment : split(text, true)) {
        const auto eq = segment.find('=');
        if (eq == std::string_view::npos || !isValidUtf8(segment))
            break;
        // Only the first '=' separates, so a value may contain more of them, as padded base64
        // does. A repeated key keeps its last value.
        out[std::string(segment.substr(0, eq))] = std::string(segment.substr(eq + 1));
    }
    return out;
}

// Suffixes are tested before the bare number: "50%" is a percentage, "80px" is pixels and "40" is
// cells. A missing, malformed or out-of-range value such as "0" or "101%" falls back to automatic
// instead of failing the image.
ImageSizeRequest parseDimension(const std::map<std::string, std::string> &args,
                                const std::string &key) {
    const auto it = args.find(key);
    if (it == args.end() || it->second == "auto")
        return ImageSizeRequest::automatic();
    std::string_view value = it->second;
    auto inRange = [](std::optional<std::int64_t> n, std::int64_t hi) {
        return n && *n >= 1 && *n <= hi;
    };
    if (value.ends_with('%')) {
        const auto n = parseDecimal(value.substr(0, value.size() - 1));
        return inRange(n, 100) ? ImageSizeRequest::percent(*n) : ImageSizeRequest::automatic();
    }
    if (value.ends_with("px")) {
        const auto n = parseDecimal(value.substr(0, value.size() - 2));
        return inRange(n, 4095) ? ImageSizeRequest::pixels(*n) : ImageSizeRequest::automatic();
    }
    const auto n = parseDecimal(value);
    return inRange(n, 199) ? ImageSizeRequest::cells(*n) : ImageSizeRequest::automatic();
}

} // namespace

// Handles "key=value" content. "File=args:base64" with inline=1 becomes an image; other keys, and
// files not marked inline, go to the delegate as the raw bytes.
void Terminal::osciTerm2(ByteSpan data) {
    const auto text = textOf(data);
    const auto eq = text.find('=');
    if (eq == std::string_view::npos)
        return;
    const auto key = text.substr(0, eq);
    if (!isValidUtf8(key))
        return;
    auto d = delegate();
    auto passOn = [&] {
        if (d)
            d->iTermContent(*this, data);
    };
    if (key != "File") {
        passOn();
        return;
    }
    // The first ':' after the '=' ends the arguments; without one there is no image data and the
    // command is dropped.
    const auto colon = text.find(':', eq + 1);
    if (colon == std::string_view::npos)
        return;
    const auto args = parseKeyValues(text.substr(eq + 1, colon - eq - 1));
    const auto inlineArg = args.find("inline");
    if (args.empty() || inlineArg == args.end() || inlineArg->second != "1") {
        passOn();
        return;
    }
    const auto bytes = base64Decode(text.substr(colon + 1));
    // Leaving here on bad data comes before the checkpoint flag changes, so a broken image doesn't
    // turn checkpoints off.
    if (!bytes)
        return;
    const auto width = parseDimension(args, "width");
    const auto height = parseDimension(args, "height");
    supportsCheckpoint_ = false;
    const auto preserve = args.find("preserveAspectRatio");
    // The ratio is kept when the argument is absent; when present, any value but "1" turns it off.
    const bool preserveAspectRatio = preserve == args.end() || preserve->second == "1";
    if (d)
        d->createImage(*this, *bytes, width, height, preserveAspectRatio);
}

} // namespace pictavo::term
