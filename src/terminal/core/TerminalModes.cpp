// Mode switches (SM, RM, DECSET, DECRST), the mode query, device reports, title reports and
// stacks, cursor style and protection, and the soft reset.
#include "terminal/buffer/Buffer.h"
#include "terminal/core/Terminal.h"
#include "terminal/core/WindowManipulationCommand.h"
#include "terminal/graphics/KittyGraphics.h"
#include "terminal/support/Diagnostics.h"

#include <algorithm>
#include <initializer_list>

namespace pictavo::term {

namespace {

// The prefix must be the question mark alone; a longer one such as "?$" does not count.
bool isDec(ByteSpan collect) {
    return collect.size() == 1 && collect[0] == '?';
}

const Attribute reverseVideoAttribute(Attribute::Color::defaultInvertedColor(),
                                      Attribute::Color::defaultInvertedColor());

} // namespace

void Terminal::cmdSetMode(std::span<const std::int64_t> pars, ByteSpan collect) {
    // One sequence may carry several modes. They are applied from left to right, so a later one
    // acts on the state an earlier one left, as when 40 comes before 3.
    for (std::int64_t mode : pars)
        setMode(mode, collect, true);
}

void Terminal::cmdResetMode(std::span<const std::int64_t> pars, ByteSpan collect) {
    for (std::int64_t mode : pars)
        setMode(mode, collect, false);
}

// The rows are marked dirty after the swap, so the marks are placed by the scroll position of the
// new buffer. A hidden cursor is shown again on a switch, and the delegate is told last, when the
// state has settled.
void Terminal::switchToAlternate() {
    activateAltBuffer(std::nullopt);
    updateRange(0, rows_ - 1, false);
    if (modes_.cursorHidden)
        showCursor();
    if (auto d = delegate())
        d->bufferActivated(*this);
}

void Terminal::switchToNormal(bool clearAlt, bool restore) {
    // The buffer is swapped first, so that the restore runs with the normal buffer active.
    activateNormalBuffer(clearAlt);
    if (restore)
        cmdRestoreCursor({});
    updateRange(0, rows_ - 1, false);
    if (modes_.cursorHidden)
        showCursor();
    if (auto d = delegate())
        d->bufferActivated(*this);
}

// The same number means different things by prefix: 4 is insert mode without one and smooth
// scrolling after a question mark. Another prefix is logged and ignored. For the first and the
// last kind, just the set request is logged; an unhandled reset passes silently.
void Terminal::setMode(std::int64_t mode, ByteSpan collect, bool on) {
    if (collect.empty()) {
        switch (mode) {
        case 2:
            modes_.keyboardActionMode = on;
            return;
        case 4:
            setInsertModeEverywhere(on);
            return;
        case 12:
            modes_.sendReceiveMode = on;
            return;
        case 20:
            modes_.lineFeedMode = on;
            return;
        default:
            if (on)
                log("Unhandled verbatim setMode with " + std::to_string(mode) + " and []");
            return;
        }
    }
    if (!isDec(collect)) {
        if (on)
            log("Unhandled setMode (SM) with " + std::to_string(mode) + " and " +
                byteListText(collect));
        return;
    }
    switch (mode) {
    case 1:
        modes_.applicationCursor = on;
        return;
    case 2:
        // Setting the mode clears the four character set slots. There is no reverse action, so a
        // reset is merely logged.
        if (on)
            for (std::uint8_t g = 0; g < 4; ++g)
                setgCharset(g, nullptr);
        else
            log("Unhandled DEC Private Mode Reset (DECRST) with 2");
        return;
    case 3:
        // The width switch is honoured only after mode 40 has allowed it, since it resizes the
        // terminal and discards what is on it.
        if (modes_.allow80To132)
            setColumnMode(on);
        return;
    case 4:
        modes_.smoothScroll = on;
        return;
    case 5:
        pen_.curAttr = on ? reverseVideoAttribute : Attribute::plainDefault;
        return;
    case 6:
        modes_.originMode = on;
        return;
    case 7:
        setWraparoundEverywhere(on);
        return;
    case 9:
        // Modes 9, 1000, 1002 and 1003 share one value. Setting one replaces another, and
        // resetting one turns mouse tracking off whichever was set.
        setMouseMode(on ? MouseMode::x10 : MouseMode::off);
        return;
    case 12:
        modes_.cursorBlink = on;
        return;
    case 18:
        modes_.printFormFeed = on;
        return;
    case 19:
        modes_.printExtent = on;
        return;
    case 25:
        if (on && modes_.cursorHidden)
            showCursor();
        else if (!on && !modes_.cursorHidden)
            hideCursor();
        return;
    case 40:
        modes_.allow80To132 = on;
        return;
    case 41:
        modes_.moreFix = on;
        return;
    case 42:
        modes_.nationalReplacementCharsets = on;
        return;
    case 45:
        // Reverse wraparound can be turned on only while normal wraparound is on, but it can be
        // turned off at any time.
        if (!on || modes_.wraparound)
            modes_.reverseWraparound = on;
        return;
    case 47:
        if (on)
            switchToAlternate();
        else
            switchToNormal(false, false);
        return;
    case 63:
        if (!on)
            log("Unhandled DEC Private Mode Reset (DECRST) with 63");
        return;
    case 66:
        modes_.applicationKeypad = on;
        return;
    case 67:
        modes_.backarrowKeyMode = on;
        return;
    case 69:
        setMarginModeEverywhere(on);
        return;
    // Accepted without effect; the cases exist so that these numbers do not reach the unhandled
    // log below.
    case 95:
    case 1034:
        return;
    case 1000:
        setMouseMode(on ? MouseMode::vt200 : MouseMode::off);
        return;
    case 1002:
        setMouseMode(on ? MouseMode::buttonEventTracking : MouseMode::off);
        return;
    case 1003:
        setMouseMode(on ? MouseMode::anyEvent : MouseMode::off);
        return;
    case 1004:
        modes_.sendFocus = on;
        // Turning reports on sends one right away, so the program learns the current focus without
        // waiting for a change.
        if (on)
            sendFocusReport();
        return;
    case 1005:
        // The four encodings share one value as well: the last one set wins, and resetting one of
        // them goes back to x10 even if another was active.
        modes_.mouseProtocol = on ? MouseProtocolEncoding::utf8 : MouseProtocolEncoding::x10;
        return;
    case 1006:
        modes_.mouseProtocol = on ? MouseProtocolEncoding::sgr : MouseProtocolEncoding::x10;
        return;
    case 1015:
        modes_.mouseProtocol = on ? MouseProtocolEncoding::urxvt : MouseProtocolEncoding::x10;
        return;
    case 1016:
        modes_.mouseProtocol = on ? MouseProtocolEncoding::sgrPixel : MouseProtocolEncoding::x10;
        return;
    case 1047:
        if (on)
            switchToAlternate();
        else
            switchToNormal(true, false);
        return;
    case 1048:
        if (on)
            cmdSaveCursor({});
        else
            cmdRestoreCursor({});
        return;
    case 1049:
        if (on) {
            // The save must come before the switch, while the buffer being left is still active;
            // the restore on the way back runs after its buffer is active again.
            cmdSaveCursor({});
            switchToAlternate();
        } else {
            switchToNormal(true, true);
        }
        return;
    case 2004:
        modes_.bracketedPasteMode = on;
        return;
    case 2026:
        if (on)
            beginSynchronizedOutput();
        else
            endSynchronizedOutput();
        return;
    default:
        log(std::string(on ? "Unhandled DEC Private Mode Set (DECSET) with "
                           : "Unhandled DEC Private Mode Reset (DECRST) with ") +
            std::to_string(mode));
        return;
    }
}

// The order matters: the resize sets the new width, an open synchronized frame is closed at that
// size, and the options are brought into line before setup runs again. The delegate hears of the
// new size when this is done.
void Terminal::setColumnMode(bool wide) {
    resize(wide ? 132 : 80, rows_, false);
    modes_.deccolmMode = wide;
    endSynchronizedOutput();
    options_.cols = cols_;
    options_.rows = rows_;
    // The cursor's visibility is carried across the setup, so a change of width does not reveal a
    // cursor the program has hidden.
    const bool hidden = modes_.cursorHidden;
    setup(true);
    kittyGraphics_->clearAllImages();
    modes_.cursorHidden = hidden;
    updateRange(0, rows_ - 1, false);
    if (auto d = delegate())
        d->sizeChanged(*this);
}

// Returns the status number of a mode report: 0 for an unknown mode, 1 for set, 2 for reset and 4
// for permanently reset. A mode added to setMode() needs a case here too, or programs are told
// that it is not recognised.
int Terminal::decModeValue(std::int64_t mode) const {
    auto by = [](bool f) { return f ? 1 : 2; };
    switch (mode) {
    case 1:
        return by(modes_.applicationCursor);
    case 2:
    case 8:
    case 95:
        return 1;
    case 3:
        // Answers from the real width of the buffer, so a terminal resized to 132 columns by other
        // means reads as set as well.
        return by(buffer->cols() == 132);
    case 4:
        return by(modes_.smoothScroll);
    case 5:
        return by(pen_.curAttr == reverseVideoAttribute);
    case 6:
        return by(modes_.originMode);
    case 7:
        return by(modes_.wraparound);
    case 9:
        return by(mouseMode_ == MouseMode::x10);
    case 10:
    case 44:
    case 46:
    case 80:
    case 1034:
        return 4;
    case 12:
        return by(modes_.cursorBlink);
    case 13:
    case 14:
    case 30:
    case 1001:
        return 2;
    case 18:
        return by(modes_.printFormFeed);
    case 19:
        return by(modes_.printExtent);
    case 25:
        // The stored flag says hidden while the mode says visible, hence the negation.
        return by(!modes_.cursorHidden);
    case 40:
        return by(modes_.allow80To132);
    case 41:
        return by(modes_.moreFix);
    case 42:
        return by(modes_.nationalReplacementCharsets);
    case 45:
        return by(modes_.reverseWraparound);
    // The alternate screen modes: 1047 and 1049 track the active buffer, and 1048 (the saved
    // cursor) has no state of its own to show, so it reads as reset.
    case 47:
    case 1047:
    case 1049:
        return by(isCurrentBufferAlternate());
    case 1048:
        return 2;
    case 66:
        return by(modes_.applicationKeypad);
    case 67:
        return by(modes_.backarrowKeyMode);
    case 69:
        return by(modes_.marginMode);
    case 1000:
        return by(mouseMode_ == MouseMode::vt200);
    case 1002:
        return by(mouseMode_ == MouseMode::buttonEventTracking);
    case 1003:
        return by(mouseMode_ == MouseMode::anyEvent);
    case 1004:
        return by(modes_.sendFocus);
    case 1005:
        return by(modes_.mouseProtocol == MouseProtocolEncoding::utf8);
    case 1006:
        return by(modes_.mouseProtocol == MouseProtocolEncoding::sgr);
    case 1015:
        return by(modes_.mouseProtocol == MouseProtocolEncoding::urxvt);
    case 1016:
        return by(modes_.mouseProtocol == MouseProtocolEncoding::sgrPixel);
    case 2004:
        return by(modes_.bracketedPasteMode);
    case 2026:
        return by(synchronizedOutputActive);
    default:
        return 0;
    }
}

// Uses the same status numbers as decModeValue(), for the modes without a prefix. The long list
// near the end holds modes that are recognised but fixed at reset, which is a different answer
// from 0.
int Terminal::ansiModeValue(std::int64_t mode) const {
    auto by = [](bool f) { return f ? 1 : 2; };
    switch (mode) {
    case 2:
        return by(modes_.keyboardActionMode);
    case 3:
        return 2;
    case 4:
        return by(modes_.insertMode);
    case 12:
        return by(modes_.sendReceiveMode);
    case 20:
        return by(modes_.lineFeedMode);
    case 1:
    case 5:
    case 7:
    case 10:
    case 11:
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
        return 4;
    default:
        return 0;
    }
}

void Terminal::cmdDecRqm(std::span<const std::int64_t> pars, bool decMode) {
    // A query without a parameter asks about mode 0, which neither table knows, so it still gets a
    // reply, with status 0.
    const std::int64_t mode = pars.empty() ? 0 : pars[0];
    const int value = decMode ? decModeValue(mode) : ansiModeValue(mode);
    // The question mark is echoed so that the program can tell which table answered: with
    // bracketed paste on, a query for 2004 yields "?2004;1$y" after the introducer.
    sendResponse(csiIntroducer() + (decMode ? "?" : "") + std::to_string(mode) + ";" +
                 std::to_string(value) + "$y");
}

void Terminal::csiPHandler(std::span<const std::int64_t> pars, ByteSpan collect) {
    // The prefix bytes choose among four unrelated commands that end in the same letter. The view
    // borrows the caller's bytes and is used only within this call.
    const std::string_view c(reinterpret_cast<const char *>(collect.data()), collect.size());
    if (c == "!") {
        cmdSoftReset();
    } else if (c == "\"") {
        cmdSetConformanceLevel(pars);
    } else if (c == "?$") {
        cmdDecRqm(pars, true);
    } else if (c == "$") {
        cmdDecRqm(pars, false);
    } else {
        std::string codes;
        for (std::uint8_t b : collect)
            codes += std::to_string(b);
        log("Unhandled CSI " + codes + " with pars=" + paramListText(pars));
    }
}

void Terminal::cmdDeviceStatus(std::span<const std::int64_t> pars, ByteSpan collect) {
    Buffer &b = *buffer;
    const std::int64_t request = pars.empty() ? 0 : pars[0];
    // Rows are reported from 1, and in origin mode from the top of the scroll region: with y at 5
    // and the region starting at 3, the answer is 3.
    const std::int64_t row = b.y() + 1 - (modes_.originMode ? b.scrollTop() : 0);
    const std::int64_t col =
        std::max<std::int64_t>(std::min(b.x(), cols_ - 1) + 1 -
                                   (modes_.originMode && modes_.marginMode ? b.marginLeft() : 0),
                               1);
    const std::string csi = csiIntroducer();
    if (collect.empty()) {
        if (request == 5)
            sendResponse(csi + "0n");
        else if (request == 6)
            sendResponse(csi + std::to_string(std::max<std::int64_t>(row, 1)) + ";" +
                         std::to_string(col) + "R");
        return;
    }
    if (!isDec(collect))
        return;
    switch (request) {
    case 6:
        sendResponse(csi + "?" + std::to_string(row) + ";" + std::to_string(col) + ";1R");
        return;
    case 15:
        sendResponse(csi + "?10n");
        return;
    case 25:
        sendResponse(csi + "?21n");
        return;
    case 26:
        sendResponse(csi + "?27;1;0;0n");
        return;
    case 55:
        sendResponse(csi + "?53n");
        return;
    case 56:
        sendResponse(csi + "?57;1n");
        return;
    case 62:
        sendResponse(csi + "0*{");
        return;
    case 63:
        // The second parameter is echoed as the identifier of the request, with 0 when it is
        // missing. The rest of the reply is a constant.
        sendResponse(dcsIntroducer() + std::to_string(pars.size() >= 2 ? pars[1] : 0) + "!~0000" +
                     stringTerminator());
        return;
    case 75:
        sendResponse(csi + "?70n");
        return;
    case 85:
        sendResponse(csi + "?83n");
        return;
    default:
        return;
    }
}

void Terminal::cmdSendDeviceAttributes(std::span<const std::int64_t> pars, ByteSpan collect) {
    // Only a missing or zero parameter is a request to identify; another value is logged and gets
    // no reply.
    if (!pars.empty() && pars[0] > 0) {
        log("SendDeviceAttributes got " + paramListText(pars) + " and " +
            std::string(collect.begin(), collect.end()));
        return;
    }
    if (collect.size() == 1 && collect[0] == '>') {
        sendResponse(csiIntroducer() + ">41;389;0c");
        return;
    }
    if (!collect.empty())
        return;
    // The name is matched by its beginning, so "xterm-256color" answers like "xterm". A name that
    // fits none of these gets no reply.
    const std::string &name = options_.termName;
    if (name.starts_with("xterm"))
        sendResponse(csiIntroducer() + "?64;1;2;" + (options_.enableSixelReported ? "4;" : "") +
                     "6;9;15;18;21;22;29c");
    else if (name.starts_with("screen") || name.starts_with("rxvt-unicode"))
        sendResponse(csiIntroducer() + "?1;2c");
    else if (name.starts_with("linux"))
        sendResponse(csiIntroducer() + "?6c");
}

void Terminal::DECRQSS::hook(ByteSpan, std::span<const std::int64_t>, std::uint8_t) {
    // One object serves many requests, so what the previous one left must be cleared here, the
    // overflow mark included.
    data.clear();
    overflow = false;
}

void Terminal::DECRQSS::put(ByteSpan bytes) {
    if (overflow)
        return;
    // The check comes before the copy, so the stored request stays within the limit however the
    // bytes are split up. The mark then stays set until the next hook(), because a shorter later
    // piece might fit and join up into a different request.
    if (data.size() + bytes.size() > maxRequestLength) {
        overflow = true;
        return;
    }
    data.insert(data.end(), bytes.begin(), bytes.end());
}

void Terminal::DECRQSS::unhook() {
    Terminal &t = terminal;
    // The request is also used as log text, so one with bytes outside ASCII is neither looked up
    // nor logged.
    const bool ascii =
        std::all_of(data.begin(), data.end(), [](std::uint8_t b) { return b < 0x80; });
    const std::string request(data.begin(), data.end());
    std::optional<std::string> setting;
    if (ascii && !overflow) {
        // Settings come back in the form that would set them again: stored positions count from 0
        // and are sent from 1, so a region from row 0 to row 23 reads "1;24r". The cursor style is
        // moved by one too, the reverse of cmdSetCursorStyle().
        const Buffer &b = *t.buffer;
        if (request == "\"q")
            setting = std::to_string(t.pen().currentCharProtection & 1) + "\"q";
        else if (request == "\"p")
            setting = "64;1\"p";
        else if (request == " q")
            setting = std::to_string(int(t.options_.cursorStyle) + 1) + " q";
        else if (request == "r")
            setting = std::to_string(b.scrollTop() + 1) + ";" +
                      std::to_string(b.scrollBottom() + 1) + "r";
        else if (request == "s")
            setting = std::to_string(b.marginLeft() + 1) + ";" +
                      std::to_string(b.marginRight() + 1) + "s";
        else if (request == "m")
            setting = t.pen().curAttr.toSgr();
    }
    if (setting) {
        t.sendResponse(t.dcsIntroducer() + "1$r" + *setting + t.stringTerminator());
        return;
    }
    // A request that is unknown, too long or not ASCII is still answered, with 0 in place of 1, so
    // the program is not left waiting.
    t.sendResponse(t.dcsIntroducer() + "0$r" + t.stringTerminator());
    if (ascii)
        t.log("Unknown DCS + " + request);
}

void Terminal::cmdWindowOptions(std::span<const std::int64_t> pars) {
    // Without a delegate the whole command is dropped, including the pushes and pops of titles
    // that need no host.
    auto d = delegate();
    if (!d)
        return;
    using Command = WindowManipulationCommand;
    using Kind = Command::Kind;
    // The whole parameter list is the pattern: CSI 1 ; 5 t is not CSI 1 t.
    auto is = [&](std::initializer_list<std::int64_t> pattern) {
        // The four-iterator form compares lengths too, which makes a pattern match the complete
        // list and not just its start.
        return std::equal(pars.begin(), pars.end(), pattern.begin(), pattern.end());
    };
    auto send = [&](const Command &c) { d->windowCommand(*this, c); };
    // The host's answer when it gives one, else the terminal's own.
    auto report = [&](Kind kind, auto fallback) {
        // The fallback is passed as a function and is called only when the host gives no answer or
        // an empty one, so the sizes are not worked out needlessly.
        const auto answer = d->windowCommand(*this, Command::plain(kind));
        if (answer && !answer->empty())
            sendResponse(std::span<const std::uint8_t>(*answer));
        else
            sendResponse(fallback());
    };
    // The pair is width first. The built-in 10 by 16 keeps the pixel reports usable when the host
    // does not know its cell size.
    auto cellSize = [&] { return d->cellSizeInPixels(*this).value_or(std::pair{10, 16}); };
    auto pixelReport = [&](const char *prefix) {
        // The prefix is captured by value because it is a parameter of the outer lambda and is
        // gone by the time the inner one runs. The other captures refer to locals of the method,
        // which outlive the call.
        return [&, prefix] {
            // Height goes first in the reply: 24 rows of 16 and 80 columns of 10 give "4;384;800t"
            // after the introducer.
            const auto [cellW, cellH] = cellSize();
            return csiIntroducer() + prefix + std::to_string(rows_ * cellH) + ";" +
                   std::to_string(cols_ * cellW) + "t";
        };
    };
    auto charReport = [&](const char *prefix) {
        return [&, prefix] {
            return csiIntroducer() + prefix + std::to_string(rows_) + ";" + std::to_string(cols_) +
                   "t";
        };
    };
    // Reporting a title writes text the program did not choose back into its input, so it is
    // empty unless the host allows it.
    auto reportedTitle = [&](const std::string &title) {
        return d->allowsTitleReports(*this) ? title : std::string();
    };
    auto pop = [](std::vector<std::string> &stack, std::string &into) {
        // An empty stack leaves the current title as it is, and the false result keeps the
        // delegate from being told of a change.
        if (stack.empty())
            return false;
        into = stack.back();
        stack.pop_back();
        return true;
    };
    auto popTitles = [&](std::vector<std::string> *titles, std::vector<std::string> *icons) {
        // A null stack means that this title is not part of the request. The stored title is
        // updated by the pop before the delegate is told.
        if (titles && pop(*titles, reports_.terminalTitle))
            d->setTerminalTitle(*this, reports_.terminalTitle);
        if (icons && pop(*icons, reports_.iconTitle))
            d->setTerminalIconTitle(*this, reports_.iconTitle);
    };
    // Each push keeps a copy of a title the program chose: the stacks keep the newest entries
    // only, so that a program pushing without end cannot grow them without end.
    auto push = [](std::vector<std::string> &stack, const std::string &title) {
        // At full depth the oldest entry makes room, so the latest pushes can still be popped in
        // order.
        if (stack.size() >= maxTitleStackDepth)
            stack.erase(stack.begin());
        stack.push_back(title);
    };
    const std::size_t n = pars.size();
    // With no parameters the operation is 0, which fits no branch and ends in the log.
    const std::int64_t op = n ? pars[0] : 0;

    if (is({1})) {
        send(Command::plain(Kind::deiconifyWindow));
    } else if (is({2})) {
        send(Command::plain(Kind::iconifyWindow));
    } else if (n == 3 && op == 3) {
        send(Command::moveWindowTo(pars[1], pars[2]));
    } else if (n == 3 && op == 4) { // height first, as programs write it for xterm
        // The parameters arrive as height and width, while the command takes width first, hence
        // the swapped indexes; the resize in characters further down does the same.
        send(Command::resizeWindowTo(pars[2], pars[1]));
    } else if (is({5})) {
        send(Command::plain(Kind::bringToFront));
    } else if (is({20})) {
        sendResponse(oscIntroducer() + "L" + reportedTitle(reports_.iconTitle) +
                     stringTerminator());
    } else if (is({21})) {
        sendResponse(oscIntroducer() + "l" + reportedTitle(reports_.terminalTitle) +
                     stringTerminator());
    } else if (is({22}) || is({22, 0})) {
        push(reports_.iconTitleStack, reports_.iconTitle);
        push(reports_.titleStack, reports_.terminalTitle);
    } else if (is({22, 1})) {
        push(reports_.iconTitleStack, reports_.iconTitle);
    } else if (is({22, 2})) {
        push(reports_.titleStack, reports_.terminalTitle);
    } else if (is({23}) || is({23, 0})) {
        popTitles(&reports_.titleStack, &reports_.iconTitleStack);
    } else if (is({23, 1})) {
        popTitles(nullptr, &reports_.iconTitleStack);
    } else if (is({23, 2})) {
        popTitles(&reports_.titleStack, nullptr);
    } else if (is({6})) {
        send(Command::plain(Kind::sendToBack));
    } else if (is({7})) {
        send(Command::plain(Kind::refreshWindow));
    } else if (n == 3 && op == 8) {
        send(Command::resizeTerminal(pars[2], pars[1])); // rows first, like the 18 t reply
    } else if (n == 2 && op == 9 && pars[1] >= 0 && pars[1] <= 3) {
        // The position in the table is the parameter itself. The condition above has already
        // limited it to 0 to 3, so the table and that range must be changed together.
        static constexpr Kind maximize[] = {Kind::restoreMaximizedWindow, Kind::maximizeWindow,
                                            Kind::maximizeWindowVertically,
                                            Kind::maximizeWindowHorizontally};
        send(Command::plain(maximize[pars[1]]));
    } else if (n == 2 && op == 10 && pars[1] >= 0 && pars[1] <= 2) {
        // The same scheme with three entries: 0 leaves full screen, 1 enters it and 2 toggles it.
        static constexpr Kind fullScreen[] = {Kind::undoFullScreen, Kind::switchToFullScreen,
                                              Kind::toggleFullScreen};
        send(Command::plain(fullScreen[pars[1]]));
    } else if (is({14})) {
        report(Kind::reportTextAreaPixelDimension, pixelReport("4;"));
    } else if (is({14, 2})) {
        report(Kind::reportTerminalWindowPixelDimension, pixelReport("4;"));
    } else if (is({15})) {
        report(Kind::reportSizeOfScreenInPixels, pixelReport("5;"));
    } else if (is({16})) {
        report(Kind::reportCellSizeInPixels, [&] {
            const auto [cellW, cellH] = cellSize();
            return csiIntroducer() + "6;" + std::to_string(cellH) + ";" + std::to_string(cellW) +
                   "t";
        });
    } else if (is({18})) {
        report(Kind::reportTextAreaCharacters, charReport("8;"));
    } else if (is({19})) {
        report(Kind::reportScreenSizeCharacters, charReport("9;"));
    } else if (is({22, 0, 0})) {
        // The form with three parameters has its own pair of stacks, so a title pushed here comes
        // back through 23;0;0 and not through 23;0.
        push(reports_.terminalTitleStack, reports_.terminalTitle);
        push(reports_.terminalIconStack, reports_.iconTitle);
    } else if (is({23, 0, 0})) {
        popTitles(&reports_.terminalTitleStack, &reports_.terminalIconStack);
    } else {
        log("Unhandled Window command: " + paramListText(pars));
    }
}

void Terminal::cmdXtermTitleMode(std::span<const std::int64_t> pars, bool on) {
    // Several features may be switched by one sequence, and unknown numbers are skipped without
    // stopping the rest. With an empty list nothing changes.
    for (std::int64_t p : pars) {
        switch (p) {
        case 0:
            modes_.xtermTitleSetHex = on;
            break;
        case 1:
            modes_.xtermTitleQueryHex = on;
            break;
        case 2:
            modes_.xtermTitleSetUtf = on;
            break;
        case 3:
            modes_.xtermTitleQueryUtf = on;
            break;
        default:
            break;
        }
    }
}

void Terminal::setCursorStyle(CursorStyle style) {
    if (style == options_.cursorStyle)
        return;
    // The delegate is told before the option is stored, so during the call the options still hold
    // the old style; the new one is in the argument.
    if (auto d = delegate())
        d->cursorStyleChanged(*this, style);
    options_.cursorStyle = style;
}

// Two commands share this handler and differ by prefix: a quote sets character protection and a
// space sets the cursor style. Another prefix is ignored.
void Terminal::cmdSetCursorStyle(std::span<const std::int64_t> pars, ByteSpan collect) {
    const std::int64_t p = pars.empty() ? 0 : pars[0];
    if (collect.size() == 1 && collect[0] == '"') {
        // The protection mode is switched to dec even when the parameter clears the bit or is not
        // known.
        pen_.charProtectionMode = CharProtectionMode::dec;
        // Only the lowest bit is changed, which is also the one the DECRQSS reply reports.
        if (p == 0 || p == 2)
            pen_.currentCharProtection &= std::uint8_t(~1u);
        else if (p == 1)
            pen_.currentCharProtection |= 1;
        return;
    }
    if (collect.size() == 1 && collect[0] == ' ') {
        // 0 brings back the default style of this terminal. 1 to 6 map onto the enumeration from
        // 0, so 4 selects the value 3; the order of its members is therefore part of the protocol.
        // Higher and negative numbers are ignored.
        if (p == 0)
            setCursorStyle(defaultCursorStyle_);
        else if (p >= 1 && p <= 6)
            setCursorStyle(CursorStyle(p - 1));
    }
}

void Terminal::cmdSoftReset() {
    setInsertModeEverywhere(false);
    modes_.wraparound = true;
    // Set directly and not through showCursor(), which would return early with the cursor already
    // visible. The delegate is told at the end in either case.
    modes_.cursorHidden = false;
    modes_.originMode = false;
    modes_.keyboardActionMode = false;
    modes_.sendReceiveMode = true;
    modes_.printFormFeed = false;
    modes_.printExtent = true;
    modes_.nationalReplacementCharsets = false;
    modes_.backarrowKeyMode = false;
    modes_.moreFix = false;
    pen_.savedCharProtection = 0;
    pen_.charProtectionMode = CharProtectionMode::off;
    pen_.currentCharProtection = 0;
    modes_.reverseWraparound = false;
    // The mode flag was set above; this call is the same one that mode 7 uses, so the setting goes
    // the same way as when a program turns it on.
    setWraparoundEverywhere(true);
    modes_.applicationKeypad = false;
    modes_.applicationCursor = false;
    // The scroll region again spans the whole screen, with rows counted from 0 and the bottom row
    // included.
    buffer->setScrollTop(0);
    buffer->setScrollBottom(rows_ - 1);
    pen_.curAttr = Attribute::plainDefault;
    buffer->softReset();
    pen_.charset = nullptr;
    setgLevel(0);
    modes_.conformance = TerminalConformance::vt500;
    // Goes back to the host's option and not to a fixed value, so a host that asked for line feed
    // conversion keeps it after a reset.
    modes_.lineFeedMode = options_.convertEol;
    palette_.ansiColors = palette_.defaultAnsiColors;
    if (auto d = delegate()) {
        // The whole colour table was replaced, so no single colour is named.
        d->colorChanged(*this, std::nullopt);
        d->showCursor(*this);
    }
}

} // namespace pictavo::term
