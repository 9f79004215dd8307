/*
 * Tests an annotation against the conditions for splitting and merging in a fixed order and
 * returns the first that fails as a short English reason. The two message builders put such a
 * reason into the toast text of a refusal.
 */
#include "canvas/interaction/TextRunGuard.h"

#include "document/Annotation.h"
#include "foundation/Localization.h"

namespace pictavo::TextRunGuard {

std::optional<std::string> splitMergeGuard(const Annotation &a) {
    if (a.tool != Tool::text)
        return "not a text annotation";
    if (a.text.contains(QLatin1Char('\n')))
        return "multi-line text is not supported";
    // Any path mode but 0 refuses; a wrap width up to and including 1 still counts as unwrapped.
    if (a.vertical || a.textPathMode != 0 || a.textWrapWidth > 1)
        return "vertical / path-following / wrapped text is not supported";
    if (a.filled)
        return "text with a background box is not supported";
    if (a.rotation != 0 || a.yaw != 0 || a.pitch != 0)
        return "rotated text is not supported";
    return std::nullopt;
}

QString cannotSplitMessage(const std::string &reason) {
    return LE(QStringLiteral("分割できません: %@"), QString::fromStdString(reason));
}

QString cannotMergeMessage(const std::string &reason) {
    return LE(QStringLiteral("結合できません: %@"), QString::fromStdString(reason));
}

} // namespace pictavo::TextRunGuard
