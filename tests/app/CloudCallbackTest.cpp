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
        {"pictavo://anything", true}, // the account decides what it takes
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
                    [&](const QUrl &u) {
                        calls.push_back("account " + u.toString().toStdString());
                        return accountTakes;
                    },
                .showAccountTab = [&] { calls.push_back("account tab"); },
            };
            const bool taken = CloudCallback::handle(QUrl(QString::fromUtf8(c.text)), hooks);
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
    EXPECT_FALSE(CloudCallback::handle(QUrl("pictavo://auth?code=c1&state=s1"), noCloud));
    EXPECT_FALSE(tabShown) << "nothing took the callback";
}

TEST(CloudCallback, SignInFieldsNeedTheAuthHostAndBothValues) {
    const struct {
        const char *text;
        const char *code, *state; // null: no fields
    } cases[] = {
        {"pictavo://auth?code=abc&state=xyz", "abc", "xyz"},
        {"pictavo://auth?state=xyz&code=abc", "abc", "xyz"},
        {"pictavo://auth?code=a%2Fb%20c&state=x+y", "a/b c", "x+y"}, // "+" is no space
        {"pictavo://auth?code=first&code=second&state=s&state=t", "first", "s"},
        {"pictavo://auth?foo=1&code=abc&bar&state=xyz", "abc", "xyz"},
        {"pictavo://auth/path?code=abc&state=xyz", "abc", "xyz"},
        {"pictavo://other?code=abc&state=xyz", nullptr, nullptr},
        {"pictavo://authx?code=abc&state=xyz", nullptr, nullptr},
        {"pictavo://auth?code=abc", nullptr, nullptr},                // no state item
        {"pictavo://auth?state=xyz", nullptr, nullptr},               // no code item
        {"pictavo://auth?code&state=xyz", nullptr, nullptr},          // code without a value
        {"pictavo://auth?code=&state=xyz", nullptr, nullptr},         // empty code
        {"pictavo://auth?code=abc&state", nullptr, nullptr},          // state without a value
        {"pictavo://auth?code=abc&state=&state=t", nullptr, nullptr}, // the first state counts
        {"pictavo://auth", nullptr, nullptr},
    };
    for (const auto &c : cases) {
        const auto fields = CloudCallback::signInFields(QUrl(QString::fromUtf8(c.text)));
        if (!c.code) {
            EXPECT_FALSE(fields) << c.text;
            continue;
        }
        ASSERT_TRUE(fields) << c.text;
        EXPECT_EQ(fields->code.toStdString(), c.code) << c.text;
        EXPECT_EQ(fields->state.toStdString(), c.state) << c.text;
    }
}
