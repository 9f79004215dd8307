#pragma once

#include "foundation/Error.h"

namespace pictavo {

// The failures of turning a movie into a GIF that are the conversion's own; a movie that cannot
// be read or decoded is a plain `Error` carrying the reader's reason.
class GIFError : public Error {
public:
    enum class Kind {
        emptyMovie,        // the movie lasts 0.1 s or less
        destinationFailed, // the GIF file cannot be created or finished
    };

    explicit GIFError(Kind kind, std::string detail = {});

    Kind kind() const { return kind_; }
    QString localizedDescription() const override;
    bool operator==(const GIFError &other) const { return kind_ == other.kind_; }

private:
    Kind kind_;
};

} // namespace pictavo
