// Capture of a live terminal into a TerminalCheckpoint and the restore of one: which state feeds
// each entry of the record, and the order in which a restore rebuilds the buffers, sets the modes
// (through the setters whose delegate callbacks the view relies on) and tells the delegate.

#include "terminal/buffer/Buffer.h"
#include "terminal/buffer/TerminalCheckpoint.h"
#include "terminal/core/Terminal.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace pictavo::term {

namespace {

// The case names a checkpoint stores, indexed by the enumerations' values.
constexpr std::array<std::string_view, 5> checkpointMouseModeNames = {
    "off", "x10", "vt200", "buttonEventTracking", "anyEvent"};
constexpr std::array<std::string_view, 5> checkpointMouseProtocolNames = {"x10", "utf8", "sgr",
                                                                          "urxvt", "sgrPixel"};
constexpr std::array<std::string_view, 5> checkpointConformanceNames = {"vt100", "vt200", "vt300",
                                                                        "vt400", "vt500"};
constexpr std::array<std::string_view, 3> checkpointProtectionNames = {"off", "iso", "dec"};
constexpr std::array<std::string_view, 6> checkpointCursorStyleNames = {
    "blinkBlock", "steadyBlock", "blinkUnderline", "steadyUnderline", "blinkBar", "steadyBar"};

// The value is used as an index, so each name must sit at its enumerator's value: a value of 2 in
// the mouse mode table gives "vt200". The cast to an unsigned type turns a negative value into a
// huge one, so it fails the same bounds test as one past the end and yields an empty string.
template <typename E, std::size_t N>
std::string checkpointCaseName(const std::array<std::string_view, N> &names, E value) {
    const auto i = std::size_t(value);
    return i < N ? std::string(names[i]) : std::string();
}

// The reverse lookup turns the position of the matching name back into the enumerator. A missing
// key and an unknown name both give nullopt, and the caller then decides between a fallback and
// leaving the current setting alone.
template <typename E, std::size_t N>
std::optional<E> checkpointCaseFromName(const std::array<std::string_view, N> &names,
                                        const std::map<std::string, std::string> &strings,
                                        const char *key) {
    const auto it = strings.find(key);
    if (it == strings.end())
        return std::nullopt;
    for (std::size_t i = 0; i < N; ++i)
        if (names[i] == it->second)
            return E(i);
    return std::nullopt;
}

// Channel order is red, green, blue, and colorFromCheckpoint reads it back by position.
std::vector<std::uint16_t> checkpointColor(const Color &c) {
    return {c.red, c.green, c.blue};
}

// Indexes 0 to 2 are read without a test. checkpointCountsFit has already turned away a record
// with a shorter entry, so this must only run after it; extra elements are ignored.
Color colorFromCheckpoint(const std::vector<std::uint16_t> &c) {
    return Color(c[0], c[1], c[2]);
}

// Compares the three channels only, and also serves as the predicate for std::equal when a whole
// palette is compared.
bool sameRgb(const Color &a, const Color &b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// The Boolean terminal modes a checkpoint stores under their own names, in the order a restore
// sets them.
struct CheckpointModeField {
    // Key in the checkpoint's mode map. A restore looks modes up by this text, so changing it
    // makes existing checkpoints miss the entry, and the mode then keeps its current value.
    const char *name;
    // The member pointer lets capture and restore walk one table, so a mode added here is both
    // saved and set again.
    bool TerminalModes::*field;
};
constexpr CheckpointModeField checkpointModeFields[] = {
    {"applicationKeypad", &TerminalModes::applicationKeypad},
    {"applicationCursor", &TerminalModes::applicationCursor},
    {"sendFocus", &TerminalModes::sendFocus},
    {"cursorHidden", &TerminalModes::cursorHidden},
    {"originMode", &TerminalModes::originMode},
    {"keyboardActionMode", &TerminalModes::keyboardActionMode},
    {"sendReceiveMode", &TerminalModes::sendReceiveMode},
    {"printFormFeed", &TerminalModes::printFormFeed},
    {"printExtent", &TerminalModes::printExtent},
    {"nationalReplacementCharsets", &TerminalModes::nationalReplacementCharsets},
    {"backarrowKeyMode", &TerminalModes::backarrowKeyMode},
    {"moreFix", &TerminalModes::moreFix},
    {"deccolmMode", &TerminalModes::deccolmMode},
    // "anyProtectedWritten" lives in the pen; handled beside these.
    {"marginMode", &TerminalModes::marginMode},
    {"insertMode", &TerminalModes::insertMode},
    {"wraparound", &TerminalModes::wraparound},
    {"bracketedPasteMode", &TerminalModes::bracketedPasteMode},
    {"reverseWraparound", &TerminalModes::reverseWraparound},
    {"cursorBlink", &TerminalModes::cursorBlink},
    {"allow80To132", &TerminalModes::allow80To132},
    {"lineFeedMode", &TerminalModes::lineFeedMode},
    {"smoothScroll", &TerminalModes::smoothScroll},
    {"reportedFocusState", &TerminalModes::reportedFocusState},
    {"mouseShiftCapture", &TerminalModes::mouseShiftCapture},
    {"xtermTitleSetUtf", &TerminalModes::xtermTitleSetUtf},
    {"xtermTitleSetHex", &TerminalModes::xtermTitleSetHex},
    {"xtermTitleQueryUtf", &TerminalModes::xtermTitleQueryUtf},
    {"xtermTitleQueryHex", &TerminalModes::xtermTitleQueryHex},
};

// Copies the table's content, because a pointer would mean nothing to a later restore. A slot
// without a table becomes nullopt, which restoreCheckpoint turns back into a null pointer.
std::optional<CharSets::Table> checkpointCharset(const CharSets::Table *table) {
    if (!table)
        return std::nullopt;
    return *table;
}

// The caller supplies the value for an absent key, so a record lacking an entry is still readable.
std::int64_t checkpointInteger(const TerminalCheckpoint &c, const char *key, std::int64_t missing) {
    const auto it = c.integers.find(key);
    return it == c.integers.end() ? missing : it->second;
}

// An absent key reads as false, just like a stored false. The modes in checkpointModeFields are
// handled differently on restore: there an absent key leaves the current value in place.
bool checkpointFlag(const TerminalCheckpoint &c, const char *key) {
    const auto it = c.modes.find(key);
    return it != c.modes.end() && it->second;
}

// The counts restore reads without further checks.
bool checkpointCountsFit(const TerminalCheckpoint &c) {
    // These lists are read by fixed position: five charsets are the pen's current one plus four G
    // sets, two keyboard entries are normal then alternate, and the four string stacks and four
    // parser buffers follow the order makeCheckpoint writes them in.
    if (c.charsets.size() != 5 || c.keyboardFlags.size() != 2 || c.keyboardStacks.size() != 2 ||
        c.stringStacks.size() != 4 || c.parserBuffers.size() != 4)
        return false;
    for (const auto &color : c.colors)
        if (color.size() < 3)
            return false;
    for (const auto &[index, color] : c.specialColors)
        if (color.size() < 3)
            return false;
    // Foreground and background are always needed, and a cursor color only when the flag says one
    // was stored, so the minimum is 2 or 3. The palette entries behind them are not required here,
    // since the reader stops at the end of the list.
    const std::size_t fixed = checkpointInteger(c, "cursorColor", 0) == 1 ? 3 : 2;
    return c.colors.size() >= fixed && c.cols >= Terminal::MINIMUM_COLS &&
           c.rows >= Terminal::MINIMUM_ROWS;
}

} // namespace

// Returns nullopt when checkpoints are not supported or while a DCS sequence is being handled. The
// record holds the parser's state, buffers and parameters but nothing of the active handler, so a
// sequence in progress there could not be resumed.
std::optional<TerminalCheckpoint> Terminal::makeCheckpoint() const {
    if (!supportsCheckpoint_ || parser_.activeDcsHandler ||
        parser_.currentState == ParserState::dcsPassthrough)
        return std::nullopt;

    TerminalCheckpoint c;
    for (const auto &field : checkpointModeFields)
        c.modes[field.name] = modes_.*field.field;
    c.modes["anyProtectedWritten"] = pen_.anyProtectedWritten;
    c.modes["send8bit"] = modes_.cc.send8bit;
    c.modes["narrowFlags"] = options_.regionalIndicatorWidth == RegionalIndicatorWidth::narrow;
    c.modes["ambiguousWide"] = options_.ambiguousCharsAreWide;
    c.modes["convertEol"] = options_.convertEol;
    c.modes["synchronizedOutputActive"] = synchronizedOutputActive;

    c.integers["tabStopWidth"] = tabStopWidth;
    c.integers["gcharset"] = pen_.gcharset;
    c.integers["gLevel"] = pen_.gLevel;
    c.integers["currentCharProtection"] = pen_.currentCharProtection;
    c.integers["savedCharProtection"] = pen_.savedCharProtection;
    c.integers["lastBufferCol"] = lastBufferCol_;
    // The three palettes are flattened into one color list, and these counts are what lets a
    // restore split it again. With no cursor color and counts of 16, 16 and 256, the installed
    // colors take entries 2 to 17, the defaults 18 to 33 and the ANSI colors 34 to 289.
    c.integers["installedColors"] = std::int64_t(palette_.installedColors.size());
    c.integers["defaultColors"] = std::int64_t(palette_.defaultAnsiColors.size());
    c.integers["ansiColors"] = std::int64_t(palette_.ansiColors.size());
    // Must agree with whether a cursor color is pushed below: a mismatch would shift every palette
    // entry by one on restore.
    c.integers["cursorColor"] = cursorColor_ ? 1 : 0;

    c.strings["mouseMode"] = checkpointCaseName(checkpointMouseModeNames, mouseMode_);
    c.strings["mouseProtocol"] =
        checkpointCaseName(checkpointMouseProtocolNames, modes_.mouseProtocol);
    c.strings["conformance"] = checkpointCaseName(checkpointConformanceNames, modes_.conformance);
    c.strings["charProtectionMode"] =
        checkpointCaseName(checkpointProtectionNames, pen_.charProtectionMode);
    c.strings["cursorStyle"] = checkpointCaseName(checkpointCursorStyleNames, options_.cursorStyle);
    c.strings["defaultCursorStyle"] =
        checkpointCaseName(checkpointCursorStyleNames, defaultCursorStyle_);
    c.strings["termName"] = options_.termName;
    // The key is written only when a value exists, so a restore can tell an unset directory from
    // an empty one.
    if (reports_.hostCurrentDirectory)
        c.strings["cwd"] = *reports_.hostCurrentDirectory;
    if (reports_.hostCurrentDocument)
        c.strings["document"] = *reports_.hostCurrentDocument;
    c.strings["title"] = reports_.terminalTitle;
    c.strings["iconTitle"] = reports_.iconTitle;
    // The presence of "link" marks an open hyperlink; its start position is stored beside it and
    // means nothing without it.
    if (hyperLinkTracking) {
        c.strings["link"] = hyperLinkTracking->payload;
        c.integers["linkRow"] = hyperLinkTracking->startY;
        c.integers["linkCol"] = hyperLinkTracking->startX;
    }

    // The order of these pushes is the format: foreground, background, optional cursor color,
    // installed, default, then ANSI colors. restoreCheckpoint consumes them with one running
    // index.
    c.colors.push_back(checkpointColor(foregroundColor_));
    c.colors.push_back(checkpointColor(backgroundColor_));
    if (cursorColor_)
        c.colors.push_back(checkpointColor(*cursorColor_));
    for (const auto *table :
         {&palette_.installedColors, &palette_.defaultAnsiColors, &palette_.ansiColors})
        for (const Color &color : *table)
            c.colors.push_back(checkpointColor(color));

    // Both buffers write into the same attribute table and share this ID map, because on restore
    // both are given the one c.attributes.
    Buffer::AttributeIDs attributeIDs;
    c.normal = normalBuffer_->checkpoint(*this, c.attributes, attributeIDs);
    c.alternate = altBuffer_->checkpoint(*this, c.attributes, attributeIDs);

    c.stringStacks = {reports_.titleStack, reports_.iconTitleStack, reports_.terminalTitleStack,
                      reports_.terminalIconStack};
    c.charsets.push_back(checkpointCharset(pen_.charset));
    for (const auto *table : pen_.gCharsets)
        c.charsets.push_back(checkpointCharset(table));
    c.attribute = CheckpointAttribute(pen_.curAttr);
    for (const auto *mode : {&keyboardModeNormal, &keyboardModeAlt}) {
        c.keyboardFlags.push_back(mode->flags.rawValue);
        std::vector<std::int64_t> stack;
        for (const auto &flags : mode->stack)
            stack.push_back(flags.rawValue);
        c.keyboardStacks.push_back(std::move(stack));
    }

    // The parser's position inside an unfinished sequence is kept, together with its partial
    // buffers, parameters and the put-back input bytes, so that input arriving after a restore can
    // continue it.
    c.parserState = std::uint8_t(parser_.currentState);
    c.parserBuffers = {parser_._osc, parser_._apc, parser_._collect, parser_._parsTxt};
    c.parserParameters = parser_._pars;
    c.utf8 = readingBuffer.putbackBuffer;
    for (const auto &[index, color] : palette_.specialColors)
        c.specialColors[index] = checkpointColor(color);

    c.version = TerminalCheckpoint::currentVersion;
    c.cols = cols_;
    c.rows = rows_;
    c.activeAlternate = isCurrentBufferAlternate();
    return c;
}

// Returns false with the terminal untouched when the record does not fit, and true once everything
// is replaced. With preservingTheme, colors that the checkpoint holds at their standard values
// give way to the ones this terminal had before the call.
bool Terminal::restoreCheckpoint(const TerminalCheckpoint &c, bool preservingTheme) {
    if (!checkpointCountsFit(c))
        return false;
    // The new buffers are built and checked before anything of the terminal changes, so a
    // checkpoint that does not fit them leaves the terminal as it was.
    const std::int64_t scrollback = c.normal.scrollback.value_or(0);
    const std::int64_t tabWidth = checkpointInteger(c, "tabStopWidth", 8);
    auto newNormal = std::make_unique<Buffer>(c.cols, c.rows, tabWidth, scrollback);
    // The alternate buffer is built without a scrollback value, while the normal one gets the
    // stored value or 0.
    auto newAlt = std::make_unique<Buffer>(c.cols, c.rows, tabWidth, std::nullopt);
    // A truthy result means a problem. Returning here just drops the two new buffers, as the
    // terminal does not own them yet.
    if (newNormal->checkpointProblem(c.normal, c.attributes) ||
        newAlt->checkpointProblem(c.alternate, c.attributes))
        return false;

    // Copied now because the setters and palette assignments further down overwrite them, and the
    // preservingTheme step needs the earlier values.
    const Color oldForeground = foregroundColor_;
    const Color oldBackground = backgroundColor_;
    const std::vector<Color> oldInstalled = palette_.installedColors;
    const std::vector<Color> oldDefaults = palette_.defaultAnsiColors;

    // An update still open belongs to the state being replaced, so it is closed first. The
    // checkpoint's own flag is applied at the very end.
    if (synchronizedOutputActive)
        endSynchronizedOutput();
    cols_ = options_.cols = c.cols;
    rows_ = options_.rows = c.rows;
    options_.scrollback = scrollback;
    options_.regionalIndicatorWidth = checkpointFlag(c, "narrowFlags")
                                          ? RegionalIndicatorWidth::narrow
                                          : RegionalIndicatorWidth::wide;
    options_.ambiguousCharsAreWide = checkpointFlag(c, "ambiguousWide");
    options_.convertEol = checkpointFlag(c, "convertEol");
    if (const auto it = c.strings.find("termName"); it != c.strings.end())
        options_.termName = it->second;
    // An unreadable cursor style falls back to blinkBlock, whereas an unreadable default style
    // leaves defaultCursorStyle_ as it is.
    options_.cursorStyle =
        checkpointCaseFromName<CursorStyle>(checkpointCursorStyleNames, c.strings, "cursorStyle")
            .value_or(CursorStyle::blinkBlock);
    if (auto style = checkpointCaseFromName<CursorStyle>(checkpointCursorStyleNames, c.strings,
                                                         "defaultCursorStyle"))
        defaultCursorStyle_ = *style;

    // Pending input and parser progress of the old session are dropped here; the checkpoint's own
    // are filled in near the end, and must stay after this reset.
    readingBuffer.putbackBuffer.clear();
    readingBuffer.idx = 0;
    parser_.reset();
    // The character maps are emptied before the buffers are restored. Those calls receive this
    // terminal, so clearing afterwards would discard any entries they register.
    charToIndexMap.clear();
    indexToCharMap.clear();
    lastCharIndex = CharData::firstClusterCode;

    // Checked above: neither restore can refuse.
    newNormal->restoreCheckpoint(c.normal, *this, c.attributes);
    newAlt->restoreCheckpoint(c.alternate, *this, c.attributes);
    // The callback captures this terminal's address and is set on both buffers, since either can
    // become the current one.
    for (Buffer *b : {newNormal.get(), newAlt.get()})
        b->scroll = [this](bool isWrapped) { scroll(isWrapped); };
    // Replacing the owners releases the old buffers, so the plain pointer in buffer must not be
    // used until it is pointed at one of the new ones just below.
    normalBuffer_ = std::move(newNormal);
    altBuffer_ = std::move(newAlt);
    buffer = c.activeAlternate ? altBuffer_.get() : normalBuffer_.get();

    for (const auto &field : checkpointModeFields) {
        if (const auto it = c.modes.find(field.name); it != c.modes.end())
            modes_.*field.field = it->second;
        if (std::string_view(field.name) == "deccolmMode")
            if (const auto it = c.modes.find("anyProtectedWritten"); it != c.modes.end())
                pen_.anyProtectedWritten = it->second;
    }
    // Each buffer holds its own copy of these three modes, so they are copied over once the loop
    // above has settled the terminal's values.
    for (Buffer *b : {normalBuffer_.get(), altBuffer_.get()}) {
        b->wraparound = modes_.wraparound;
        b->marginMode = modes_.marginMode;
        b->insertMode = modes_.insertMode;
    }
    modes_.cc.send8bit = checkpointFlag(c, "send8bit");

    // Clamps before narrowing: 300 becomes 255 and -1 becomes 0, where a bare cast would turn 300
    // into 44.
    const auto small = [&](const char *key) {
        return std::uint8_t(std::clamp<std::int64_t>(checkpointInteger(c, key, 0), 0, 255));
    };
    tabStopWidth = checkpointInteger(c, "tabStopWidth", 0);
    pen_.gcharset = checkpointInteger(c, "gcharset", 0);
    pen_.gLevel = small("gLevel");
    pen_.currentCharProtection = small("currentCharProtection");
    pen_.savedCharProtection = small("savedCharProtection");
    lastBufferCol_ = checkpointInteger(c, "lastBufferCol", 0);

    // Goes through the setter rather than the field. If the name is absent or unknown, the current
    // mode stays, as it does for the three settings that follow.
    if (auto mode =
            checkpointCaseFromName<MouseMode>(checkpointMouseModeNames, c.strings, "mouseMode"))
        setMouseMode(*mode);
    if (auto protocol = checkpointCaseFromName<MouseProtocolEncoding>(checkpointMouseProtocolNames,
                                                                      c.strings, "mouseProtocol"))
        modes_.mouseProtocol = *protocol;
    if (auto level = checkpointCaseFromName<TerminalConformance>(checkpointConformanceNames,
                                                                 c.strings, "conformance"))
        modes_.conformance = *level;
    if (auto mode = checkpointCaseFromName<CharProtectionMode>(checkpointProtectionNames, c.strings,
                                                               "charProtectionMode"))
        pen_.charProtectionMode = *mode;

    // The pen points at shared tables: a restored table is matched to the built-in one of the
    // same content, and only an unknown one is kept here.
    const auto tableFor =
        [this](const std::optional<CharSets::Table> &t) -> const CharSets::Table * {
        if (!t)
            return nullptr;
        for (const auto &[designator, table] : CharSets::all())
            if (table == *t)
                return &table;
        // A table kept by an earlier restore is reused, so restoring the same unknown table
        // repeatedly adds it once.
        for (const auto &own : restoredCharsets_)
            if (*own == *t)
                return own.get();
        // Held through a unique_ptr so its address stays the same when the vector grows; the pen
        // keeps plain pointers to it.
        restoredCharsets_.push_back(std::make_unique<const CharSets::Table>(*t));
        return restoredCharsets_.back().get();
    };
    // Entry 0 is the current charset and entries 1 to 4 are G0 to G3, hence the offset of one in
    // the loop.
    pen_.charset = tableFor(c.charsets[0]);
    for (std::size_t g = 0; g < 4; ++g)
        pen_.gCharsets[g] = tableFor(c.charsets[g + 1]);
    pen_.curAttr = c.attribute.value();

    std::array<KittyKeyboardModeState *, 2> keyboards = {&keyboardModeNormal, &keyboardModeAlt};
    for (std::size_t i = 0; i < 2; ++i) {
        keyboards[i]->flags.rawValue = std::uint32_t(c.keyboardFlags[i]);
        keyboards[i]->stack.clear();
        for (std::int64_t raw : c.keyboardStacks[i])
            keyboards[i]->stack.push_back(KittyKeyboardFlags{std::uint32_t(raw)});
    }

    reports_.titleStack = c.stringStacks[0];
    reports_.iconTitleStack = c.stringStacks[1];
    reports_.terminalTitleStack = c.stringStacks[2];
    reports_.terminalIconStack = c.stringStacks[3];
    const auto text = [&](const char *key) -> std::optional<std::string> {
        const auto it = c.strings.find(key);
        return it == c.strings.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    reports_.hostCurrentDirectory = text("cwd");
    reports_.hostCurrentDocument = text("document");
    reports_.terminalTitle = text("title").value_or("");
    reports_.iconTitle = text("iconTitle").value_or("");
    // The column goes first in this initializer, then the row. Without a stored link, any
    // hyperlink open before the restore is closed off.
    if (auto link = text("link"))
        hyperLinkTracking = HyperLinkTracking{checkpointInteger(c, "linkCol", 0),
                                              checkpointInteger(c, "linkRow", 0), *link};
    else
        hyperLinkTracking.reset();

    // Running position in the color list, shared with the take lambda, so these reads must stay in
    // the order makeCheckpoint pushed them.
    std::size_t next = 0;
    setForegroundColor(colorFromCheckpoint(c.colors[next++]));
    setBackgroundColor(colorFromCheckpoint(c.colors[next++]));
    if (checkpointInteger(c, "cursorColor", 0) == 1)
        setCursorColor(colorFromCheckpoint(c.colors[next++]));
    else
        setCursorColor(std::nullopt);
    const auto take = [&](const char *key) {
        std::vector<Color> out;
        // A missing or negative count gives an empty palette, and a list that ends early gives a
        // shorter one instead of reading past the end.
        const std::int64_t count = checkpointInteger(c, key, 0);
        for (std::int64_t i = 0; i < count && next < c.colors.size(); ++i)
            out.push_back(colorFromCheckpoint(c.colors[next++]));
        return out;
    };
    palette_.installedColors = take("installedColors");
    palette_.defaultAnsiColors = take("defaultColors");
    palette_.ansiColors = take("ansiColors");

    if (preservingTheme) {
        if (sameRgb(foregroundColor_, Color::defaultForeground()))
            setForegroundColor(oldForeground);
        if (sameRgb(backgroundColor_, Color::defaultBackground()))
            setBackgroundColor(oldBackground);
        // Copied before the defaults are replaced, because the loop below still has to compare
        // against the checkpoint's own defaults.
        const std::vector<Color> checkpointDefaults = palette_.defaultAnsiColors;
        const auto &standard = Color::terminalAppColors();
        // The four-iterator form also compares lengths, so a palette of another size counts as
        // customized and is left as restored.
        if (std::equal(palette_.installedColors.begin(), palette_.installedColors.end(),
                       standard.begin(), standard.end(), sameRgb)) {
            palette_.installedColors = oldInstalled;
            palette_.defaultAnsiColors = oldDefaults;
            const std::size_t n = std::min(
                {palette_.ansiColors.size(), checkpointDefaults.size(), oldDefaults.size()});
            // Only entries still equal to the checkpoint's default follow the earlier theme. If
            // entry 1 matches and entry 4 was changed by a program, entry 1 takes the old default
            // and entry 4 keeps its color. The smallest of the three sizes bounds the index.
            for (std::size_t i = 0; i < n; ++i)
                if (sameRgb(palette_.ansiColors[i], checkpointDefaults[i]))
                    palette_.ansiColors[i] = oldDefaults[i];
        }
    }

    // Emptied first so that special colors absent from the checkpoint do not survive from before.
    palette_.specialColors.clear();
    for (const auto &[index, color] : c.specialColors)
        palette_.specialColors[index] = colorFromCheckpoint(color);

    // The stored number is tested before it becomes an enumerator; one beyond the last accepted
    // state starts the parser at ground.
    parser_.currentState = c.parserState <= std::uint8_t(ParserState::dcsPassthrough)
                               ? ParserState(c.parserState)
                               : ParserState::ground;
    parser_._osc = c.parserBuffers[0];
    parser_._apc = c.parserBuffers[1];
    parser_._collect = c.parserBuffers[2];
    parser_._parsTxt = c.parserBuffers[3];
    // The parser always extends its last parameter: an empty list would leave it nothing to.
    parser_._pars = c.parserParameters.empty() ? std::vector<std::int64_t>{0} : c.parserParameters;
    readingBuffer.putbackBuffer = c.utf8;

    // Begun only after all other state is in place, as the counterpart of the end call near the
    // top.
    if (checkpointFlag(c, "synchronizedOutputActive"))
        beginSynchronizedOutput();

    // The whole screen is marked for redraw, since nothing drawn earlier matches the new buffers.
    // The second range counts from the scroll position: with yDisp at 100 and 24 rows it runs from
    // 100 to 124.
    renderMailbox_->fullInvalidate = true;
    renderMailbox_->refreshStart = 0;
    renderMailbox_->refreshEnd = rows_;
    renderMailbox_->scrollInvariantStart = buffer->yDisp();
    renderMailbox_->scrollInvariantEnd = buffer->yDisp() + rows_;

    // Told last, so a delegate that reads the terminal from these callbacks finds the finished
    // state. Without a delegate the restore still succeeds.
    if (auto d = delegate()) {
        d->bufferActivated(*this);
        d->mouseModeChanged(*this);
        d->cursorStyleChanged(*this, options_.cursorStyle);
        d->setTerminalTitle(*this, reports_.terminalTitle);
        d->hostCurrentDirectoryUpdated(*this);
        d->colorChanged(*this, std::nullopt);
    }
    return true;
}

} // namespace pictavo::term
