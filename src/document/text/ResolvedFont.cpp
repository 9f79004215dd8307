/*
 * Hands the annotation's style fields to AnnotationFont::make; a given size, even zero, replaces
 * the annotation's own.
 */
#include "document/text/ResolvedFont.h"

#include "document/Annotation.h"
#include "document/text/AnnotationFont.h"

namespace pictavo {

QFont resolvedFont(const Annotation &a, std::optional<double> size) {
    return AnnotationFont::make(a.fontFamily, a.fontWeight, a.isItalic, size.value_or(a.fontSize));
}

} // namespace pictavo
