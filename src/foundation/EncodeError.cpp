/*
 * Reports a number that JSON cannot hold, naming its key in both the English diagnostic and the
 * translated message.
 */
#include "foundation/EncodeError.h"

#include "foundation/Localization.h"

namespace pictavo {

EncodeError::EncodeError(std::string key)
    : Error("JSON encode: key \"" + key + "\" holds a number JSON cannot represent"),
      key_(std::move(key)) {}

QString EncodeError::localizedDescription() const {
    return LE("データを書き出せません。項目「%@」の数値が正しくありません。",
              QString::fromStdString(key_));
}

} // namespace pictavo
