// Mouse reports: the button-code arithmetic and the bytes of each wire encoding.
#include "terminal/core/Terminal.h"

#include <algorithm>

namespace pictavo::term {

// Builds the button part of a report. A release is the shared value 3, so it doesn't say which
// button went up; wheel buttons 4 and 5 become 64 and 65. Modifiers are added only when the mouse
// mode sends them: button 4 with control gives 64 + 16 = 80.
int Terminal::encodeButton(int button, bool release, bool shift, bool meta, bool control) const {
    int code = 0;
    if (release) {
        code = 3;
    } else {
        switch (button) {
        case 1:
            code = 1;
            break;
        case 2:
            code = 2;
            break;
        case 4:
            code = 64;
            break;
        case 5:
            code = 65;
            break;
        default:
            code = 0;
            break;
        }
    }
    if (sendsModifiers(mouseMode_))
        code += (shift ? 4 : 0) + (meta ? 8 : 0) + (control ? 16 : 0);
    return code;
}

// One value in the UTF-8 mouse encoding: two-byte forms up to 2047 (larger values are capped).
// Values below 128 are a single byte; a two-byte form for them would be an overlong sequence that
// UTF-8 decoders reject.
void Terminal::encodeMouseUtf(std::string &data, std::int64_t ch) {
    if (ch == 2047) {
        data += '\0';
        return;
    }
    if (ch >= 0 && ch <= 127) {
        data += char(ch);
        return;
    }
    const std::int64_t v = std::clamp<std::int64_t>(ch, 0, 2047);
    // The upper five bits go in the lead byte and the lower six in the continuation byte: 200
    // becomes 0xC3 0x88.
    data += char(0xC0 | (v >> 6));
    data += char(0x80 | (v & 0x3F));
}

// Takes zero-based cell positions; the cell encodings add 1 for the wire, while pixel positions go
// out as given.
std::string Terminal::mouseEventBytes(int buttonFlags, std::int64_t x, std::int64_t y,
                                      std::int64_t pixelX, std::int64_t pixelY) const {
    std::string out = csiIntroducer();
    switch (modes_.mouseProtocol) {
    case MouseProtocolEncoding::x10:
        out += 'M';
        // Each value is one byte offset by 32, so the top left cell is 33, 33. The clamp makes
        // columns from 222 on all report as 255.
        for (std::int64_t v : {std::int64_t(buttonFlags) + 32, x + 33, y + 33})
            out += char(std::uint8_t(std::clamp<std::int64_t>(v, 0, 255)));
        break;
    case MouseProtocolEncoding::utf8:
        out += 'M';
        encodeMouseUtf(out, std::int64_t(buttonFlags) + 32);
        encodeMouseUtf(out, x + 33);
        encodeMouseUtf(out, y + 33);
        break;
    case MouseProtocolEncoding::sgr:
    case MouseProtocolEncoding::sgrPixel: {
        // A release has both low bits set and bit 32 clear. Flags 7 (release with shift) give
        // button 4 and a final 'm', while 35 keeps its value and ends in 'M'.
        const bool release = (buttonFlags & 0x23) == 3;
        const int b = release ? buttonFlags & ~0x23 : buttonFlags;
        const bool pixels = modes_.mouseProtocol == MouseProtocolEncoding::sgrPixel;
        out += '<' + std::to_string(b) + ';' + std::to_string(pixels ? pixelX : x + 1) + ';' +
               std::to_string(pixels ? pixelY : y + 1) + (release ? 'm' : 'M');
        break;
    }
    case MouseProtocolEncoding::urxvt:
        // Decimal fields, but the button keeps the 32 offset: a plain release at the origin is
        // "35;1;1M".
        out += std::to_string(buttonFlags + 32) + ';' + std::to_string(x + 1) + ';' +
               std::to_string(y + 1) + 'M';
        break;
    }
    return out;
}

void Terminal::sendEvent(int buttonFlags, std::int64_t x, std::int64_t y, std::int64_t pixelX,
                         std::int64_t pixelY) {
    sendResponse(mouseEventBytes(buttonFlags, x, y, pixelX, pixelY));
}

void Terminal::sendEvents(int buttonFlags, std::int64_t x, std::int64_t y, std::int64_t pixelX,
                          std::int64_t pixelY, std::int64_t count) {
    if (count < 1)
        return;
    // The report is identical for each repeat, so it is built once and the whole run goes out in a
    // single response.
    const std::string one = mouseEventBytes(buttonFlags, x, y, pixelX, pixelY);
    std::string all;
    all.reserve(one.size() * std::size_t(count));
    for (std::int64_t i = 0; i < count; ++i)
        all += one;
    sendResponse(all);
}

} // namespace pictavo::term
