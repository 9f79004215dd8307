/*
 * Checks that a terminal's buffers can be captured into checkpoint records and restored without
 * loss, and that a damaged record changes nothing. Cells refer to their attributes by index into a
 * table kept beside the records, so a record can only be restored together with the table it was
 * captured with. The terminal takes part in both directions, as it links cell codes to text and
 * payloads to links. The tests compare whole records and also the live buffers, so that a loss
 * common to both captures still shows.
 */
#include "terminal/buffer/Buffer.h"
#include "terminal/core/Terminal.h"
#include "terminal/host/HeadlessTerminal.h"
#include "terminal/support/CellText.h"

#include "TerminalTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace pictavo::term;
using namespace pictavo::term::test;

namespace {

// Built by length, since a plain literal would end at the zero byte and give an empty string.
const std::string nul(1, '\0');

struct Captured {
    CheckpointBuffer normal, alternate;
    std::vector<CheckpointAttribute> attributes;
};

// The same table and ID map go through both calls, so an attribute used in both buffers gets one
// entry. The normal buffer goes first and so takes the lowest indices.
Captured captureBoth(Terminal &t) {
    Captured c;
    Buffer::AttributeIDs ids;
    c.normal = t.normalBuffer().checkpoint(t, c.attributes, ids);
    c.alternate = t.altBuffer().checkpoint(t, c.attributes, ids);
    return c;
}

// Every cell of the buffer as (text, width, attribute, link, protection), line by line, with
// the wrapped flag and the render mode.
std::vector<std::string> screenOf(Terminal &t, Buffer &b) {
    std::vector<std::string> out;
    for (std::int64_t i = 0; i < b.lines().count(); ++i) {
        const BufferLine &line = b.lines()[i];
        std::string row = line.isWrapped() ? "w|" : "-|";
        row += std::to_string(int(line.renderMode())) + "|";
        for (std::int64_t col = 0; col < line.count(); ++col) {
            const CharData &c = line[col];
            // Cells are compared by their text, not their code, so two terminals that number their
            // clusters differently still give equal rows.
            for (char32_t ch : t.character(c.code()))
                appendUtf8(row, ch == 0 ? U'.' : ch);
            const Attribute a = c.attribute();
            row += "/" + std::to_string(c.width()) + ":" + std::to_string(a.a0) + ":" +
                   std::to_string(a.a1) + ":" + std::to_string(a.a2) + ":" +
                   std::to_string(c.protection()) + ":" + t.getPayload(c).value_or("") + " ";
        }
        out.push_back(row);
    }
    return out;
}

// A terminal with text, a wide character, clusters, an emoji above the BMP, a styled and
// protected run, a link and a double-width line, scrolled into its history.
std::shared_ptr<HeadlessTerminal> richTerminal() {
    // The terminal has 12 columns and 3 rows. The first text has 21 characters and wraps into 12
    // and 9, so with the next two lines there are four rows, and the first one scrolls into the
    // history.
    auto host = makeTerminal(12, 3, 20);
    Terminal &t = host->terminal();
    host->feed("plain text that wraps\r\n\xe4\xb8\xad e\xcc\x81 \xf0\x9f\x98\x80 "
               "\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\r\nlast");
    Buffer &b = t.normalBuffer();
    const auto link = t.payloads().lookup("https://example.test/a");
    const Attribute styled(Attribute::Color::ansi256(3), Attribute::Color::trueColor(1, 2, 3),
                           CharacterStyle::bold, UnderlineStyle::curly,
                           Attribute::Color::ansi256(9));
    BufferLine &line = b.lines()[b.yBase() + b.y()];
    for (std::int64_t col = 5; col < 9; ++col) {
        CharData c(styled, 'L', 1, 2);
        c.setPayload(*link);
        line.setCell(col, c);
    }
    b.lines()[0].setRenderMode(BufferLine::RenderLineMode::doubleWidth);
    b.savedX = 3;
    b.savedY = 1;
    b.savedAttr = styled;
    b.savedWraparound = true;
    b.savedCharset = CharSets::Table{{'q', "\u2500"}};
    b.setMarginLeft(1);
    b.setMarginRight(10);
    b.tabStops[5] = true;
    return host;
}

} // namespace

TEST(BufferCheckpoint, CaptureRestoreCaptureGivesTheSameRecordAndScreen) {
    auto host = richTerminal();
    Terminal &t = host->terminal();
    const Captured first = captureBoth(t);
    const auto screenBefore = screenOf(t, t.normalBuffer());
    EXPECT_FALSE(first.normal.resizeRepaint.has_value());
    EXPECT_FALSE(first.normal.resizeRepaintOrigin.has_value());

    auto other = makeTerminal(12, 3, 20);
    Terminal &u = other->terminal();
    ASSERT_TRUE(u.normalBuffer().restoreCheckpoint(first.normal, u, first.attributes));
    ASSERT_TRUE(u.altBuffer().restoreCheckpoint(first.alternate, u, first.attributes));
    const Captured second = captureBoth(u);
    EXPECT_EQ(second.normal, first.normal);
    EXPECT_EQ(second.alternate, first.alternate);
    EXPECT_EQ(second.attributes, first.attributes);
    EXPECT_EQ(screenOf(u, u.normalBuffer()), screenBefore);
    // Equal records alone would not reveal a field that capture leaves out, as it would be absent
    // from both; these lines compare the buffers themselves.
    EXPECT_EQ(u.normalBuffer().linesTop, t.normalBuffer().linesTop);
    EXPECT_EQ(u.normalBuffer().savedAttr, t.normalBuffer().savedAttr);
    EXPECT_TRUE(u.normalBuffer().savedWraparound);
    EXPECT_EQ(u.normalBuffer().tabStops, t.normalBuffer().tabStops);
}

// A run holds either one text that its cells share or one text per cell. Equal cells at its start
// make it a shared run, which ends at the first different text. A per-cell run goes on over
// repeats, so the double l and the 75 blanks after "hello" stay in the same run of 80.
TEST(BufferCheckpoint, RunsOfCells) {
    struct Case {
        const char *name;
        const char *written;
        std::vector<std::pair<std::size_t, std::int64_t>> runs; // texts, count
    };
    const Case cases[] = {
        {"a blank line is one run", "", {{1, 80}}},
        {"letters then blanks: one text per cell", "hello", {{80, 80}}},
        {"blanks then letters: a shared run, then a per-cell one",
         "     hello",
         {{1, 5}, {75, 75}}},
        {"a repeated letter first", "aaab", {{1, 3}, {77, 77}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto host = makeTerminal(80, 2, 0);
        host->feed(c.written);
        Terminal &t = host->terminal();
        std::vector<CheckpointAttribute> attributes;
        Buffer::AttributeIDs ids;
        const CheckpointBuffer record = t.normalBuffer().checkpoint(t, attributes, ids);
        const auto &cells = record.lines[0].cells;
        ASSERT_EQ(cells.size(), c.runs.size());
        for (std::size_t i = 0; i < cells.size(); ++i) {
            EXPECT_EQ(cells[i].text.size(), c.runs[i].first);
            EXPECT_EQ(cells[i].count, c.runs[i].second);
        }
        EXPECT_EQ(cells.back().text.back(), nul) << "a blank cell's text is U+0000";
        // The cells all have one attribute here, so none of the splits above comes from a change
        // of style.
        EXPECT_EQ(attributes.size(), 1u);
    }
}

TEST(BufferCheckpoint, BuffersShareOneAttributeTable) {
    auto host = makeTerminal(4, 2, 10);
    Terminal &t = host->terminal();
    t.activateAltBuffer(Attribute(Attribute::Color::ansi256(1), Attribute::Color::ansi256(2)));
    const Captured c = captureBoth(t);
    ASSERT_EQ(c.attributes.size(), 2u) << "plain default and the alternate fill, each once";
    EXPECT_EQ(c.normal.lines[0].cells[0].attribute, 0);
    EXPECT_EQ(c.alternate.lines[0].cells[0].attribute, 1);
    EXPECT_FALSE(c.alternate.scrollback.has_value());
    EXPECT_EQ(c.normal.scrollback, 10);
}

TEST(BufferCheckpoint, RestoreCodesLinksFillAndNarrowLines) {
    auto host = makeTerminal(6, 2, 10);
    Terminal &t = host->terminal();
    const std::vector<CheckpointAttribute> attributes{CheckpointAttribute(Attribute::plainDefault)};
    CheckpointBuffer record;
    CheckpointLine line;
    CheckpointCell linkRun;
    linkRun.text = {"x"};
    linkRun.count = 4;
    linkRun.link = "https://example.test/";
    CheckpointCell emoji;
    // Two texts for two cells: the emoji in column 4 and its empty second half in column 5, which
    // restores as code 0.
    emoji.text = {"\xf0\x9f\x98\x80", nul};
    emoji.width = 2;
    emoji.count = 2;
    line.cells = {linkRun, emoji};
    // The second line is too long on purpose: 9 cells of the two-character text "ab" for 6 columns
    // leave 3 extra cells, and so 3 messages.
    record.lines = {line, CheckpointLine{{CheckpointCell{{"ab"}, 1, 0, 0, {}, 9}}}};
    // These are the last row and the last column of the 6 by 2 screen; a right margin of 6 would
    // be refused.
    record.scrollBottom = 1;
    record.marginRight = 5;
    record.savedModes = {false, false, true, false};
    const std::int64_t before = t.payloads().lastUsed;

    DiagnosticCapture diagnostics;
    ASSERT_TRUE(t.normalBuffer().restoreCheckpoint(record, t, attributes));
    Buffer &b = t.normalBuffer();
    const BufferLine &first = b.lines()[0];
    EXPECT_EQ(t.payloads().lastUsed, before + 1) << "one payload code for the whole link run";
    EXPECT_EQ(first[0].payloadAtom(), first[3].payloadAtom());
    EXPECT_EQ(t.getPayload(first[2]), "https://example.test/");
    EXPECT_GT(first[4].code(), 0x400000) << "a scalar above the BMP gets a cluster code";
    EXPECT_EQ(t.character(first[4].code()), U"\U0001F600");
    EXPECT_EQ(first[5].code(), 0);
    // A run longer than the line rewrites its last cell, once per extra cell.
    const BufferLine &second = b.lines()[1];
    EXPECT_EQ(t.character(second[5].code()), U"ab");
    EXPECT_EQ(diagnostics.messages.size(), 3u);
    // The screen's other rows and a line shorter than the width are plain default blanks.
    auto shortLine = record;
    shortLine.lines = {CheckpointLine{{CheckpointCell{{"z"}, 1, 0, 0, {}, 1}}}, CheckpointLine{}};
    // The buffer still holds the cells of the first restore, "x" in column 3 and "ab" in the
    // second row, so the blanks below also prove that old content is replaced.
    ASSERT_TRUE(b.restoreCheckpoint(shortLine, t, attributes));
    EXPECT_EQ(b.lines()[0][3], CharData(Attribute::plainDefault, 0, 1));
    EXPECT_EQ(b.lines()[1][0], CharData(Attribute::plainDefault, 0, 1));
}

// Each case breaks one field of a good record. The cases run on the same buffer without a reset,
// so a refusal has to leave no partial write behind, or the screen check fails.
TEST(BufferCheckpoint, DamagedRecordsAreRefused) {
    auto host = makeTerminal(6, 2, 10);
    Terminal &t = host->terminal();
    host->feed("keep");
    Buffer &b = t.normalBuffer();
    std::vector<CheckpointAttribute> attributes;
    Buffer::AttributeIDs ids;
    const CheckpointBuffer good = b.checkpoint(t, attributes, ids);
    struct Case {
        const char *name;
        std::function<void(CheckpointBuffer &)> damage;
    };
    // The limits follow from 6 columns and 2 rows: y may be 0 or 1, and the right margin at most
    // 5. "keep" starts with two different letters, so its run has one text per cell; with the last
    // one gone, 5 texts stand for 6 cells, which is neither form of a run.
    const Case cases[] = {
        {"attribute index outside the table",
         [](CheckpointBuffer &r) { r.lines[0].cells[0].attribute = 5; }},
        {"negative attribute index",
         [](CheckpointBuffer &r) { r.lines[0].cells[0].attribute = -1; }},
        {"empty text", [](CheckpointBuffer &r) { r.lines[0].cells[0].text[0].clear(); }},
        {"too short a text list", [](CheckpointBuffer &r) { r.lines[0].cells[0].text.pop_back(); }},
        {"negative count", [](CheckpointBuffer &r) { r.lines[1].cells[0].count = -3; }},
        {"a count no line could hold",
         [](CheckpointBuffer &r) { r.lines[1].cells[0].count = std::int64_t(1) << 40; }},
        {"three saved modes", [](CheckpointBuffer &r) { r.savedModes.pop_back(); }},
        {"the screen below the ring", [](CheckpointBuffer &r) { r.yBase = 1000000; }},
        {"the cursor below the screen", [](CheckpointBuffer &r) { r.y = 2; }},
        {"margins past the width", [](CheckpointBuffer &r) { r.marginRight = 6; }},
    };
    const auto screen = screenOf(t, b);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CheckpointBuffer damaged = good;
        c.damage(damaged);
        DiagnosticCapture diagnostics;
        EXPECT_TRUE(b.checkpointProblem(damaged, attributes).has_value());
        EXPECT_FALSE(b.restoreCheckpoint(damaged, t, attributes));
        EXPECT_EQ(screenOf(t, b), screen) << "the buffer is left as it was";
        ASSERT_EQ(diagnostics.messages.size(), 1u);
        // A backward search from position 0 can only match at the start, so this tests the prefix.
        EXPECT_EQ(diagnostics.messages[0].rfind("Buffer: checkpoint refused: ", 0), 0u);
    }
    // The undamaged record passes, so the refusals above come from the damage alone.
    EXPECT_FALSE(b.checkpointProblem(good, attributes).has_value());
}
