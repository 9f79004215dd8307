/*
 * Pairs a reason code with two texts: the English detail, prefixed and handed to Error, and a
 * localized message picked from the reason when asked for.
 */
#include "document/payload/SidecarError.h"

#include "foundation/Localization.h"

namespace pictavo {

SidecarError::SidecarError(Reason reason, std::string detail)
    : Error("PNGSidecar: " + std::move(detail)), reason_(reason) {}

QString SidecarError::localizedDescription() const {
    switch (reason_) {
    case Reason::notAnImage:
        return LE("編集可能な PNG を作れません。画像として読み込めないデータです。");
    case Reason::imageTooLarge:
        return LE("編集可能な PNG を作れません。画像が大きすぎます。");
    case Reason::payloadNotWritable:
        return LE("編集可能な PNG を作れません。書き出せない値が含まれています。");
    case Reason::documentTooLarge:
        return LE("編集可能な PNG を作れません。ドキュメントが大きすぎます。");
    case Reason::documentImageUnreadable:
        return LE("編集可能な PNG の画像を開けません。画像として読み込めないデータです。");
    case Reason::documentImageTooLarge:
        return LE("編集可能な PNG の画像を開けません。画像が大きすぎます。");
    // Leaves the switch for the message at the end, which also answers a value outside the enum;
    // with no default label, compilers can warn about an unhandled enumerator.
    case Reason::encodingFailed:
        break;
    }
    return LE("編集可能な PNG を作れません。PNG の書き出しに失敗しました。");
}

} // namespace pictavo
