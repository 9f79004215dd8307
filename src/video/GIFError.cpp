/*
 * Builds the diagnostic text from "gif: ", the kind's name and any detail, and picks the localized
 * sentence for each of the two kinds.
 */
#include "video/GIFError.h"

#include "foundation/Localization.h"

namespace pictavo {

GIFError::GIFError(Kind kind, std::string detail)
    : Error(std::string("gif: ") + (kind == Kind::emptyMovie ? "emptyMovie" : "destinationFailed") +
            (detail.empty() ? "" : ": " + detail)),
      kind_(kind) {}

QString GIFError::localizedDescription() const {
    return kind_ == Kind::emptyMovie ? LE(QStringLiteral("録画が空です"))
                                     : LE(QStringLiteral("GIF の書き出しに失敗しました"));
}

} // namespace pictavo
