/*
 * Turns a refused JSON value into an English log line and a translated message, both built from
 * the reason, the key path and the expected form. A reader throws with its own key, and each
 * enclosing record can call within to put its name in front.
 */
#include "foundation/DecodeError.h"

#include "foundation/Localization.h"

namespace pictavo {

// The base class is initialised first, so diagnosticFor reads `key` and `expected` before they are
// moved into the members.
DecodeError::DecodeError(Reason reason, std::string key, std::string expected)
    : Error(diagnosticFor(reason, key, expected)), reason_(reason), key_(std::move(key)),
      expected_(std::move(expected)) {}

std::string DecodeError::diagnosticFor(Reason reason, const std::string &key,
                                       const std::string &expected) {
    switch (reason) {
    case Reason::missingKey:
        return "JSON decode: required key \"" + key + "\" is missing";
    case Reason::wrongType:
        return "JSON decode: key \"" + key + "\" must hold " + expected;
    case Reason::invalidValue:
        break;
    }
    return "JSON decode: key \"" + key + "\" holds an invalid value (expected " + expected + ")";
}

DecodeError DecodeError::within(std::string_view parent) const {
    if (parent.empty())
        return *this;
    std::string path(parent);
    // An index joins without a dot: "ease" within "[2]" gives "[2].ease", and that within
    // "animKeys" gives "animKeys[2].ease".
    if (!key_.empty() && key_.front() != '[')
        path += '.';
    path += key_;
    // Building a new error also rebuilds the diagnostic with the longer path.
    return DecodeError(reason_, std::move(path), expected_);
}

QString DecodeError::localizedDescription() const {
    // Built on demand: readers run on any thread and in tools without a language store, and most
    // errors are only logged.
    const QString key = QString::fromStdString(key_);
    const QString expected = QString::fromStdString(expected_);
    switch (reason_) {
    case Reason::missingKey:
        return LE("データを読み込めません。必須の項目「%@」がありません。", key);
    case Reason::wrongType:
        return LE("データを読み込めません。項目「%@」の形式が正しくありません（%@）。", key,
                  expected);
    case Reason::invalidValue:
        break;
    }
    return LE("データを読み込めません。項目「%@」の値が正しくありません（%@）。", key, expected);
}

} // namespace pictavo
