#pragma once

// Shared by the paint-source tests: a fixture that starts each test with none of the stores'
// keys in the user defaults, and a counter of posted notifications.

#include "platform/Defaults.h"
#include "platform/NotificationCenter.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <string>

namespace pictavo::test {

class StoreKeysFixture : public ::testing::Test {
protected:
    void clearKeys(std::initializer_list<std::string> keys, const std::string &backupKey) {
        Defaults &d = Defaults::standard();
        for (const auto &k : keys)
            d.remove(k);
        d.remove(backupKey);
        for (int slot = 2; slot <= 9; ++slot)
            d.remove(backupKey + "." + std::to_string(slot));
    }
};

// Counts the posts of one notification while it lives.
class PostCounter {
public:
    explicit PostCounter(const std::string &name)
        : token_(NotificationCenter::shared().addObserver(
              name, [this](const Notification &) { ++count; })) {}
    ~PostCounter() { NotificationCenter::shared().removeObserver(token_); }
    PostCounter(const PostCounter &) = delete;
    PostCounter &operator=(const PostCounter &) = delete;

    int count = 0;

private:
    NotificationCenter::Token token_;
};

} // namespace pictavo::test
