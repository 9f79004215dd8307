// What the terminal does with every control character and sequence the parser recognises.
// Operations that are not available yet reach `Terminal::notBuiltYet` and the parser's
// unknown-sequence fallbacks, never a silent success.
#include "terminal/core/SequenceDispatch.h"
#include "terminal/buffer/Buffer.h"
#include "terminal/buffer/BufferLine.h"
#include "terminal/core/Terminal.h"
#include "terminal/graphics/KittyGraphics.h"
#include "terminal/graphics/SixelDcsHandler.h"
#include "terminal/parser/EscapeSequenceParser.h"
#include "terminal/support/Diagnostics.h"

#include "platform/Utf8.h"

#include <cstdio>
#include <string>

namespace pictavo::term {

namespace {

// A byte taken as a Unicode scalar (bytes from 0x80 up show as Latin-1), as UTF-8.
std::string byteChar(std::uint8_t b) {
    std::string out;
    if (b < 0x80) {
        out += char(b);
    } else {
        // Values from 0x80 to 0xFF need two UTF-8 bytes: 0xE9 gives 0xC3 (0xC0 | 3) and 0xA9 (0x80
        // | 0x29).
        out += char(0xC0 | (b >> 6));
        out += char(0x80 | (b & 0x3F));
    }
    return out;
}

} // namespace

// Installs the parser's hooks for input that nothing else handles. Each one tests silentLog when
// it is called, not when it is installed, so a later change of the mode takes effect at once, and
// the message text is built only if it will be logged.
void Terminal::configureParser() {
    EscapeSequenceParser &p = parser_;
    p.csiHandlerFallback = [this](std::span<const std::int64_t> pars, ByteSpan collect,
                                  std::uint8_t final) {
        if (!modes_.silentLog)
            log("Ansiwork: Unknown CSI Code (collect=" + byteListText(collect) +
                " code=" + byteChar(final) + " pars=" + paramListText(pars) + ")");
    };
    p.escHandlerFallback = [this](ByteSpan collect, std::uint8_t final) {
        if (!modes_.silentLog)
            log("Ansiwork: Unknown ESC Code: ESC + " + byteChar(final) +
                " txt=" + byteListText(collect));
    };
    // Logs the code alone; the payload, which may be long, stays out of the message.
    p.oscHandlerFallback = [this](std::int64_t code, ByteSpan) {
        if (!modes_.silentLog)
            log("Ansiwork: Unknown OSC code: " + std::to_string(code));
    };
    p.apcHandlerFallback = [this](std::uint8_t command, ByteSpan) {
        if (!modes_.silentLog)
            log("Ansiwork: Unknown APC code: " + byteChar(command));
    };
    // Only reports the error: the parsing state is passed by reference but left as it was.
    p.errorHandler = [this](ParsingState &state) {
        if (!modes_.silentLog)
            log("Ansiwork: Parsing error, state: " + state.description());
    };
}

void SequenceDispatch::print(ByteSpan run) {
    // The buffer's repaint tracking is told before the text is handled. Every entry point here
    // that handles input does this first, with a call that depends on the kind of input: this one
    // for text and control characters, others for CSI and for the remaining sequences.
    t.activeBuffer().repaintOverflowDisarmIfPending();
    t.handlePrint(run);
}

void SequenceDispatch::resetPrintState() {
    t.resetPrintState();
}

void SequenceDispatch::execute(std::uint8_t code) {
    t.activeBuffer().repaintOverflowDisarmIfPending();
    switch (code) {
    case 0x07:
        // Without a delegate the bell is dropped.
        if (auto d = t.delegate())
            d->bell(t);
        break;
    case 0x08:
        t.cmdBackspace();
        break;
    case 0x09:
        t.cmdTab();
        break;
    // Line feed, vertical tab and form feed all act as a line feed.
    case 0x0A:
    case 0x0B:
    case 0x0C:
        // The quick path is tried first and reports whether it did the work; false hands the line
        // feed to the general routine, so exactly one of them completes it.
        if (!t.fastLineFeed())
            t.cmdLineFeedBasic();
        break;
    case 0x0D:
        t.carriageReturn();
        break;
    // SO selects G1 and SI, the next case, selects G0.
    case 0x0E:
        t.setgLevel(1);
        break;
    case 0x0F:
        t.setgLevel(0);
        break;
    // From here on come the 8-bit C1 controls: IND, NEL and HTS, which match ESC D, ESC E and ESC
    // H below.
    case 0x84:
        t.cmdIndex();
        break;
    case 0x85:
        t.cmdIndex();
        t.carriageReturn();
        break;
    case 0x88:
        t.cmdTabSet();
        break;
    // Other control characters are ignored without a log entry, unlike unknown sequences.
    default:
        break;
    }
}

// Splits on the number of intermediate bytes: none, exactly one, or more. Recognised sequences
// return directly; whatever breaks out of the inner switches, or has two or more intermediates,
// ends at the fallback on the last line.
void SequenceDispatch::escDispatch(ByteSpan collect, std::uint8_t code) {
    auto fallback = [&] {
        if (t.parser().escHandlerFallback)
            t.parser().escHandlerFallback(collect, code);
    };
    t.activeBuffer().repaintOverflowNoteNonCSISequence();
    if (collect.empty()) {
        switch (code) {
        // DECBI, the back index; ESC 9 is its forward counterpart, and the flag tells columnIndex
        // which one is meant.
        case '6':
            t.columnIndex(true);
            return;
        case '7':
            t.cmdSaveCursor({});
            return;
        case '8':
            t.cmdRestoreCursor({});
            return;
        case '9':
            t.columnIndex(false);
            return;
        case 'H':
            t.cmdTabSet();
            return;
        case 'M':
            t.reverseIndex();
            return;
        // DECID takes the same path as CSI c without parameters.
        case 'Z':
            t.cmdSendDeviceAttributes({}, {});
            return;
        case '=':
            t.modes().applicationKeypad = true;
            return;
        case '>':
            t.modes().applicationKeypad = false;
            return;
        case 'D':
            t.cmdIndex();
            return;
        case 'E':
            t.cmdIndex();
            t.carriageReturn();
            return;
        // SPA starts a protected area: it switches to ISO protection and sets bit 2 for characters
        // written from now on.
        case 'V':
            t.pen().charProtectionMode = CharProtectionMode::iso;
            t.pen().currentCharProtection |= 2;
            return;
        // EPA clears bit 2 alone, so 3 becomes 1, and leaves the protection mode at ISO.
        case 'W':
            t.pen().currentCharProtection &= std::uint8_t(~2u);
            return;
        // The second half of a string terminator (ESC \). It needs no action, but must be accepted
        // here so that it is not logged as unknown.
        case '\\':
            return;
        // RIS resets the parser as well as the terminal.
        case 'c':
            t.parser().reset();
            t.resetToInitialState(true);
            return;
        // The left and right locking shifts share one level here, so ESC n and ESC } give the same
        // result, as do ESC o and ESC |.
        case 'n':
        case '}':
            t.setgLevel(2);
            return;
        case 'o':
        case '|':
            t.setgLevel(3);
            return;
        case '~':
            t.setgLevel(1);
            return;
        default:
            fallback();
            return;
        }
    }
    if (collect.size() == 1) {
        const std::uint8_t i = collect[0];
        switch (i) {
        case '(':
        case ')':
        case '*':
        case '+':
        case '-':
        case '.':
        case '/':
            // The charset is looked up before anything changes, so an unknown designation leaves
            // the current sets alone and reaches the fallback. The intermediate `i` tells
            // selectCharset which G set to fill.
            if (CharSets::find(code)) {
                t.selectCharset(i, code);
                return;
            }
            break;
        case '#':
            switch (code) {
            // DECDHL draws one double-height line as two rows: ESC # 3 marks the top half, ESC # 4
            // the bottom half.
            case '3':
                t.setLineRenderMode(BufferLine::RenderLineMode::doubledTop);
                return;
            case '4':
                t.setLineRenderMode(BufferLine::RenderLineMode::doubledDown);
                return;
            case '5':
                t.setLineRenderMode(BufferLine::RenderLineMode::single);
                return;
            case '6':
                t.setLineRenderMode(BufferLine::RenderLineMode::doubleWidth);
                return;
            case '8':
                t.cmdScreenAlignmentPattern();
                return;
            default:
                break;
            }
            break;
        case '%':
            // Both ESC % @ and ESC % G go back to level 0 and give it a null charset.
            if (code == 0x40 || code == 'G') {
                t.setgLevel(0);
                t.setgCharset(0, nullptr);
                return;
            }
            break;
        case ' ':
            // S7C1T: replies use 7-bit controls (ESC plus a letter). ESC SP G chooses the 8-bit
            // forms.
            if (code == 'F') {
                t.modes().cc.send8bit = false;
                return;
            }
            if (code == 'G') {
                t.modes().cc.send8bit = true;
                return;
            }
            break;
        default:
            break;
        }
    }
    fallback();
}

// Chooses the command by the final byte. The intermediates and prefixes in `collect` are compared
// only where one final has several meanings, or are passed on for the command to judge. Each case
// returns, so the fallback sees only final bytes with no case of their own.
void SequenceDispatch::csiDispatch(std::uint8_t code, std::span<const std::int64_t> pars,
                                   ByteSpan collect) {
    auto fallback = [&] {
        if (t.parser().csiHandlerFallback)
            t.parser().csiHandlerFallback(pars, collect, code);
    };
    t.activeBuffer().repaintOverflowObserveCSI(code, pars, collect);
    // A view over the collected bytes, not a copy, so it must not outlive this call.
    const std::string_view inter(reinterpret_cast<const char *>(collect.data()), collect.size());
    const std::int64_t n = Terminal::countParam(pars);
    Buffer &b = t.activeBuffer();
    switch (code) {
    case 's':
        // Values other than 0 and 1 leave the setting unchanged, but the sequence still counts as
        // handled.
        if (inter == ">") {
            // Shift-escape option of mouse reporting.
            if (pars.empty() || pars[0] == 0)
                t.modes().mouseShiftCapture = false;
            else if (pars[0] == 1)
                t.modes().mouseShiftCapture = true;
            return;
        }
        if (!collect.empty())
            return;
        // CSI s has two meanings: with margin mode on it sets the left and right margins
        // (DECSLRM), otherwise it saves the cursor.
        if (t.modes().marginMode)
            t.cmdSetMargins(pars, collect);
        else
            t.cmdSaveCursor(collect);
        return;
    case 'T':
        // Clears title modes; CSI > t below passes true to set them.
        if (inter == ">")
            t.cmdXtermTitleMode(pars, false);
        else if (collect.empty())
            t.cmdScrollDown(pars);
        return;
    case 0x40:
        t.cmdInsertChars(pars);
        return;
    case 'A':
        t.cursorUp(n);
        return;
    case 'B':
        t.cursorDown(n);
        return;
    case 'C':
        // Uses the parameter as given: an absent list means 1, but an explicit 0 reaches
        // cursorForward as 0. CSI D does the same.
        t.cursorForward(pars.empty() ? 1 : pars[0]);
        return;
    case 'D':
        t.cursorBackward(pars.empty() ? 1 : pars[0]);
        return;
    case 'E':
        t.cursorDown(n);
        // CNL and CPL return to the left margin rather than to a fixed column 0; a negative margin
        // leaves the column as it is.
        if (b.marginLeft() >= 0)
            b.setX(b.marginLeft());
        return;
    case 'F':
        t.cursorUp(n);
        if (b.marginLeft() >= 0)
            b.setX(b.marginLeft());
        return;
    case 'G':
    case '`':
        t.cursorToColumn(n);
        return;
    case 'H':
        t.cmdCursorPosition(pars);
        return;
    case 'f':
        t.cmdHVPosition(pars);
        return;
    case 'I':
        t.cmdCursorForwardTab(pars);
        return;
    case 'Z':
        t.cmdCursorBackwardTab(pars);
        return;
    case 'J':
        t.cmdEraseInDisplay(pars, collect);
        return;
    case 'K':
        t.cmdEraseInLine(pars, collect);
        return;
    case 'L':
        t.cmdInsertLines(pars);
        return;
    case 'M':
        t.cmdDeleteLines(pars);
        return;
    case 'P':
        t.cmdDeleteChars(pars);
        return;
    case 'S':
        t.cmdScrollUp(pars);
        return;
    case 'X':
        t.cmdEraseChars(pars);
        return;
    case 'a':
        // Stops at the last column: with 80 columns, x 78 and n 5 the sum 83 is too far, so x
        // becomes 79.
        b.setX(b.x() + n >= t.cols() ? t.cols() - 1 : b.x() + n);
        return;
    case 'b':
        t.cmdRepeatPrecedingCharacter(pars);
        return;
    case 'c':
        t.cmdSendDeviceAttributes(pars, collect);
        return;
    case 'd':
        t.cursorToRow(n);
        return;
    case 'e':
        // Stops at the last screen row and ignores the scroll region: with 24 rows, y 20 and n 10
        // give 23.
        b.setY(std::min(b.y() + n, t.rows() - 1));
        // An x equal to cols lies just past the last cell, so it steps back onto it: 80 becomes 79
        // on an 80-column screen.
        if (b.x() >= t.cols())
            b.setX(b.x() - 1);
        return;
    case 'g':
        t.cmdTabClear(pars);
        return;
    case 'h':
        t.cmdSetMode(pars, collect);
        return;
    case 'l':
        t.cmdResetMode(pars, collect);
        return;
    case 'm':
        t.cmdCharAttributes(pars, collect);
        return;
    case 'n':
        t.cmdDeviceStatus(pars, collect);
        return;
    case 'p':
        t.csiPHandler(pars, collect);
        return;
    case 'q':
        t.cmdSetCursorStyle(pars, collect);
        return;
    case 'r':
        t.cmdSetScrollRegion(pars, collect);
        return;
    case 't':
        // Plain CSI t is a window operation, CSI > t sets title modes, and any other prefix is
        // only logged.
        if (collect.empty())
            t.cmdWindowOptions(pars);
        else if (inter == ">")
            t.cmdXtermTitleMode(pars, true);
        else
            t.log("Unhandled csiT " + byteListText(collect));
        return;
    case 'u':
        // The keyboard protocol is asked first. If it declines, a bare CSI u restores the cursor,
        // while one with a prefix does nothing, so a keyboard request can never move the cursor.
        if (!t.handleKittyKeyboardProtocol(pars, collect) && collect.empty())
            t.cmdRestoreCursor(collect);
        return;
    case 'v':
        // DECCRA needs the `$`; CSI v in any other form is dropped without a log entry.
        if (inter == "$")
            t.cmdCopyRectangularArea(pars);
        return;
    case 'x':
        if (inter == "$")
            t.cmdFillRectangularArea(pars);
        else
            t.log("Not implemented CSI x with collect: collect=" + byteListText(collect) +
                  " and pars=" + paramListText(pars));
        return;
    case 'y':
        t.cmdRequestChecksumRectangularArea(pars);
        return;
    // The locator (DECELR, DECSLE, DECRQLM) and the attribute stack (XTPUSHSGR, XTPOPSGR) are
    // not offered: their requests are only noted in the log.
    case 'z':
        if (inter == "$")
            t.cmdEraseRectangularArea(pars);
        else if (inter == "'" && !t.modes().silentLog)
            std::puts("TODO: Enable Locator Reporting (DECELR)");
        return;
    // With `$` this is DECSERA, which works on a rectangle like CSI $ z above, but erases
    // selectively.
    case '{':
        if (inter == "$")
            t.cmdSelectiveEraseRectangularArea(pars);
        else
            t.log("CSI # { not implemented - XTPUSHSGR with " + paramListText(pars));
        return;
    case '}':
        if (inter == "'")
            t.cmdInsertColumns(pars);
        else
            t.log("CSI # } not implemented- XTPOPSGR with " + paramListText(pars));
        return;
    case '~':
        t.cmdDeleteColumns(pars);
        return;
    default:
        fallback();
        return;
    }
}

void SequenceDispatch::oscDispatch(std::int64_t code, ByteSpan data) {
    t.activeBuffer().repaintOverflowNoteNonCSISequence();
    // Registered handlers come before the built-in codes, so registering one for a code below
    // replaces its built-in action, and the fallback is not called.
    if (auto it = oscHandlers.find(code); it != oscHandlers.end()) {
        it->second(data);
        return;
    }
    auto fallback = [&] {
        if (t.parser().oscHandlerFallback)
            t.parser().oscHandlerFallback(code, data);
    };
    switch (code) {
    case 0:
    case 1:
    case 2: {
        const std::string_view text(reinterpret_cast<const char *>(data.data()), data.size());
        // A title that is not valid UTF-8 becomes empty, and that empty title is still stored and
        // passed to the delegate.
        const std::string title = isValidUtf8(text) ? std::string(text) : std::string();
        auto d = t.delegate();
        // Only code 1 touches the icon title; 0 and 2 both set the terminal title.
        if (code == 1) {
            t.reports().iconTitle = title;
            if (d)
                d->setTerminalIconTitle(t, title);
        } else {
            t.reports().terminalTitle = title;
            if (d)
                d->setTerminalTitle(t, title);
        }
        return;
    }
    case 112:
        // No colour means a return to the default cursor colour. Without a delegate the request
        // has no effect.
        if (auto d = t.delegate())
            d->setCursorColor(t, std::nullopt);
        return;
    case 4:
        t.oscChangeOrQueryColorIndex(data, 0);
        return;
    // The base of 256 puts the special colours of OSC 5 after the 256 palette entries that OSC 4
    // addresses from 0.
    case 5:
        t.oscChangeOrQueryColorIndex(data, 256);
        return;
    case 6:
        t.oscSetHostLocation(data, Terminal::HostLocation::document);
        return;
    case 7:
        t.oscSetHostLocation(data, Terminal::HostLocation::directory);
        return;
    case 8:
        t.oscHyperlink(data);
        return;
    case 9:
        // OSC 9 serves two purposes. Data that parses as a progress report goes to the delegate,
        // or is dropped if there is none; only data that does not parse is treated as a
        // notification.
        if (auto report = t.parseProgressReport(data)) {
            if (auto d = t.delegate())
                d->progressReport(t, *report);
        } else {
            t.oscNotification9(data);
        }
        return;
    case 10:
    case 11:
    case 12:
        // The subtraction turns the code into a starting slot: 0 for foreground (10), 1 for
        // background (11), 2 for cursor (12).
        t.oscSetColors(data, code - 10);
        return;
    case 52:
        t.oscClipboard(data);
        return;
    case 104:
        t.oscResetColor(data);
        return;
    case 105:
        t.oscResetSpecialColor(data);
        return;
    case 133:
        t.oscPromptMarker(data);
        return;
    case 777:
        t.oscNotification(data);
        return;
    case 1337:
        t.osciTerm2(data);
        return;
    default:
        fallback();
        return;
    }
}

void SequenceDispatch::apcDispatch(std::uint8_t command, ByteSpan content) {
    t.activeBuffer().repaintOverflowNoteNonCSISequence();
    // Kitty graphics commands begin with G; the handler gets the content without that letter.
    if (command == 'G') {
        t.kittyGraphics().handle(content);
        return;
    }
    if (t.parser().apcHandlerFallback)
        t.parser().apcHandlerFallback(command, content);
}

// Picks the object that will receive the string's data; the caller owns it. Null means that no
// handler here takes this sequence.
std::unique_ptr<DcsHandler> SequenceDispatch::dcsHook(ByteSpan collect, std::uint8_t final) {
    t.activeBuffer().repaintOverflowNoteNonCSISequence();
    if (final != 'q')
        return nullptr;
    // DCS $ q is DECRQSS, a request to report a setting. The same final byte without intermediates
    // starts a Sixel image, so `collect` alone decides between them.
    if (collect.size() == 1 && collect[0] == '$')
        return std::make_unique<Terminal::DECRQSS>(t);
    if (collect.empty())
        return std::make_unique<SixelDcsHandler>(t);
    return nullptr;
}

} // namespace pictavo::term
