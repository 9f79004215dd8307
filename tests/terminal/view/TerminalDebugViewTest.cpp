/*
 * Feeds a small terminal five short lines and checks what the debug widget reports about its line
 * buffer. The test and the view read the same Buffer, so moving the display offset between two
 * listing() calls shows up as moved markers. The summary label is read after refresh(), and a grab
 * of the widget then shows that the listing is painted as well.
 */
#include "terminal/view/widgets/TerminalDebugView.h"
#include "LookGrab.h"

#include "terminal/buffer/Buffer.h"
#include "terminal/core/Terminal.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <gtest/gtest.h>

using namespace pictavo::term;

namespace {

std::unique_ptr<Terminal> smallTerminal(std::int64_t scrollback) {
    TerminalOptions o;
    o.cols = 6;
    o.rows = 3;
    o.scrollback = scrollback;
    return std::make_unique<Terminal>(nullptr, o);
}

TEST(TerminalDebugView, ListsEverySlotWithOffsetMarkers) {
    auto terminal = smallTerminal(4);
    // Five lines on three rows push two up, so yBase becomes 2 and slot 2 holds "three", padded to
    // the six columns.
    terminal->feed("one\r\ntwo\r\nthree\r\nfour\r\nfive");
    Buffer &b = terminal->activeBuffer();
    TerminalDebugView view(nullptr, *terminal);
    const auto before = view.listing();
    ASSERT_EQ(std::int64_t(before.size()), b.lines().maxLength());
    // Slots never written show "<empty>".
    EXPECT_EQ(before.back().storedText, QStringLiteral("<empty>"));
    // Display and base offsets coincide after output: "DB" on that row.
    EXPECT_EQ(before[std::size_t(b.yBase())].storedPrefix.right(2), QStringLiteral("DB"));
    EXPECT_EQ(before[std::size_t(b.yBase())].logicalText, QStringLiteral("three "));
    EXPECT_EQ(before[0].logicalPrefix, QStringLiteral("[000]  "));

    // Only the display offset moves, so the joint marker splits: slot 0 gets "D " and slot 2 keeps
    // " B".
    b.setYDisp(0);
    const auto scrolled = view.listing();
    EXPECT_EQ(scrolled[0].storedPrefix.right(2), QStringLiteral("D "));
    EXPECT_EQ(scrolled[std::size_t(b.yBase())].storedPrefix.right(2), QStringLiteral(" B"));
    EXPECT_EQ(scrolled[0].logicalText, QStringLiteral("one   "));

    view.refresh();
    EXPECT_EQ(view.summaryLabel()->text(),
              QStringLiteral("x: 4 y: 2 yDisp: 0 yBase: 2 clc: %1 startIndex: %2")
                  .arg(b.lines().maxLength())
                  .arg(b.lines().startIndex()));

    view.resize(320, 140);
    const QImage image = view.grab().toImage();
    ::pictavo::test::saveLookGrab(image, QStringLiteral("TerminalDebugView"),
                                  QStringLiteral("terminal-debug-view"));
    // White behind the listing; black text in its first row.
    EXPECT_EQ(image.pixel(315, 2), qRgb(255, 255, 255));
    // The search ends at the first dark pixel. Antialiased glyph edges can be lighter than black,
    // so a grey level below 80 counts as ink.
    bool ink = false;
    for (int x = 0; x < 100 && !ink; ++x)
        for (int y = 0; y < 30 && !ink; ++y)
            ink = qGray(image.pixel(x, y)) < 80;
    EXPECT_TRUE(ink);
}

} // namespace
