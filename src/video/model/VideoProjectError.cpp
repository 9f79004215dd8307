/*
 * Carries a reason beside the diagnostic text and picks the localised message from that reason.
 */
#include "video/model/VideoProjectError.h"

#include "foundation/Localization.h"

namespace pictavo {

VideoProjectError::VideoProjectError(Reason reason, std::string diagnostic)
    : Error(std::move(diagnostic)), reason_(reason) {}

QString VideoProjectError::localizedDescription() const {
    switch (reason_) {
    case Reason::notRegularFile:
        return LE("通常のファイルではないため開けません");
    case Reason::tooLarge:
        return LE("ファイルが大きすぎるため開けません");
    // These two share the general message below. With no default case, compilers can warn when a
    // new Reason is not handled.
    case Reason::unreadable:
    case Reason::notJSON:
        break;
    }
    return LE("ファイルを読み取れませんでした");
}

} // namespace pictavo
