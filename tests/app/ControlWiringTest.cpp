#include "app/ControlWiring.h"
#include "control/server/ControlServer.h"
#include "foundation/Settings.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace pictavo;
using nlohmann::json;

// Without an editor window the catalogue and session commands answer, no editor is open, and a
// command that needs one refuses.
TEST(ControlWiringTest, WithoutAnEditorTheSessionCommandsRun) {
    ::unsetenv("PICTAVO_CONTROL_PORT");
    ControlServer &server = ControlServer::shared();
    ControlWiring::startControlServer(server, Settings::shared());
    const json manifest = server.handle(R"({"cmd":"manifest"})");
    ASSERT_EQ(manifest["ok"], true) << manifest.dump();
    EXPECT_GT(manifest["total"].get<int>(), 0);
    EXPECT_EQ(server.handle(R"({"cmd":"ping"})")["ok"], true);
    const json count = server.handle(R"({"cmd":"editorCount"})");
    EXPECT_EQ(count, (json{{"ok", true}, {"count", 0}, {"held", 0}}));
    const json current = server.handle(R"({"cmd":"currentFile"})");
    EXPECT_EQ(current, (json{{"ok", true}, {"open", false}}));
    const json terminal = server.handle(R"({"cmd":"terminalInfo"})");
    EXPECT_EQ(terminal["ok"], false) << terminal.dump();
}
