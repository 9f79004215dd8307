#pragma once

#include <QString>

namespace pictavo {

// The text the renderer loads for a piece of HTML. A fragment (no "<html" anywhere, in any
// letter case) is placed into a fixed transparent page inside the root element "__pvroot", which
// every measuring script finds the content through. Anything else is a whole document: loaded
// unchanged when it mentions "charset", otherwise given a UTF-8 charset declaration after its
// head tag, or in front of it without one.
namespace HTMLPageDocument {

inline constexpr const char *rootId = "__pvroot";

bool isFragment(const QString &html);
QString make(const QString &html);

} // namespace HTMLPageDocument

} // namespace pictavo
