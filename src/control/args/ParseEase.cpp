/*
 * Reads one JSON easing argument as a KeyframeEase by one of two routes, a numeric code or a name
 * stripped to its bare form. Each route returns as soon as it matches; everything else falls
 * through to the single throw at the end, so a caller gets a valid easing or a MessageError, never
 * a default for bad input.
 */
#include "control/args/ParseEase.h"

#include "canvas/automation/OptionReaders.h"
#include "control/args/JsonDescribe.h"
#include "control/args/MessageError.h"

#include <QString>
#include <cmath>

namespace pictavo {

KeyframeEase parseEase(const nlohmann::json &value) {
    if (value.is_number()) {
        // The cast drops the fraction before the code is looked up, so 2.9 reads as 2 and -0.5 as
        // 0. A number that boundedNumber rejects or fromRaw does not know leaves this branch and
        // reaches the throw below.
        if (const auto n = OptionReaders::boundedNumber(value))
            if (const auto ease = KeyframeEaseInfo::fromRaw(static_cast<std::int64_t>(*n)))
                return *ease;
    } else if (value.is_string()) {
        // Lower-casing has to come first, because the removals are case-sensitive: "Ease-In-Out"
        // becomes "ease-in-out", then "-in-out", then "inout". The names compared below must
        // therefore be lower case and hold neither "ease" nor a hyphen.
        const QString name = QString::fromStdString(value.get<std::string>())
                                 .toLower()
                                 .remove(QStringLiteral("ease"))
                                 .remove(QLatin1Char('-'));
        // Nothing is left of "", "ease" or "-" after the stripping, so all three mean linear.
        if (name.isEmpty() || name == QLatin1String("linear"))
            return KeyframeEase::linear;
        if (name == QLatin1String("in"))
            return KeyframeEase::easeIn;
        if (name == QLatin1String("out"))
            return KeyframeEase::easeOut;
        if (name == QLatin1String("inout"))
            return KeyframeEase::easeInOut;
    }
    // Numbers, names and values of another JSON kind share this one error. It quotes the value as
    // it was sent, not the stripped name.
    throw MessageError("unknown ease '" + describe(value) +
                       "'. Valid: 0/\"linear\", 1/\"in\" (easeIn), 2/\"out\" (easeOut), "
                       "3/\"inOut\" (easeInOut), or cp:[x1,y1,x2,y2]");
}

} // namespace pictavo
