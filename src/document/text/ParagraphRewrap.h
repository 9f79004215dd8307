#pragma once

#include "document/text/ParagraphLayoutCache.h"
#include "document/text/TextMetrics.h"

#include <QString>
#include <optional>
#include <vector>

namespace pictavo::ParagraphRewrap {

// The lines of `paragraph` wrapped at `wrapWidth` in `attrs`, found from `before`, the lines of
// `was` wrapped the same way: a keystroke changes a few lines, so the lines above the edit are
// kept, the edit's lines are set again until their starts line up with the old ones, and the
// lines below are kept. Empty where that could differ from wrapping the whole paragraph (text
// other than plain Latin words, spaces and simple punctuation; no line start far enough from
// the edit; a line start the shaping does not mark safe to break): the caller wraps it whole.
// `wasUnsafe` marks the UTF-16 offsets of `was` where its shaping may not be cut (see
// unsafeBreaks); the result marks those of `paragraph`, found from the old marks and the lines
// set again, so that the next keystroke need not shape the whole paragraph for them.
struct Rewrapped {
    ParagraphLayoutCache::Lines lines;
    std::vector<bool> unsafe;
};
std::optional<Rewrapped> rewrap(const QString &was, const ParagraphLayoutCache::Lines &before,
                                const std::vector<bool> &wasUnsafe, const QString &paragraph,
                                const TextAttrs &attrs, double wrapWidth);

// The offsets of `paragraph` (and its end) where cutting its shaping in `attrs` and shaping the
// sides apart would set them otherwise.
std::vector<bool> unsafeBreaks(const QString &paragraph, const TextAttrs &attrs);

} // namespace pictavo::ParagraphRewrap
