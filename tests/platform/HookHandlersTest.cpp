#include "platform/HookHandlers.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace pictavo;

namespace {

// The shake gesture, the click ripples and the key capsule share one hook and come and go while
// events arrive; each case is what one handler does to the list while the first event is sent.
TEST(HookHandlers, ChangesMadeWhileAnEventIsSentTakeEffectAsTheyShould) {
    enum class During { nothing, removeLater, removeItself, addOne };
    struct Case {
        const char *name;
        During during;
        std::vector<std::string> first;  // who hears the first event
        std::vector<std::string> second; // and the next one
    };
    const Case cases[] = {
        {"nothing", During::nothing, {"a", "b", "c"}, {"a", "b", "c"}},
        {"a removes c", During::removeLater, {"a", "b"}, {"a", "b"}},
        {"a removes itself", During::removeItself, {"a", "b", "c"}, {"b", "c"}},
        {"a adds d", During::addOne, {"a", "b", "c"}, {"a", "b", "c", "d"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HookHandlers<int> handlers;
        std::vector<std::string> heard;
        int a = 0, c3 = 0;
        bool changed = false;
        a = handlers.add([&](const int &) {
            heard.push_back("a");
            if (changed)
                return;
            changed = true;
            switch (c.during) {
            case During::nothing:
                break;
            case During::removeLater:
                handlers.remove(c3);
                break;
            case During::removeItself:
                handlers.remove(a);
                break;
            case During::addOne:
                handlers.add([&](const int &) { heard.push_back("d"); });
                break;
            }
        });
        handlers.add([&](const int &) { heard.push_back("b"); });
        c3 = handlers.add([&](const int &) { heard.push_back("c"); });
        handlers.notify(1);
        EXPECT_EQ(heard, c.first);
        heard.clear();
        handlers.notify(2);
        EXPECT_EQ(heard, c.second);
    }
}

TEST(HookHandlers, TokensAreNeverZeroNorHandedOutTwice) {
    HookHandlers<int> handlers;
    std::vector<int> tokens;
    for (int i = 0; i < 3; ++i)
        tokens.push_back(handlers.add([](const int &) {}));
    handlers.remove(tokens[1]);
    tokens.push_back(handlers.add([](const int &) {}));
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        EXPECT_NE(tokens[i], 0); // 0 is what a hook answers when it cannot listen
        for (std::size_t j = i + 1; j < tokens.size(); ++j)
            EXPECT_NE(tokens[i], tokens[j]);
    }
    // A stale token removes nothing that came after it.
    int heard = 0;
    handlers.remove(tokens[1]);
    handlers.add([&](const int &value) { heard += value; });
    handlers.notify(5);
    EXPECT_EQ(heard, 5);
    EXPECT_FALSE(handlers.empty());
}

} // namespace
