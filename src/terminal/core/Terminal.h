#pragma once

#include "terminal/buffer/Attribute.h"
#include "terminal/buffer/BufferLine.h"
#include "terminal/buffer/CellCodes.h"
#include "terminal/buffer/CharData.h"
#include "terminal/buffer/CharSets.h"
#include "terminal/buffer/Color.h"
#include "terminal/buffer/Line.h"
#include "terminal/buffer/PayloadStore.h"
#include "terminal/core/KeyboardProtocol.h"
#include "terminal/core/LinkDetection.h"
#include "terminal/core/RenderMailbox.h"
#include "terminal/core/TerminalDelegate.h"
#include "terminal/core/TerminalOptions.h"
#include "terminal/core/TerminalState.h"
#include "terminal/parser/EscapeSequenceParser.h"
#include "terminal/support/Position.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pictavo::term {

class Buffer;
class BufferLine;
class KittyGraphics;
class SequenceDispatch;
struct TerminalCheckpoint;

enum class MouseMode : std::uint8_t { off, x10, vt200, buttonEventTracking, anyEvent };
// Whether reports in the mode carry the modifier bits; whether it reports motion without a button.
constexpr bool sendsModifiers(MouseMode mode) {
    return mode == MouseMode::vt200 || mode == MouseMode::buttonEventTracking ||
           mode == MouseMode::anyEvent;
}
constexpr bool sendMotionEvent(MouseMode mode) {
    return mode == MouseMode::anyEvent;
}

// The emulator's state machine: everything the byte stream of a program can change. It draws
// nothing and talks to no process; a host feeds it bytes (`feed`) under the host lock, reads its
// buffers and receives its reports through the delegate. No lock of its own: one thread at a
// time, which the host guarantees.
class Terminal final : public CellCodes {
public:
    static constexpr std::int64_t MINIMUM_COLS = 2;
    static constexpr std::int64_t MINIMUM_ROWS = 1;
    // Distinct grapheme clusters interned per terminal; beyond that a cluster is stored as its
    // first scalar.
    static constexpr std::size_t maxInternedClusters = 65536;
    // Scalars kept per interned cluster; a longer cluster keeps its first scalar.
    static constexpr std::size_t maxClusterLength = 32;

    enum class BufferKind : std::uint8_t { active, normal, alt };
    using WindowManipulationCommand = term::WindowManipulationCommand;
    // Entries each title stack keeps (CSI 22 t); a push beyond drops the oldest.
    static constexpr std::size_t maxTitleStackDepth = 10;

    // A setting request (DECRQSS, DCS $ q Pt ST): collects the name of the setting and answers
    // with its current value when the string ends.
    class DECRQSS final : public DcsHandler {
    public:
        // Longer than any setting's name: a longer request is answered as unknown without
        // keeping more of it.
        static constexpr std::size_t maxRequestLength = 16;

        explicit DECRQSS(Terminal &terminal) : terminal(terminal) {}
        void hook(ByteSpan collect, std::span<const std::int64_t> parameters,
                  std::uint8_t flag) override;
        void put(ByteSpan bytes) override;
        void unhook() override;

        std::vector<std::uint8_t> data;
        bool overflow = false;
        Terminal &terminal;
    };

    // The bytes of an incomplete UTF-8 sequence carried from one print run to the next.
    struct ReadingBuffer {
        std::vector<std::uint8_t> putbackBuffer;
        ByteSpan rest;
        std::int64_t idx = 0;
        std::int64_t count = 0;

        std::uint8_t at(std::int64_t i) const {
            const auto pb = std::int64_t(putbackBuffer.size());
            return i < pb ? putbackBuffer[std::size_t(i)] : rest[std::size_t(i - pb)];
        }
        void putback(std::uint8_t first);
        void done();
    };

    Terminal(std::shared_ptr<TerminalDelegate> delegate, TerminalOptions options = {});
    ~Terminal();
    Terminal(const Terminal &) = delete;
    Terminal &operator=(const Terminal &) = delete;

    // Construction and reset.
    void setup(bool isReset);
    void resetToInitialState(bool resetColumnMode = true);

    // Buffers.
    void resetNormalBuffer();
    void activateNormalBuffer(bool clearAlt);
    void activateAltBuffer(std::optional<Attribute> fillAttr);
    bool isCurrentBufferAlternate() const { return buffer == altBuffer_.get(); }
    // The grid: columns and rows of the screen.
    std::int64_t cols() const { return cols_; }
    std::int64_t rows() const { return rows_; }
    std::pair<std::int64_t, std::int64_t> getDims() const { return {cols_, rows_}; }
    // The buffer the program writes to (normal or alternate), and each of the two.
    Buffer &activeBuffer() { return *buffer; }
    const Buffer &activeBuffer() const { return *buffer; }
    Buffer &normalBuffer() { return *normalBuffer_; }
    const Buffer &normalBuffer() const { return *normalBuffer_; }
    Buffer &altBuffer() { return *altBuffer_; }
    const Buffer &altBuffer() const { return *altBuffer_; }
    std::pair<std::int64_t, std::int64_t> getCursorLocation() const;
    std::int64_t getTopVisibleRow() const;

    // Line access on the active buffer; absent when out of range.
    BufferLine *getLine(std::int64_t row);
    std::int64_t historyLineCount() const;
    BufferLine *historyLine(std::int64_t i);
    std::int64_t absoluteLineCount() const;
    BufferLine *absoluteLine(std::int64_t i);
    BufferLine *getScrollInvariantLine(std::int64_t row);
    std::optional<CharData> getCharData(std::int64_t col, std::int64_t row);
    std::optional<std::u32string> getCharacter(std::int64_t col, std::int64_t row);

    // Colours.
    const Color &foregroundColor() const { return foregroundColor_; }
    const Color &backgroundColor() const { return backgroundColor_; }
    const std::optional<Color> &cursorColor() const { return cursorColor_; }
    void setForegroundColor(const Color &color);
    void setBackgroundColor(const Color &color);
    void setCursorColor(const std::optional<Color> &color);
    Ansi256PaletteStrategy ansi256PaletteStrategy() const {
        return options_.ansi256PaletteStrategy;
    }
    void setAnsi256PaletteStrategy(Ansi256PaletteStrategy strategy);
    void installPalette(const std::vector<Color> &colors);
    void rebuildAnsiPalette(bool notifyDelegate);
    const Attribute &currentAttribute() const { return pen_.curAttr; }
    std::optional<std::string> getPayload(const CharData &cell) const;
    // Frees the payload codes no cell of either buffer refers to.
    void collectPayloads();

    // Modes read by the host.
    MouseMode mouseMode() const { return mouseMode_; }
    void setMouseMode(MouseMode mode);
    void seedBracketedPasteMode(bool on) { modes_.bracketedPasteMode = on; }

    // Mouse reports. None of them checks the tracking mode: the caller reports only what the
    // mode allows. Button codes: 0-2 buttons, 3 release, +4 shift, +8 meta, +16 control,
    // +32 motion, 64/65 wheel up/down.
    int encodeButton(int button, bool release, bool shift, bool meta, bool control) const;
    void sendEvent(int buttonFlags, std::int64_t x, std::int64_t y, std::int64_t pixelX,
                   std::int64_t pixelY);
    void sendEvent(int buttonFlags, std::int64_t x, std::int64_t y) {
        sendEvent(buttonFlags, x, y, x, y);
    }
    void sendMotion(int buttonFlags, std::int64_t x, std::int64_t y, std::int64_t pixelX,
                    std::int64_t pixelY) {
        sendEvent(buttonFlags + 32, x, y, pixelX, pixelY);
    }
    void sendEvents(int buttonFlags, std::int64_t x, std::int64_t y, std::int64_t pixelX,
                    std::int64_t pixelY, std::int64_t count);

    // The enhanced keyboard protocol: the active screen's flags, and CSI u with one intermediate
    // (query, push, pop, set); false when the sequence is not one of those.
    KittyKeyboardFlags keyboardEnhancementFlags() const { return activeKeyboardMode().flags; }
    bool handleKittyKeyboardProtocol(std::span<const std::int64_t> pars, ByteSpan collect);

    // Focus.
    void setTerminalFocus(bool focused);
    void sendFocusReport();

    // The child-process environment: TERM, COLORTERM, LANG (en_US.UTF-8, or C.UTF-8 on a system
    // without it), the user's LOGNAME, USER, DISPLAY and HOME, and the user's LC_CTYPE when it
    // names an installed UTF-8 locale: the program always reads and writes UTF-8.
    static std::vector<std::string>
    getEnvironmentVariables(std::optional<std::string> termName = std::nullopt,
                            bool trueColor = true);

    // Feeding.
    void feed(ByteSpan bytes);
    void feed(std::string_view text);
    void parse(ByteSpan bytes) { parser_.parse(bytes); }

    template <typename F> auto withReadLock(F &&body) -> decltype(body()) {
        if (!hooks_.readLockHook)
            return body();
        using R = decltype(body());
        if constexpr (std::is_void_v<R>) {
            bool ran = false;
            hooks_.readLockHook([&] {
                body();
                ran = true;
            });
            checkReadLockRan(ran);
        } else {
            std::optional<R> result;
            hooks_.readLockHook([&] { result.emplace(body()); });
            checkReadLockRan(result.has_value());
            return std::move(*result);
        }
    }

    // Dirty range.
    void updateRange(std::int64_t y, bool scrolling = false);
    void updateRange(const Buffer &borrowing, std::int64_t y, bool scrolling = false);
    void updateRange(std::int64_t startLine, std::int64_t endLine, bool scrolling);
    void refresh(std::int64_t startRow, std::int64_t endRow) {
        updateRange(startRow, endRow, false);
    }
    void updateFullScreen();
    std::optional<std::pair<std::int64_t, std::int64_t>> takeUpdateRange();
    std::optional<std::pair<std::int64_t, std::int64_t>> getUpdateRange() const;
    std::optional<std::pair<std::int64_t, std::int64_t>> getScrollInvariantUpdateRange() const;
    void clearUpdateRange() { renderMailbox_->clear(); }

    // Replies.
    void sendResponse(std::string_view text);
    void sendResponse(std::span<const std::uint8_t> bytes);
    // The CSI introducer of a reply: ESC [ or 0x9B.
    std::string csiIntroducer() const {
        return modes_.cc.send8bit ? std::string("\x9B") : std::string("\x1B[");
    }

    // Cursor visibility.
    void showCursor();
    void hideCursor();

    // Synchronized output (mode 2026). A frame's begin and end also drive the normal buffer's
    // resize-repaint de-duplication.
    void beginSynchronizedOutput();
    void endSynchronizedOutput();
    // The normal buffer's resize-repaint state and trace, for diagnostics.
    std::pair<std::string, std::vector<std::string>> repaintOverflowDiagnostics() const;

    // Printing.
    void handlePrint(ByteSpan run);
    // Discards an incomplete UTF-8 sequence (the parser's print-state reset).
    void resetPrintState();
    std::int32_t code(std::u32string_view character) override;
    std::u32string character(std::int32_t code) const override;
    PayloadStore &payloads() override { return payloadStore_; }
    const PayloadStore &payloads() const override { return payloadStore_; }
    // Cells were written under the current protection: once protected, erasing has to look.
    void noteCellsWritten() override {
        if (pen_.currentCharProtection != 0)
            pen_.anyProtectedWritten = true;
    }
    std::u32string getCharacter(const CharData &cell) const { return character(cell.code()); }
    CharData makeCharData(const Attribute &attribute, std::int32_t code, int size) const;
    // (absolute line, column) of the cell a combining character would join.
    std::optional<std::pair<std::int64_t, std::int64_t>> combiningTarget(Buffer &in);

    // C0 controls and character sets.
    bool fastLineFeed();
    void cmdLineFeedBasic();
    void carriageReturn();
    void cmdBackspace();
    void cmdTab();
    void selectCharset(std::uint8_t intermediate, std::uint8_t final);
    void setgCharset(std::uint8_t g, const CharSets::Table *charset);
    void setgLevel(std::uint8_t g);

    // Scrolling: the region moves up one line (the new bottom line's wrapped flag given).
    void scroll(bool isWrapped);
    void cmdIndex();

    // Cursor movement and tab stops. `countParam`: the first parameter when above 1, else 1.
    static std::int64_t countParam(std::span<const std::int64_t> pars);
    // Clamps the cursor to the screen (in origin mode to the scroll region); with
    // `limitToLastColumn` false the pending-wrap column may stay.
    void restrictCursor(bool limitToLastColumn);
    // Column and row relative to the origin (the region and margins in origin mode).
    void setCursor(std::int64_t col, std::int64_t row);
    void cursorUp(std::int64_t n);
    void cursorDown(std::int64_t n);
    void cursorForward(std::int64_t count);
    void cursorBackward(std::int64_t count);
    void cursorToColumn(std::int64_t n);
    void cursorToRow(std::int64_t n);
    void cmdCursorPosition(std::span<const std::int64_t> pars);
    void cmdHVPosition(std::span<const std::int64_t> pars);
    void cmdCursorForwardTab(std::span<const std::int64_t> pars);
    void cmdCursorBackwardTab(std::span<const std::int64_t> pars);
    void cmdTabSet();
    void cmdTabClear(std::span<const std::int64_t> pars);
    void cmdSaveCursor(ByteSpan collect);
    void cmdRestoreCursor(ByteSpan collect);
    void cmdSetConformanceLevel(std::span<const std::int64_t> pars);
    // The terminal's mode and the copies the buffers' writing operations read, kept together.
    void setMarginModeEverywhere(bool on);
    void setInsertModeEverywhere(bool on);
    void setWraparoundEverywhere(bool on);

    // Erasing, insertion and deletion.
    void cmdEraseInLine(std::span<const std::int64_t> pars, ByteSpan collect);
    void cmdEraseInDisplay(std::span<const std::int64_t> pars, ByteSpan collect);
    void cmdEraseChars(std::span<const std::int64_t> pars);
    void cmdInsertChars(std::span<const std::int64_t> pars);
    void cmdDeleteChars(std::span<const std::int64_t> pars);
    void cmdInsertLines(std::span<const std::int64_t> pars);
    void cmdDeleteLines(std::span<const std::int64_t> pars);
    void cmdInsertColumns(std::span<const std::int64_t> pars);
    void cmdDeleteColumns(std::span<const std::int64_t> pars);
    void cmdRepeatPrecedingCharacter(std::span<const std::int64_t> pars);
    void resetBufferLine(std::int64_t y, bool clearImages, std::uint8_t mask);
    void breakWrapLink(std::int64_t y);
    void breakWrapLinkIfLastCellErased(std::int64_t y, std::uint8_t mask);

    // Scrolling and margins.
    void reverseIndex();
    void cmdScrollUp(std::span<const std::int64_t> pars);
    void cmdScrollDown(std::span<const std::int64_t> pars);
    void columnIndex(bool back);
    void columnScroll(bool back, std::int64_t at);
    void cmdSetScrollRegion(std::span<const std::int64_t> pars, ByteSpan collect);
    void cmdSetMargins(std::span<const std::int64_t> pars, ByteSpan collect);

    // Rectangular areas (inclusive screen coordinates), the alignment pattern and line sizes.
    struct Rect {
        std::int64_t top, left, bottom, right;
    };
    std::optional<Rect> getRectangleFromRequest(std::span<const std::int64_t> pars,
                                                std::size_t from) const;
    void cmdCopyRectangularArea(std::span<const std::int64_t> pars);
    void cmdFillRectangularArea(std::span<const std::int64_t> pars);
    void cmdEraseRectangularArea(std::span<const std::int64_t> pars);
    void cmdSelectiveEraseRectangularArea(std::span<const std::int64_t> pars);
    void cmdRequestChecksumRectangularArea(std::span<const std::int64_t> pars);
    void cmdScreenAlignmentPattern();
    void setLineRenderMode(BufferLine::RenderLineMode mode);

    // Character attributes.
    void cmdCharAttributes(std::span<const std::int64_t> pars, ByteSpan collect);

    // Modes, reports and window operations.
    void cmdSetMode(std::span<const std::int64_t> pars, ByteSpan collect);
    void cmdResetMode(std::span<const std::int64_t> pars, ByteSpan collect);
    void setMode(std::int64_t mode, ByteSpan collect, bool on);
    void cmdDecRqm(std::span<const std::int64_t> pars, bool decMode);
    void csiPHandler(std::span<const std::int64_t> pars, ByteSpan collect);
    void cmdDeviceStatus(std::span<const std::int64_t> pars, ByteSpan collect);
    void cmdSendDeviceAttributes(std::span<const std::int64_t> pars, ByteSpan collect);
    void cmdWindowOptions(std::span<const std::int64_t> pars);
    void cmdXtermTitleMode(std::span<const std::int64_t> pars, bool on);
    void cmdSetCursorStyle(std::span<const std::int64_t> pars, ByteSpan collect);
    void setCursorStyle(CursorStyle style);
    void cmdSoftReset();
    std::string dcsIntroducer() const { return modes_.cc.send8bit ? "\x90" : "\x1BP"; }
    std::string oscIntroducer() const { return modes_.cc.send8bit ? "\x9D" : "\x1B]"; }
    std::string stringTerminator() const { return modes_.cc.send8bit ? "\x9C" : "\x1B\\"; }

    // Resizing: at least 2 x 1; both buffers reflow or cut, tab stops continue into new
    // columns; a user resize of the normal screen arms its repaint de-duplication.
    void resize(std::int64_t newCols, std::int64_t newRows, bool armRepaintOverflow);

    // Text extraction.
    std::string getText(Position start, Position end);
    std::string getText(Position start, Position end, Buffer &buffer);
    std::vector<Line> _getSelectedLines(Position start, Position end, Buffer &buffer);
    std::string translateBufferLineToString(Buffer &buffer, std::int64_t line, std::int64_t start,
                                            std::int64_t end);
    // Every row of the buffer as UTF-8, each followed by "\n"; with `latin1` the rows are
    // encoded as ISO-8859-1 and a row with a character outside it is left out.
    std::vector<std::uint8_t> getBufferAsData(BufferKind kind, bool latin1 = false);

    // Operating system commands; `data` is everything after the number's ";".
    void oscChangeOrQueryColorIndex(ByteSpan data, std::int64_t indexOffset);
    void oscResetColor(ByteSpan data);
    void oscResetSpecialColor(ByteSpan data);
    void oscSetColors(ByteSpan data, std::int64_t startAt);
    // OSC 6 and 7: the document or the directory the program works in.
    enum class HostLocation : std::uint8_t { document, directory };
    void oscSetHostLocation(ByteSpan data, HostLocation which);
    void oscHyperlink(ByteSpan data);
    // A code for a link's text; a full store is swept for unreferenced codes first.
    std::optional<TinyAtom> storeLinkPayload(const std::string &payload);
    std::optional<ProgressReport> parseProgressReport(ByteSpan data) const;
    void oscNotification9(ByteSpan data);
    void oscNotification(ByteSpan data);
    void oscClipboard(ByteSpan data);
    void oscPromptMarker(ByteSpan data);
    void osciTerm2(ByteSpan data);
    // The address of a stored link payload ("params;address"); absent without a ";".
    static std::optional<std::string> parseHyperlinkPayload(std::string_view payload);

    // The link under a cell: an OSC 8 hyperlink, else (when asked) none found in the text.
    std::optional<LinkMatch> linkMatch(LinkLookupLocation at, LinkLookupMode mode);
    std::optional<std::string> link(LinkLookupLocation at, LinkLookupMode mode);

    // OSC handlers registered by the host override the built-in numbers.
    void registerOscHandler(std::int64_t code, std::function<void(ByteSpan)> handler);

    // The terminal log: "Info: " + message on standard output unless `silentLog`.
    void log(std::string_view message) const;
    // A sequence whose operation is not available yet: reported through the parser's fallbacks
    // (so hosts and tests see it) and once per kind in the diagnostic log.
    void notBuiltYet(std::string_view what);
    // How many sequences reached an operation that is not available yet.
    std::int64_t notBuiltCount() const { return notBuiltCount_; }

    // The options the terminal was made with; the host changes some of them (scrollback,
    // cursor style, image cache) as the user's settings change.
    TerminalOptions &options() { return options_; }
    const TerminalOptions &options() const { return options_; }
    // The cursor style a reset (DECSCUSR 0, soft reset) returns to.
    CursorStyle defaultCursorStyle() const { return defaultCursorStyle_; }
    void setDefaultCursorStyle(CursorStyle style) { defaultCursorStyle_ = style; }

    // The records a program's output changes, and the host's hooks.
    TerminalModes &modes() { return modes_; }
    const TerminalModes &modes() const { return modes_; }
    PenState &pen() { return pen_; }
    const PenState &pen() const { return pen_; }
    TerminalPalette &palette() { return palette_; }
    const TerminalPalette &palette() const { return palette_; }
    ProgramReports &reports() { return reports_; }
    const ProgramReports &reports() const { return reports_; }
    TerminalHooks &hooks() { return hooks_; }
    const TerminalHooks &hooks() const { return hooks_; }

    // Synchronized output (mode 2026): whether a frame is open; the host's time-out token.
    bool isSynchronizedOutputActive() const { return synchronizedOutputActive; }
    const std::optional<std::uint64_t> &synchronizedOutputTimeout() const {
        return synchronizedOutputTimeoutToken;
    }
    static constexpr double synchronizedOutputTimeoutSeconds = 1.0;
    // While a feed batches them, scroll notifications are held back and marked pending.
    bool scrollNotificationBatching() const { return scrollNotificationBatching_; }
    void setScrollNotificationBatching(bool on) { scrollNotificationBatching_ = on; }
    // Whether scrolling happened while notifications were batched; clears the mark.
    bool takeScrollNotificationPending() { return std::exchange(scrollNotificationPending, false); }

    // How many grapheme clusters have cell codes of their own (codes above the scalars).
    std::size_t internedClusterCount() const { return charToIndexMap.size(); }
    // The parser the bytes go through; its fallbacks report sequences nothing handled.
    EscapeSequenceParser &parser() { return parser_; }
    const EscapeSequenceParser &parser() const { return parser_; }
    // Where the dirty range and redraw requests are posted; a host shares its own.
    const std::shared_ptr<RenderMailbox> &renderMailbox() const { return renderMailbox_; }
    void setRenderMailbox(std::shared_ptr<RenderMailbox> mailbox) {
        renderMailbox_ = std::move(mailbox);
    }

    // Whether the screen can still be checkpointed: false once an image went to a path a
    // checkpoint cannot keep.
    bool supportsCheckpoint() const { return supportsCheckpoint_; }
    // A column the emulator carries for its stored records only: a checkpoint keeps it and a
    // restore puts it back, so a record passes through a terminal unchanged.
    std::int64_t lastBufferCol() const { return lastBufferCol_; }
    void markCheckpointUnsupported() { supportsCheckpoint_ = false; }
    // The whole live state as a plain value; none while checkpoints are unsupported or a device
    // control string is being received. Changes nothing.
    std::optional<TerminalCheckpoint> makeCheckpoint() const;
    // Takes the state a checkpoint holds, rebuilding both buffers; `preservingTheme` keeps this
    // terminal's colours where the checkpoint only had the standard ones. A checkpoint whose
    // counts or buffers do not fit is refused before anything changes (false).
    bool restoreCheckpoint(const TerminalCheckpoint &checkpoint, bool preservingTheme);

    std::shared_ptr<TerminalDelegate> delegate() const { return tdel.lock(); }

    // The graphics protocol: its image store, placements and the placement context that the
    // host's image creation reads.
    KittyGraphics &kittyGraphics() { return *kittyGraphics_; }
    const KittyGraphics &kittyGraphics() const { return *kittyGraphics_; }

private:
    std::unique_ptr<Buffer> makeBuffer(std::optional<std::int64_t> scrollback);
    void configureParser();
    void checkReadLockRan(bool ran) const;
    void insertCell(char32_t scalarOrCode, int width, bool viaCode);
    void printCluster(char32_t s, int width);
    void joinInto(std::int64_t line, std::int64_t col, char32_t s, int t);
    void widenCell(BufferLine &line, std::int64_t col, const CharData &target);
    void scheduleSynchronizedOutputTimeout();
    CharData eraseCell() const;
    CharData spaceWithBackground() const;
    BufferLine &screenLine(std::int64_t y);
    static void markWholeLineUsed(BufferLine &line);
    void eraseSpan(BufferLine &line, std::int64_t start, std::int64_t end, std::uint8_t mask);
    std::uint8_t eraseMask(ByteSpan collect) const;
    void shiftMarginColumns(std::int64_t from, std::int64_t to, std::int64_t blankRow,
                            const CharData &blank);
    void moveRegionLines(std::int64_t removeRow, std::int64_t insertRow, const CharData &blank);
    void reportRegionFrom(std::int64_t y);
    void insertColumnBlanks(std::int64_t row, std::int64_t x, std::int64_t n, std::int64_t right,
                            const CharData &blank, bool insert);
    void fillRectangle(const Rect &r, const CharData &fill);
    CharData protectedFill(std::int32_t code, const Attribute &attribute);
    void switchToAlternate();
    void switchToNormal(bool clearAlt, bool restore);
    void setColumnMode(bool wide);
    int decModeValue(std::int64_t mode) const;
    int ansiModeValue(std::int64_t mode) const;
    void cancelMainQueueTimeout();
    std::optional<LinkMatch> explicitLinkMatch(Position at, Buffer &in);
    std::optional<std::uint16_t> payloadCode(Position at, Buffer &in);
    const KittyKeyboardModeState &activeKeyboardMode() const {
        return isCurrentBufferAlternate() ? keyboardModeAlt : keyboardModeNormal;
    }
    std::string mouseEventBytes(int buttonFlags, std::int64_t x, std::int64_t y,
                                std::int64_t pixelX, std::int64_t pixelY) const;
    static void encodeMouseUtf(std::string &data, std::int64_t ch);

    KittyKeyboardModeState keyboardModeNormal, keyboardModeAlt;
    std::int64_t cols_ = 80;
    std::int64_t rows_ = 25;
    std::int64_t tabStopWidth = 8;
    std::int64_t lastBufferCol_ = 0;
    TerminalOptions options_;
    CursorStyle defaultCursorStyle_ = CursorStyle::blinkBlock;
    std::unique_ptr<Buffer> normalBuffer_;
    std::unique_ptr<Buffer> altBuffer_;
    Buffer *buffer = nullptr; // the active one of the two
    std::shared_ptr<BufferLine> blankLine;
    PayloadStore payloadStore_;
    EscapeSequenceParser parser_;
    std::shared_ptr<RenderMailbox> renderMailbox_ = std::make_shared<RenderMailbox>();
    bool supportsCheckpoint_ = true;
    bool scrollNotificationBatching_ = false;

    // The parser's handler: what each recognised sequence does here.
    std::unique_ptr<SequenceDispatch> dispatch_;
    std::unique_ptr<KittyGraphics> kittyGraphics_;
    // An OSC 8 link that has started and not ended: where it started (column, absolute row) and
    // its payload text.
    struct HyperLinkTracking {
        std::int64_t startX = 0;
        std::int64_t startY = 0;
        std::string payload;
    };

    std::weak_ptr<TerminalDelegate> tdel;
    TerminalModes modes_;
    PenState pen_;
    TerminalPalette palette_;
    ProgramReports reports_;
    TerminalHooks hooks_;

    std::map<std::u32string, std::int32_t> charToIndexMap;
    std::unordered_map<std::int32_t, std::u32string> indexToCharMap;
    std::int32_t lastCharIndex = CharData::firstClusterCode;
    ReadingBuffer readingBuffer;
    std::optional<HyperLinkTracking> hyperLinkTracking;
    bool synchronizedOutputActive = false;
    std::optional<std::uint64_t> synchronizedOutputTimeoutToken;
    bool scrollNotificationPending = false;
    Color foregroundColor_ = Color::defaultForeground();
    Color backgroundColor_ = Color::defaultBackground();
    std::optional<Color> cursorColor_;
    bool settingFgColor = false, settingBgColor = false, settingCursorColor = false;
    MouseMode mouseMode_ = MouseMode::off;
    // The main-queue time-out of synchronized output: cancelled by setting the flag.
    std::shared_ptr<bool> synchronizedOutputTimeoutItem;
    std::int64_t notBuiltCount_ = 0;
    // Character-set tables restored from a checkpoint that match none of the built-in ones.
    std::vector<std::unique_ptr<const CharSets::Table>> restoredCharsets_;
    std::map<std::string, bool, std::less<>> notBuiltLogged_;
};

} // namespace pictavo::term
