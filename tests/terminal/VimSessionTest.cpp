// End to end: a shell on the headless terminal runs vim, which edits a file, saves it and quits.
#include "terminal/core/Terminal.h"
#include "terminal/host/HeadlessTerminal.h"

#include "EventuallyTrue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace pictavo::term;
using pictavo::test::eventuallyTrue;

namespace {

std::vector<std::string> splitRows(const std::string &screen) {
    std::vector<std::string> rows;
    std::istringstream in(screen);
    for (std::string row; std::getline(in, row);)
        rows.push_back(row);
    return rows;
}

} // namespace

TEST(VimSession, TypesSavesAndQuits) {
    if (!std::filesystem::exists("/usr/bin/vim"))
        GTEST_SKIP() << "vim is not installed";
    std::string dirTemplate =
        (std::filesystem::temp_directory_path() / "pictavo-vim-XXXXXX").string();
    ASSERT_NE(::mkdtemp(dirTemplate.data()), nullptr);
    const std::filesystem::path dir = dirTemplate;
    struct RemoveOnExit {
        std::filesystem::path path;
        ~RemoveOnExit() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } cleanup{dir};
    const std::filesystem::path file = dir / "notes.txt";

    TerminalOptions options;
    options.cols = 80;
    options.rows = 24;
    bool ended = false;
    auto headless = HeadlessTerminal::create(options, nullptr,
                                             [&](std::optional<std::int32_t>) { ended = true; });
    const std::vector<std::string> env = {"TERM=xterm-256color", "PATH=/usr/bin:/bin",
                                          "HOME=" + dir.string(), "PS1=$ ", "LANG=C.UTF-8"};
    headless->process().startProcess("/bin/bash", {"--norc", "--noprofile"}, env);
    ASSERT_TRUE(headless->process().running());
    auto screenHas = [&](const std::string &text) {
        return eventuallyTrue(
            [&] { return headless->screenText().find(text) != std::string::npos; });
    };
    // The prompt (its trailing space is trimmed from the screen text).
    ASSERT_TRUE(eventuallyTrue([&] { return splitRows(headless->screenText()).front() == "$"; }))
        << headless->screenText();

    // Vi-compatible settings, so that Escape ends insert mode at once; the mode is shown, so the
    // test can see each step land before it sends the next.
    headless->sendToProcess("cd " + dir.string() + " && vim -u NONE -i NONE -c 'set showmode' " +
                            file.filename().string() + "\r");
    ASSERT_TRUE(screenHas("\"notes.txt\" [New")) << headless->screenText();
    headless->sendToProcess(std::string_view("i"));
    ASSERT_TRUE(screenHas("-- INSERT --")) << headless->screenText();
    headless->sendToProcess(std::string_view("Hello from vim\rsecond line \xc3\xa9t\xc3\xa9"));
    ASSERT_TRUE(screenHas("second line \xc3\xa9t\xc3\xa9")) << headless->screenText();
    headless->sendToProcess(std::string_view("\x1b"));
    ASSERT_TRUE(eventuallyTrue([&] {
        return headless->screenText().find("-- INSERT --") == std::string::npos;
    })) << headless->screenText();
    {
        // While vim runs: the alternate screen holds the text and empty lines marked "~".
        const auto rows = splitRows(headless->screenText());
        ASSERT_EQ(rows.size(), 24u);
        EXPECT_EQ(rows[0], "Hello from vim");
        EXPECT_EQ(rows[1], "second line \xc3\xa9t\xc3\xa9");
        EXPECT_EQ(rows[2], "~");
        EXPECT_EQ(rows[22], "~");
    }
    headless->sendToProcess(std::string_view(":wq\r"));
    // Back at the shell: vim left the alternate screen and the command line is in view again.
    ASSERT_TRUE(eventuallyTrue([&] {
        const auto rows = splitRows(headless->screenText());
        return std::count(rows.begin(), rows.end(), "$") == 1 &&
               std::any_of(rows.begin(), rows.end(),
                           [](const std::string &r) { return r.find("vim -u NONE") != r.npos; });
    })) << headless->screenText();
    {
        const std::string screen = headless->screenText();
        EXPECT_EQ(screen.find("Hello from vim"), std::string::npos) << screen;
        EXPECT_EQ(screen.find("\n~\n"), std::string::npos) << screen;
        EXPECT_FALSE(headless->terminal().isCurrentBufferAlternate());
    }

    std::ifstream in(file, std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(saved, "Hello from vim\nsecond line \xc3\xa9t\xc3\xa9\n");

    headless->sendToProcess(std::string_view("exit\r"));
    EXPECT_TRUE(eventuallyTrue([&] { return ended; }));
}
