#pragma once

#include <QString>
#include <optional>
#include <string>

namespace pictavo {

struct Annotation;

// Which texts may be split into one text per style run, or merged from several: only plain,
// single-line, horizontal, unrotated texts without a background box, because only those lay
// their runs out on one straight baseline that the pieces can share.
namespace TextRunGuard {

// The reason `a` cannot be split or merged (English, as the control server returns it), or none.
std::optional<std::string> splitMergeGuard(const Annotation &a);

// The toast texts (source texts, translated when shown) of a refused split or merge.
QString cannotSplitMessage(const std::string &reason);
QString cannotMergeMessage(const std::string &reason);

} // namespace TextRunGuard
} // namespace pictavo
