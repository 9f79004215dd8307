// The sign-in callback parser on any text: it must never read out of bounds, and what it
// accepts must be a pictavo://auth address with a code and a state that are UTF-8 text.
#include "cloud/SignInCallback.h"
#include "platform/Utf8.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const auto fields = pictavo::SignInCallback::parse(text);
    if (fields &&
        (fields->code.empty() || fields->state.empty() || !pictavo::isValidUtf8(fields->code) ||
         !pictavo::isValidUtf8(fields->state) || text.find("://auth") == std::string_view::npos))
        std::abort();
    return 0;
}
