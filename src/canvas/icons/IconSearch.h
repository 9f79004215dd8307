#pragma once

#include "canvas/icons/ObjectSource.h"

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace pictavo::IconSearch {

// The picker's category words (Japanese) and the outline-name fragments each one stands for.
const std::vector<std::pair<QString, QStringList>> &categoryHints();

// The most icons a search or sheet returns; a larger limit counts as this.
inline constexpr int maxLimit = 500;

// Icon names of the source's set (the emoji set for emoji, the outline set otherwise) matching
// `query`, in the set's order, at most `limit` (below 1: none; above 500: 500). A blank query
// gives the first names; a category word (exactly as written) or its English word (any case,
// blanks around it) gives the names holding one of its fragments; any other query gives the
// names holding it.
QStringList matchNames(ObjectSource source, const QString &query, int limit);

// The same over a list of names (for the sets above and for tests).
QStringList matchNamesIn(const QStringList &names, const QString &query, int limit);

} // namespace pictavo::IconSearch
