/*
 * Drives terminal views by hand: checks the context menu and the output clock, the opening of
 * printed links, and the handover of a saved screen from one view to another. Bytes given to a
 * binding need not be on the screen when the call returns, so the checkpoint test polls before it
 * compares, and it reads terminal state under the host's state lock.
 */
#include "editor/terminal/PVTermView.h"

#include "EventuallyTrue.h"
#include "foundation/Localization.h"
#include "terminal/buffer/Buffer.h"
#include "terminal/buffer/TerminalCheckpoint.h"
#include "terminal/core/Terminal.h"
#include "terminal/host/TerminalHost.h"
#include "terminal/view/ProcessBinding.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QScrollBar>
#include <QTemporaryDir>

#include <memory>

namespace pictavo {
namespace {

TEST(PVTermView, MenuScrollerAndOutputTimes) {
    PVTermView view;
    view.resize(400, 300);
    view.show();
    std::unique_ptr<QMenu> menu(view.makeContextMenu());
    const auto actions = menu->actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[0]->text(), L10n::shared().string("menu.copy"));
    EXPECT_EQ(actions[1]->text(), L10n::shared().string("menu.paste"));
    EXPECT_TRUE(actions[2]->isSeparator());
    EXPECT_EQ(actions[3]->text(), L10n::shared().string("menu.selectAll"));

    view.resize(500, 200);
    EXPECT_FALSE(view.scroller()->isVisible());

    double now = 100;
    view.clock = [&] { return now; };
    // The key at 99.5 comes half a second before the output at 100, so that output counts as its
    // echo and lastOutputAt keeps its negative start value. At 101 the key is 1.5 seconds old and
    // the output is recorded.
    view.lastKeyAt = 99.5;
    view.noteOutput(); // answers the key
    EXPECT_LT(view.lastOutputAt, 0);
    now = 101;
    view.noteOutput();
    EXPECT_EQ(view.lastOutputAt, 101);
}

TEST(PVTermView, PrintedPathsOpenTheFileTheyName) {
    QTemporaryDir dir;
    const std::string file = dir.filePath("x.txt").toStdString();
    // Opening for writing creates the empty file, and the temporary QFile closes it at the end of
    // the statement. Without a file on disk the first two links would open nothing.
    QFile(QString::fromStdString(file)).open(QIODevice::WriteOnly);
    PVTermView view;
    std::vector<std::string> opened;
    view.linkOpener = [&](const std::string &link) { opened.push_back(link); };
    view.openPaneLink(file + ":12:5");
    view.openPaneLink(file + "（3行目）");
    view.openPaneLink("https://example.com/");
    // No prefix of this link names a file, so the opener is not called: four links, three entries.
    view.openPaneLink(dir.filePath("missing.txt:3").toStdString());
    EXPECT_EQ(opened, (std::vector<std::string>{file, file, "https://example.com/"}));
}

std::string viewFirstLine(PVTermView &view) {
    auto &binding = view.binding();
    return binding.host().stateLock().withLock([&] {
        // The row at yBase is the first one of the live screen, below any scrollback. Row 0 would
        // be the oldest kept line instead.
        auto &buffer = binding.terminal().activeBuffer();
        return buffer.lines()[buffer.yBase()].translateToString(true);
    });
}

TEST(PVTermView, IdleCheckpointRestoresIntoAnotherViewAfterItsOutput) {
    PVTermView source, target;
    // An OSC 2 sequence sets the title "saved" and ends with BEL; then comes text whose second
    // word is bold. The h of "hello" is no hex digit, so it does not run into the \x07 escape.
    const std::string bytes = "\x1b]2;saved\x07hello \x1b[1mworld";
    source.binding().dataReceived(
        std::span(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size()));
    std::optional<term::TerminalCheckpoint> checkpoint;
    ASSERT_EVENTUALLY((checkpoint = source.binding().idleCheckpoint()) &&
                          viewFirstLine(source) == "hello world",
                      5000);
    const std::string earlier = "earlier output";
    target.binding().dataReceived(
        std::span(reinterpret_cast<const std::uint8_t *>(earlier.data()), earlier.size()));
    // Nothing waits for the earlier bytes to be parsed, so the restore must take effect after
    // them. In the other order "earlier output" would spoil the first line.
    target.restoreManagedCheckpoint(*checkpoint);
    ASSERT_EVENTUALLY(viewFirstLine(target) == "hello world", 5000);
    auto &binding = target.binding();
    EXPECT_EQ(binding.host().stateLock().withLock(
                  [&] { return binding.terminal().reports().terminalTitle; }),
              "saved");
}

} // namespace
} // namespace pictavo
