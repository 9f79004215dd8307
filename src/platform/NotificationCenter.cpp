/*
 * Keeps named observers in one list behind a mutex and calls them on the main thread. A post made
 * there runs the matching observers before it returns, while one from another thread hands its
 * notification over to the main thread. Delivery first notes which tokens match, then fetches and
 * calls each observer in turn.
 */
#include "platform/NotificationCenter.h"

#include "platform/Dispatch.h"

#include <algorithm>

namespace pictavo {

NotificationCenter &NotificationCenter::shared() {
    static NotificationCenter center;
    return center;
}

NotificationCenter::Token NotificationCenter::addObserver(std::string name, Observer observer) {
    std::lock_guard lock(mutex_);
    const Token t = next_++;
    entries_.push_back({t, std::move(name), std::make_shared<Observer>(std::move(observer))});
    return t;
}

void NotificationCenter::removeObserver(Token token) {
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [token](const Entry &e) { return e.token == token; });
}

void NotificationCenter::post(const std::string &name, nlohmann::json userInfo) {
    Notification n{name, std::move(userInfo)};
    if (Dispatch::isMainThread()) {
        deliver(n);
        return;
    }
    Dispatch::onMain([this, n = std::move(n)] { deliver(n); });
}

void NotificationCenter::deliver(const Notification &n) {
    // Observers added during this delivery are not among the tokens, so they first hear the next
    // post.
    std::vector<Token> tokens;
    {
        std::lock_guard lock(mutex_);
        for (const auto &e : entries_)
            if (e.name == n.name)
                tokens.push_back(e.token);
    }
    // An observer may add or remove observers while it runs: each one is looked up again just
    // before it is called, so a removed observer is not called afterwards.
    for (Token t : tokens) {
        // The shared pointer keeps the function alive through its call, even if the observer
        // removes itself. The lock ends before the call because the mutex is not recursive: an
        // observer that adds, removes or posts would otherwise deadlock.
        std::shared_ptr<Observer> obs;
        {
            std::lock_guard lock(mutex_);
            auto it = std::find_if(entries_.begin(), entries_.end(),
                                   [t](const Entry &e) { return e.token == t; });
            if (it == entries_.end())
                continue;
            obs = it->observer;
        }
        (*obs)(n);
    }
}

} // namespace pictavo
