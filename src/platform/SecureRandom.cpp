/*
 * Fills a string from getrandom, looping until the requested count has arrived.
 */
#include "platform/SecureRandom.h"

#include <cerrno>
#include <sys/random.h>

namespace pictavo::SecureRandom {

std::optional<std::string> bytes(std::size_t count) {
    std::string out(count, '\0');
    std::size_t filled = 0;
    while (filled < count) {
        const ssize_t n = ::getrandom(out.data() + filled, count - filled, 0);
        if (n < 0) {
            // A signal interrupted the call, which is no failure: the same remainder is asked for
            // again.
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        filled += static_cast<std::size_t>(n);
    }
    return out;
}

} // namespace pictavo::SecureRandom
