#include "app/shell/CloudCallback.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pictavo;

// Which addresses reach the cloud account, and when the account tab comes up: only after the
// account took the address. Without the cloud layer every callback is dropped.
TEST(CloudCallback, OnlyOurOwnAddressesReachTheAccountAndATakenOneShowsTheAccountTab) {
    const struct {
        const char *text;
        bool reachesAccount;
    } cases[] = {
        {"pictavo://auth?code=c1&state=s1", true},
        {"pictavo://anything", true},              // the account decides what it takes
        {"pictavo://AUTH?code=c1&state=s1", true}, // unchanged: the account compares the host
        {"https://auth?code=c1&state=s1", false},
        {"file:///tmp/a.png", false},
        {"auth?code=c1&state=s1", false}, // relative: no scheme
        {"", false},
    };
    for (const bool accountTakes : {false, true}) {
        for (const auto &c : cases) {
            std::vector<std::string> calls;
            const CloudCallback::Hooks hooks{
                .handleCallback =
                    [&](const QString &address) {
                        calls.push_back("account " + address.toStdString());
                        return accountTakes;
                    },
                .showAccountTab = [&] { calls.push_back("account tab"); },
            };
            const bool taken = CloudCallback::handle(QString::fromUtf8(c.text), hooks);
            EXPECT_EQ(taken, c.reachesAccount && accountTakes) << c.text;
            std::vector<std::string> expected;
            if (c.reachesAccount)
                expected.push_back(std::string("account ") + c.text);
            if (c.reachesAccount && accountTakes)
                expected.push_back("account tab");
            EXPECT_EQ(calls, expected) << c.text << " taken by the account: " << accountTakes;
        }
    }

    bool tabShown = false;
    const CloudCallback::Hooks noCloud{.handleCallback = {},
                                       .showAccountTab = [&] { tabShown = true; }};
    EXPECT_FALSE(CloudCallback::handle("pictavo://auth?code=c1&state=s1", noCloud));
    EXPECT_FALSE(tabShown) << "nothing took the callback";
}
