#pragma once

#include "document/text/ParagraphLayoutCache.h"
#include "document/text/TextMetrics.h"

#include <QString>
#include <optional>

namespace pictavo::ParagraphRewrap {

// The lines of `paragraph` wrapped at `wrapWidth` in `attrs`, found from `before`, the lines of
// `was` wrapped the same way: a keystroke changes a few lines, so the lines above the edit are
// kept, the edit's lines are set again until their starts line up with the old ones, and the
// lines below are kept. Empty where that could differ from wrapping the whole paragraph (text
// other than plain Latin words, spaces and simple punctuation; no line start far enough from
// the edit; a line start the shaping does not mark safe to break): the caller wraps it whole.
std::optional<ParagraphLayoutCache::Lines> rewrap(const QString &was,
                                                  const ParagraphLayoutCache::Lines &before,
                                                  const QString &paragraph, const TextAttrs &attrs,
                                                  double wrapWidth);

} // namespace pictavo::ParagraphRewrap
