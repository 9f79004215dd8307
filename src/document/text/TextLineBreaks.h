#pragma once

#include <QString>
#include <vector>

namespace pictavo::TextLineBreaks {

// Offsets at which a line of `text` may end, ascending, the text's length last (none for an
// empty text): the Unicode line-breaking opportunities as Qt finds them, and the end of every
// run of white space, as in Qt's own layout.
std::vector<int> opportunities(const QString &text);

// The same from Qt's line-breaking pass alone, for any text: what opportunities() takes for a
// text its table does not cover.
std::vector<int> opportunitiesFromQt(const QString &text);

} // namespace pictavo::TextLineBreaks
