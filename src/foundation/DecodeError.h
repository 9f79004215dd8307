#pragma once

#include "foundation/Error.h"

#include <string>
#include <string_view>

namespace pictavo {

// A JSON value that a record's reader refused. It names the offending key as a path from the
// outermost record the caller read ("animKeys[2].ease"), so the log says exactly what was wrong.
class DecodeError : public Error {
public:
    enum class Reason {
        missingKey,   // a required key is absent or null
        wrongType,    // the value has another JSON type than the key needs
        invalidValue, // right type, value not acceptable (unknown code, bad base64, too large)
    };

    // `expected` names what the key needs, in English ("a number", "an array of 2 numbers",
    // "a tool code 0...21"); it goes into the diagnostic and, translated, the description.
    DecodeError(Reason reason, std::string key, std::string expected);

    Reason reason() const { return reason_; }
    const std::string &key() const { return key_; }
    const std::string &expected() const { return expected_; }

    // The same error seen from the record that holds the failing one under `parent` (itself
    // when `parent` is empty).
    DecodeError within(std::string_view parent) const;

    QString localizedDescription() const override;

private:
    static std::string diagnosticFor(Reason reason, const std::string &key,
                                     const std::string &expected);

    Reason reason_;
    std::string key_;
    std::string expected_;
};

} // namespace pictavo
