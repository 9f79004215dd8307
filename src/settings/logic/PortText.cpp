/*
 * Turns typed text into a valid port, or none, and replaces stored values outside the range with
 * the default.
 */
#include "settings/logic/PortText.h"

namespace pictavo::PortText {

std::optional<int> parse(const QString &text) {
    int i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Rejects empty text and a sign with no digits after it.
    if (i >= text.size())
        return std::nullopt;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < u'0' || c > u'9')
            return std::nullopt;
        // Capping at 65536 keeps this product small however many digits follow, so it cannot
        // overflow. Leading zeros are harmless: "0080" gives 80.
        value = value * 10 + (c.unicode() - u'0');
        // Anything past the largest port can never become valid again.
        if (value > 65535)
            value = 65536;
    }
    if (negative || value < 1 || value > 65535)
        return std::nullopt;
    return static_cast<int>(value);
}

int shown(std::int64_t stored) {
    return stored >= 1 && stored <= 65535 ? static_cast<int>(stored) : defaultPort;
}

} // namespace pictavo::PortText
