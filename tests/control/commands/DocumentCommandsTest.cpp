#include "DispatcherFixture.h"
#include "control/catalogue/CommandSets.h"
#include "control/commands/CommandRegistry.h"

#include <QImage>
#include <QTemporaryDir>

namespace pictavo::test {
namespace {

using json = nlohmann::json;

class DocumentCommandsTest : public DispatcherFixture {
protected:
    DocumentCommandsTest() : DispatcherFixture(1) {}

    QSizeF newestSize() {
        return host.editors.back()->view.document().image().pointSize;
    }
};

TEST_F(DocumentCommandsTest, NewDocumentsTakeTheirSizesAndRefuseHugeOnes) {
    const json tooLarge{{"ok", false}, {"error", "size too large: at most 16384 per side"}};
    const struct {
        json request;
        QSizeF size; // empty: refused
    } cases[] = {
        {{{"cmd", "openTest"}}, {900, 600}},
        {{{"cmd", "openTest"}, {"w", 0}, {"h", -5}}, {1, 1}},
        {{{"cmd", "openTest"}, {"w", 300.5}, {"h", "20"}}, {900, 600}},
        {{{"cmd", "openTest"}, {"w", 16384}, {"h", 2}}, {16384, 2}},
        {{{"cmd", "openTest"}, {"w", 100000}}, {}},
        {{{"cmd", "newBlankSized"}, {"w", 4}}, {16, 500}},
        {{{"cmd", "newBlankSized"}, {"w", 40.9}, {"h", 17.2}}, {40, 17}},
        {{{"cmd", "newBlankSized"}, {"h", 16385}}, {}},
    };
    for (const auto &c : cases) {
        const std::size_t before = host.editors.size();
        const json reply = send(c.request);
        if (c.size.isEmpty()) {
            EXPECT_EQ(reply, tooLarge) << c.request.dump();
            EXPECT_EQ(host.editors.size(), before);
            continue;
        }
        EXPECT_EQ(reply, (json{{"ok", true}})) << c.request.dump();
        ASSERT_EQ(host.editors.size(), before + 1);
        EXPECT_EQ(newestSize(), c.size) << c.request.dump();
    }
    EXPECT_EQ(send({{"cmd", "setCanvasSize"}, {"w", 20000}}), tooLarge);
    EXPECT_EQ(send({{"cmd", "setCanvasSize"}, {"w", 300}, {"h", 200}}), (json{{"ok", true}}));
}

TEST_F(DocumentCommandsTest, OpenImageRoutesByDocumentAndTerminal) {
    QTemporaryDir dir;
    const std::string file = (dir.path() + "/shot.png").toStdString();
    QImage(20, 10, QImage::Format_RGB32).save(QString::fromStdString(file));
    EXPECT_EQ(send({{"cmd", "openImage"}, {"path", dir.path().toStdString() + "/none.png"}}),
              (json{{"ok", false}, {"error", "load failed"}}));
    EXPECT_EQ(send({{"cmd", "openImage"}, {"path", 3}}),
              (json{{"ok", false}, {"error", "load failed"}}));
    // In place, then already open.
    json r = send({{"cmd", "openImage"}, {"path", file}});
    EXPECT_EQ(r, (json{{"ok", true},
                       {"note", "switched within the current window (terminal preserved)"},
                       {"hasEditable", false}}));
    EXPECT_EQ(editor->key, file);
    EXPECT_EQ(send({{"cmd", "openImage"}, {"path", file}})["note"], "already open");
    EXPECT_EQ(host.editors.size(), 1u);
    // newWindow always opens a window, even for the open document.
    r = send({{"cmd", "openImage"}, {"path", file}, {"newWindow", true}});
    EXPECT_EQ(r["note"], "opened in a new window; terminal sessions remain bound to their "
                         "original documents");
    EXPECT_EQ(host.editors.size(), 2u);
    // A terminal-bound editor keeps its document.
    FakeEditor &bound = *host.editors.back();
    bound.terminalBound = true;
    bound.key = "/work/docs/other.png";
    r = send({{"cmd", "openImage"}, {"path", file}});
    EXPECT_EQ(r["note"], "opened separately; the original document and terminal are preserved");
    EXPECT_EQ(bound.key, "/work/docs/other.png");
    EXPECT_EQ(host.editors.size(), 3u);
}

TEST_F(DocumentCommandsTest, CloseKeepsATerminalWindowAndExportsNeedAPath) {
    editor->terminalBound = true;
    const json kept = send({{"cmd", "close"}});
    EXPECT_EQ(kept["kept"], true);
    EXPECT_EQ(editor->closeCount, 0);
    editor->terminalBound = false;
    EXPECT_EQ(send({{"cmd", "close"}}), (json{{"ok", true}}));
    EXPECT_EQ(editor->closeCount, 1);
    for (const char *cmd : {"export", "exportEditable", "screenshot"})
        EXPECT_EQ(send({{"cmd", cmd}}), (json{{"ok", false}, {"error", "bad args"}})) << cmd;
    EXPECT_EQ(send({{"cmd", "export"}, {"path", "/tmp/x.png"}}),
              (json{{"ok", false},
                    {"error", "could not write /tmp/x.png (does its folder exist and may Pictavo "
                              "write there?)"}}));
    // The captures and the new canvas are no longer marked missing: the asynchronous frame
    // runs them and answers when they end.
    for (const char *cmd : {"captureArea", "captureWindow", "newBlankCanvas", "newBlank"}) {
        EXPECT_TRUE(CommandRegistry::runs(cmd)) << cmd;
        EXPECT_TRUE(CommandSets::isAsync(cmd)) << cmd;
    }
}

} // namespace
} // namespace pictavo::test
