// Reply bytes to device-attribute, status, mode and setting queries against xterm 379's, recorded
// under Xvfb by record-xterm-replies.sh beside the fixture (the queries and xterm's replies, as hex
// bytes). The feature lists of DA1, the version in DA2 and the separators of an indexed colour in
// the SGR setting report are ours to choose (KNOWN_DIFFERENCES.md): for them the start of the
// reply and the framing must agree; every other reply must be byte for byte.
#include "EmulatorPeers.h"

#include "terminal/core/Terminal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <sstream>

using namespace pictavo::term;
using namespace pictavo::term::test;

namespace {

struct ReplyHost : TerminalDelegate {
    std::string replies;
    void send(Terminal &, std::span<const std::uint8_t> data) override {
        replies.append(data.begin(), data.end());
    }
};

std::string fromHex(const std::string &hex) {
    std::istringstream in(hex);
    std::string out, byte;
    while (in >> byte)
        out += char(std::stoi(byte, nullptr, 16));
    return out;
}

// The reply up to and including the first `;` (DA1's class, DA2's terminal type) and its final
// byte.
std::string classAndFinal(const std::string &reply) {
    const std::size_t semicolon = reply.find(';');
    if (semicolon == std::string::npos || reply.empty())
        return reply;
    return reply.substr(0, semicolon + 1) + reply.back();
}

// The replies KNOWN_DIFFERENCES.md lists as ours to choose.
bool differsOnPurpose(const std::string &name) {
    static const char *const names[] = {"DA1", "DA2", "DECRQSS SGR 256 colours"};
    return std::any_of(std::begin(names), std::end(names),
                       [&](const char *n) { return name == n; });
}

} // namespace

TEST(ReplyComparison, RepliesMatchXterm) {
    const auto dir = fixtureDir();
    ASSERT_TRUE(dir) << "tests/fixtures/terminal not found; set PICTAVO_SOURCE_DIR";
    std::istringstream lines(readBytes(*dir / "xterm-replies.txt"));
    std::string line;
    int compared = 0;
    while (std::getline(lines, line)) {
        const std::size_t tab1 = line.find('\t'), tab2 = line.find('\t', tab1 + 1);
        ASSERT_NE(tab2, std::string::npos) << line;
        const std::string name = line.substr(0, tab1);
        SCOPED_TRACE(name);
        const std::string query = fromHex(line.substr(tab1 + 1, tab2 - tab1 - 1));
        const std::string xterm = fromHex(line.substr(tab2 + 1));
        ASSERT_FALSE(xterm.empty()) << "xterm did not reply when recorded";
        auto host = std::make_shared<ReplyHost>();
        TerminalOptions o;
        o.cols = 80;
        o.rows = 24;
        Terminal t(host, o);
        t.feed(query);
        if (differsOnPurpose(name))
            EXPECT_EQ(classAndFinal(host->replies), classAndFinal(xterm));
        else
            EXPECT_EQ(host->replies, xterm);
        ++compared;
    }
    EXPECT_GT(compared, 0);
}
