#pragma once

#include "foundation/Error.h"

#include <string>

namespace pictavo {

// A value that JSON cannot hold (a non-finite number) was about to be written; nothing is
// produced.
class EncodeError : public Error {
public:
    explicit EncodeError(std::string key);
    const std::string &key() const { return key_; }
    QString localizedDescription() const override;

private:
    std::string key_;
};

} // namespace pictavo
