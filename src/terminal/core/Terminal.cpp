/*
 * Builds and resets the terminal, switches between its two screen buffers, and carries colour,
 * mouse and focus changes to the host's delegate. The constructor makes the buffers and the
 * parser's handler and then runs setup, which a full reset runs again around a fresh normal
 * buffer. `buffer` points at one of the two owned buffers and the line accessors read through it,
 * so code that replaces a buffer must move the pointer as well. The colour setters and the
 * delegate's default methods call each other, and one flag per colour ends that loop.
 */
#include "terminal/core/Terminal.h"
#include "terminal/graphics/KittyGraphics.h"

#include "terminal/buffer/Buffer.h"
#include "terminal/buffer/BufferLine.h"
#include "terminal/core/SequenceDispatch.h"
#include "terminal/support/Diagnostics.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace pictavo::term {

// By default the colour goes straight back into the terminal. Called from the setter, this nested
// call finds settingFgColor set, stores the colour again and returns.
void TerminalDelegate::setForegroundColor(Terminal &source, const Color &color) {
    source.setForegroundColor(color);
}
void TerminalDelegate::setBackgroundColor(Terminal &source, const Color &color) {
    source.setBackgroundColor(color);
}
void TerminalDelegate::setCursorColor(Terminal &source, const std::optional<Color> &color) {
    source.setCursorColor(color);
}
std::pair<Color, Color> TerminalDelegate::getColors(Terminal &source) {
    return {source.foregroundColor(), source.backgroundColor()};
}

namespace {

std::vector<Color> buildPalette(Ansi256PaletteStrategy strategy, const std::vector<Color> &base,
                                const Color &background, const Color &foreground) {
    // Background and foreground play no part in this strategy, which is why the colour setters
    // skip the rebuild under it.
    if (strategy == Ansi256PaletteStrategy::xterm)
        return Color::generateXtermPalette(base);
    return Color::generateBase16LabPalette(base, background, foreground,
                                           strategy == Ansi256PaletteStrategy::base16LabHarmonious);
}

} // namespace

// `opts` is moved from in the initialiser list, so the body reads options_. The parser starts
// without a handler because dispatch_ is made further down.
Terminal::Terminal(std::shared_ptr<TerminalDelegate> delegate, TerminalOptions opts)
    : options_(std::move(opts)), parser_(nullptr) {
    // Monotonic: a change of the wall clock must not expire or extend the repaint deadline.
    hooks_.repaintOverflowClock = [] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    palette_.installedColors = Color::terminalAppColors();
    palette_.defaultAnsiColors =
        buildPalette(options_.ansi256PaletteStrategy, palette_.installedColors,
                     Color::defaultBackground(), Color::defaultForeground());
    palette_.ansiColors = palette_.defaultAnsiColors;
    // Held weakly: the host must keep the delegate alive, and once it is gone the notifications
    // are skipped.
    tdel = delegate;
    defaultCursorStyle_ = options_.cursorStyle;
    blankLine = std::make_shared<BufferLine>(0);

    // The buffers are made at the applied size at once; setup's resize then changes nothing.
    cols_ = std::max(options_.cols, MINIMUM_COLS);
    rows_ = std::max(options_.rows, MINIMUM_ROWS);
    // makeBuffer reads cols_ and rows_, so both must have their clamped values by now.
    normalBuffer_ = makeBuffer(options_.scrollback);
    normalBuffer_->fillViewportRows();
    // The alternate buffer gets no scrollback and no rows here; activateAltBuffer fills its
    // viewport.
    altBuffer_ = makeBuffer(std::nullopt);
    buffer = normalBuffer_.get();

    modes_.cc.send8bit = false;
    kittyGraphics_ = std::make_unique<KittyGraphics>(*this);
    dispatch_ = std::make_unique<SequenceDispatch>(*this);
    parser_.handler = dispatch_.get();
    configureParser();
    // This runs setMouseMode, so the delegate gets a mouseModeChanged call before the constructor
    // has returned.
    setup(false);
}

Terminal::~Terminal() {
    // The time-out can be pending as a shared flag or as a token from the host's scheduler, so
    // both are cancelled.
    cancelMainQueueTimeout();
    if (synchronizedOutputTimeoutToken && hooks_.cancelScheduleHook)
        hooks_.cancelScheduleHook(*synchronizedOutputTimeoutToken);
}

std::unique_ptr<Buffer> Terminal::makeBuffer(std::optional<std::int64_t> scrollback) {
    auto b = std::make_unique<Buffer>(cols_, rows_, tabStopWidth, scrollback);
    // The buffer calls back into this terminal through a raw `this`, so it must not outlive the
    // terminal.
    b->scroll = [this](bool isWrapped) { scroll(isWrapped); };
    b->setupTabStops(-1, tabStopWidth);
    return b;
}

void Terminal::setup(bool isReset) {
    // The size comes from options_, not from the current grid, and is clamped: 1 column becomes 2.
    cols_ = std::max(options_.cols, MINIMUM_COLS);
    rows_ = std::max(options_.rows, MINIMUM_ROWS);
    if (isReset) {
        // The order matters for the cursor. If the normal buffer was active, `buffer` moves to the
        // new one and the next call returns at once, leaving its cursor untouched. If the
        // alternate was active, the next call copies its cursor into the new buffer.
        resetNormalBuffer();
        activateNormalBuffer(false);
    } else {
        normalBuffer_->resize(cols_, rows_);
        altBuffer_->resize(cols_, rows_);
    }
    modes_.applicationKeypad = modes_.applicationCursor = false;
    modes_.cursorHidden = modes_.originMode = modes_.keyboardActionMode = false;
    modes_.sendReceiveMode = true;
    modes_.printFormFeed = false;
    modes_.printExtent = true;
    modes_.nationalReplacementCharsets = modes_.backarrowKeyMode = modes_.moreFix = false;
    pen_.savedCharProtection = 0;
    pen_.charProtectionMode = CharProtectionMode::off;
    pen_.currentCharProtection = 0;

    modes_.marginMode = modes_.insertMode = false;
    modes_.wraparound = true;
    // Each buffer has its own copy of these modes, so both are reset; otherwise a later screen
    // switch would bring an old value back.
    for (Buffer *b : {normalBuffer_.get(), altBuffer_.get()}) {
        b->marginMode = false;
        b->insertMode = false;
        b->wraparound = true;
    }
    modes_.bracketedPasteMode = false;

    pen_.gCharsets = {};
    pen_.charset = nullptr;
    pen_.gcharset = 0;
    pen_.gLevel = 0;
    pen_.curAttr = Attribute::plainDefault;

    setMouseMode(MouseMode::off);
    modes_.mouseShiftCapture = false;

    // Only the active buffer's region and margins are set, so this must follow the switch above.
    // With 25 rows the region is 0 to 24.
    buffer->setScrollTop(0);
    buffer->setScrollBottom(rows_ - 1);
    buffer->setMarginLeft(0);
    buffer->setMarginRight(cols_ - 1);

    modes_.cc.send8bit = false;
    modes_.conformance = TerminalConformance::vt500;
    modes_.allow80To132 = true;
    modes_.xtermTitleSetUtf = modes_.xtermTitleSetHex = modes_.xtermTitleQueryUtf =
        modes_.xtermTitleQueryHex = false;
    modes_.cursorBlink = false;
    reports_.hostCurrentDirectory.reset();
    hyperLinkTracking.reset();
    keyboardModeNormal = {};
    keyboardModeAlt = {};
    modes_.lineFeedMode = options_.convertEol;
}

void Terminal::resetToInitialState(bool resetColumnMode) {
    // The end of a frame also drives the normal buffer's repaint state, so it comes before setup
    // replaces that buffer.
    endSynchronizedOutput();
    // setup takes its size from options_; storing the current size there keeps a resized terminal
    // at its size through the reset.
    options_.cols = cols_;
    options_.rows = rows_;
    // setup clears cursorHidden, so the value is saved here and put back afterwards.
    const bool hidden = modes_.cursorHidden;
    setup(true);
    // setup does not touch deccolmMode, so this still sees the value from before the reset.
    if (resetColumnMode && modes_.deccolmMode) {
        resize(80, rows_, false);
        if (auto d = delegate())
            d->sizeChanged(*this);
    }
    kittyGraphics_->clearAllImages();
    modes_.cursorHidden = hidden;
    refresh(0, rows_ - 1);
}

void Terminal::resetNormalBuffer() {
    // The old buffer is freed here: an active buffer pointer left on it would dangle, so the new
    // buffer takes its place (and a full reset then keeps the fresh buffer's home cursor).
    const bool wasActive = buffer == normalBuffer_.get();
    normalBuffer_ = makeBuffer(options_.scrollback);
    normalBuffer_->fillViewportRows();
    if (wasActive)
        buffer = normalBuffer_.get();
}

void Terminal::activateNormalBuffer(bool clearAlt) {
    if (buffer == normalBuffer_.get())
        return;
    // The cursor position follows the switch. When the normal buffer is already active, nothing is
    // copied or cleared, even with `clearAlt`.
    normalBuffer_->setX(altBuffer_->x());
    normalBuffer_->setY(altBuffer_->y());
    if (clearAlt)
        altBuffer_->clear();
    buffer = normalBuffer_.get();
    normalBuffer_->setRepaintOverflow(Buffer::RepaintOverflow::off());
    if (clearAlt)
        kittyGraphics_->clearImages(*altBuffer_, true);
}

std::pair<std::string, std::vector<std::string>> Terminal::repaintOverflowDiagnostics() const {
    // The trace is copied out, so the result stays valid after the buffer changes or is replaced.
    const auto &trace = normalBuffer_->repaintTrace();
    return {normalBuffer_->repaintOverflow().description(), {trace.begin(), trace.end()}};
}

void Terminal::activateAltBuffer(std::optional<Attribute> fillAttr) {
    if (buffer == altBuffer_.get())
        return;
    // A second switch to the alternate screen returns above, so its contents, cursor and images
    // stay as they are.
    altBuffer_->setX(normalBuffer_->x());
    altBuffer_->setY(normalBuffer_->y());
    altBuffer_->fillViewportRows(fillAttr);
    buffer = altBuffer_.get();
    kittyGraphics_->clearImages(*altBuffer_, true);
}

std::pair<std::int64_t, std::int64_t> Terminal::getCursorLocation() const {
    return {buffer->x(), buffer->y()};
}

std::int64_t Terminal::getTopVisibleRow() const {
    return buffer->yDisp();
}

BufferLine *Terminal::getLine(std::int64_t row) {
    if (row < 0 || row >= rows_)
        return nullptr;
    const std::int64_t index = row + buffer->yDisp();
    if (index < 0 || index >= buffer->lines().count())
        return nullptr;
    return &buffer->lines()[index];
}

std::int64_t Terminal::historyLineCount() const {
    return buffer->yBase();
}

BufferLine *Terminal::historyLine(std::int64_t i) {
    if (i < 0 || i >= buffer->yBase())
        return nullptr;
    return &buffer->lines()[i];
}

std::int64_t Terminal::absoluteLineCount() const {
    return buffer->lines().count();
}

BufferLine *Terminal::absoluteLine(std::int64_t i) {
    if (i < 0 || i >= buffer->lines().count())
        return nullptr;
    return &buffer->lines()[i];
}

BufferLine *Terminal::getScrollInvariantLine(std::int64_t row) {
    return absoluteLine(row - buffer->linesTop);
}

std::optional<CharData> Terminal::getCharData(std::int64_t col, std::int64_t row) {
    if (col < 0 || col >= cols_)
        return std::nullopt;
    BufferLine *line = getLine(row);
    if (!line || line->count() == 0)
        return std::nullopt;
    return (*line)[col];
}

std::optional<std::u32string> Terminal::getCharacter(std::int64_t col, std::int64_t row) {
    const auto cell = getCharData(col, row);
    if (!cell)
        return std::nullopt;
    // A code can stand for a single scalar or for an interned cluster; `character` turns either
    // into text.
    return character(cell->code());
}

void Terminal::setForegroundColor(const Color &color) {
    foregroundColor_ = color;
    // The delegate may call this setter again from its callback, even with another colour. The
    // nested call stores that colour and stops here, and the outer call then rebuilds the palette
    // from it.
    if (settingFgColor)
        return;
    settingFgColor = true;
    if (auto d = delegate())
        d->setForegroundColor(*this, foregroundColor_);
    settingFgColor = false;
    if (options_.ansi256PaletteStrategy != Ansi256PaletteStrategy::xterm)
        rebuildAnsiPalette(true);
}

void Terminal::setBackgroundColor(const Color &color) {
    backgroundColor_ = color;
    if (settingBgColor)
        return;
    settingBgColor = true;
    if (auto d = delegate())
        d->setBackgroundColor(*this, backgroundColor_);
    settingBgColor = false;
    // As with the foreground, the rebuild waits until the delegate has returned, so it uses the
    // final background.
    if (options_.ansi256PaletteStrategy != Ansi256PaletteStrategy::xterm)
        rebuildAnsiPalette(true);
}

void Terminal::setCursorColor(const std::optional<Color> &color) {
    // An empty value is stored and passed on like any other. No palette depends on the cursor
    // colour, so there is no rebuild.
    cursorColor_ = color;
    if (settingCursorColor)
        return;
    settingCursorColor = true;
    if (auto d = delegate())
        d->setCursorColor(*this, cursorColor_);
    settingCursorColor = false;
}

void Terminal::setAnsi256PaletteStrategy(Ansi256PaletteStrategy strategy) {
    // Without this return, setting the same strategy again would discard changes made to the
    // current palette.
    if (strategy == options_.ansi256PaletteStrategy)
        return;
    options_.ansi256PaletteStrategy = strategy;
    rebuildAnsiPalette(true);
}

void Terminal::rebuildAnsiPalette(bool notifyDelegate) {
    palette_.defaultAnsiColors =
        buildPalette(options_.ansi256PaletteStrategy, palette_.installedColors, backgroundColor_,
                     foregroundColor_);
    // The current palette is overwritten as a whole, including entries changed since the last
    // rebuild.
    palette_.ansiColors = palette_.defaultAnsiColors;
    if (notifyDelegate)
        if (auto d = delegate())
            d->colorChanged(*this, std::nullopt);
}

void Terminal::installPalette(const std::vector<Color> &colors) {
    // Any count other than 16 is ignored and the installed colours stay. On success the delegate
    // gets no colorChanged call.
    if (colors.size() != 16)
        return;
    palette_.installedColors = colors;
    rebuildAnsiPalette(false);
}

std::optional<std::string> Terminal::getPayload(const CharData &cell) const {
    if (!cell.hasPayload())
        return std::nullopt;
    return payloadStore_.target(cell.payloadAtom());
}

void Terminal::setMouseMode(MouseMode mode) {
    mouseMode_ = mode;
    // The delegate is told even when the mode is the same as before, so each reset notifies it
    // too.
    if (auto d = delegate())
        d->mouseModeChanged(*this);
}

void Terminal::setTerminalFocus(bool focused) {
    // The state is kept even while reports are off, so that a later sendFocusReport sends the
    // current one.
    modes_.reportedFocusState = focused;
    if (modes_.sendFocus)
        sendFocusReport();
}

void Terminal::sendFocusReport() {
    if (auto d = delegate()) {
        const std::string report = csiIntroducer() + (modes_.reportedFocusState ? "I" : "O");
        // The span points into the local string; a delegate that needs the bytes after the call
        // must copy them.
        d->send(*this,
                std::span(reinterpret_cast<const std::uint8_t *>(report.data()), report.size()));
    }
}

namespace {

// Whether `name` (language_TERRITORY.codeset@modifier) names a UTF-8 locale this system has for
// the given categories.
bool isInstalledUtf8Locale(const char *name, int categoryMask) {
    std::string codeset = name;
    const auto dot = codeset.find('.');
    if (dot == std::string::npos)
        return false;
    // For "de_DE.UTF-8@euro" the dot is at 5 and the "@" at 11, so 5 characters remain: "UTF-8".
    // Without an "@" the length is huge and substr stops at the end of the name.
    codeset = codeset.substr(dot + 1, codeset.find('@', dot) - dot - 1);
    // The parameter is unsigned char because std::tolower is undefined for negative values other
    // than EOF.
    std::transform(codeset.begin(), codeset.end(), codeset.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (codeset != "utf-8" && codeset != "utf8")
        return false;
    // Loading the locale is the test for its presence; newlocale leaves the process's own locale
    // unchanged.
    const locale_t loaded = newlocale(categoryMask, name, locale_t(nullptr));
    if (loaded == locale_t(nullptr))
        return false;
    freelocale(loaded);
    return true;
}

} // namespace

std::vector<std::string> Terminal::getEnvironmentVariables(std::optional<std::string> termName,
                                                           bool trueColor) {
    std::vector<std::string> out;
    out.push_back("TERM=" + termName.value_or("xterm-256color"));
    if (trueColor)
        out.push_back("COLORTERM=truecolor");
    // A program that sets its locale from the environment gets plain ASCII when any category
    // names a locale the system lacks, so LANG falls back to the always-present C.UTF-8 and the
    // user's LC_CTYPE is passed on only when it is an installed UTF-8 locale.
    out.push_back(isInstalledUtf8Locale("en_US.UTF-8", LC_ALL_MASK) ? "LANG=en_US.UTF-8"
                                                                    : "LANG=C.UTF-8");
    auto passOn = [&out](const char *name) {
        // An unset variable is left out rather than passed on as empty.
        if (const char *value = std::getenv(name))
            out.push_back(std::string(name) + "=" + value);
    };
    for (const char *name : {"LOGNAME", "USER", "DISPLAY"})
        passOn(name);
    if (const char *own = std::getenv("LC_CTYPE"); own && isInstalledUtf8Locale(own, LC_CTYPE_MASK))
        out.push_back(std::string("LC_CTYPE=") + own);
    passOn("HOME");
    return out;
}

void Terminal::log(std::string_view message) const {
    if (modes_.silentLog)
        return;
    // The precision bounds the read, since a string_view need not end in a null byte.
    std::printf("Info: %.*s\n", int(message.size()), message.data());
}

void Terminal::notBuiltYet(std::string_view what) {
    ++notBuiltCount_;
    // Every call is counted, but each kind is logged once, and no new kind is recorded or logged
    // after 256. The cap keeps the map from growing without limit.
    if (notBuiltLogged_.size() < 256 && notBuiltLogged_.find(what) == notBuiltLogged_.end()) {
        notBuiltLogged_.emplace(std::string(what), true);
        diagnostic("not built yet: " + std::string(what));
    }
}

void Terminal::checkReadLockRan(bool ran) const {
    // withReadLock would otherwise go on to return a result that was never made, so a hook that
    // skips its body ends the process.
    if (!ran) {
        diagnostic("readLockHook returned without running its body");
        std::abort();
    }
}

void Terminal::registerOscHandler(std::int64_t code, std::function<void(ByteSpan)> handler) {
    // A second registration for the same code replaces the first.
    dispatch_->oscHandlers[code] = std::move(handler);
}

} // namespace pictavo::term
