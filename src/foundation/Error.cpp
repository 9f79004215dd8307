/*
 * Keeps both texts of an error and falls back to the diagnostic when no translation was given.
 */
#include "foundation/Error.h"

namespace pictavo {

Error::Error(std::string diagnostic, QString localized)
    : diagnostic_(std::move(diagnostic)), localized_(std::move(localized)) {}

QString Error::localizedDescription() const {
    return localized_.isEmpty() ? QString::fromStdString(diagnostic_) : localized_;
}

} // namespace pictavo
