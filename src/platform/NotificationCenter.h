#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace pictavo {

struct Notification {
    std::string name;
    nlohmann::json userInfo; // null when the poster attached nothing
};

// Process-wide named notifications. Observers always run on the main thread: a post made there
// calls them at once, in the order they were added; a post from another thread queues them
// there.
class NotificationCenter {
public:
    using Token = std::uint64_t;
    using Observer = std::function<void(const Notification &)>;

    static NotificationCenter &shared();

    Token addObserver(std::string name, Observer observer);
    void removeObserver(Token token);
    void post(const std::string &name, nlohmann::json userInfo = nullptr);

private:
    struct Entry {
        Token token;
        std::string name;
        std::shared_ptr<Observer> observer;
    };
    void deliver(const Notification &n);

    std::mutex mutex_;
    std::vector<Entry> entries_;
    Token next_ = 1;
};

} // namespace pictavo
