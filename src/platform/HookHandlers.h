#pragma once

#include <functional>
#include <map>

namespace pictavo {

// The handlers subscribed to a global event hook, each under a token that never comes back.
// `notify` calls them in the order they subscribed; a handler may unsubscribe itself or another
// while it runs (the one removed is not called afterwards) and may subscribe a new one (called
// from the next event on).
template <typename Event> class HookHandlers {
public:
    using Handler = std::function<void(const Event &)>;

    int add(Handler handler) {
        const int token = nextToken_++;
        handlers_.emplace(token, std::move(handler));
        return token;
    }
    void remove(int token) { handlers_.erase(token); }
    bool empty() const { return handlers_.empty(); }

    void notify(const Event &event) const {
        const auto current = handlers_; // what a handler changes does not move under the walk
        for (const auto &[token, handler] : current)
            if (handlers_.count(token))
                handler(event);
    }

private:
    std::map<int, Handler> handlers_;
    int nextToken_ = 1;
};

} // namespace pictavo
