#include "document/Annotation.h"

#include "document/AnnotationKeys.h"
#include "document/CodingSupport.h"

namespace pictavo {

Annotation::Annotation(Tool tool_, QPointF start_, QPointF end_, Color color_)
    : tool(tool_), start(start_), end(end_), color(color_) {}

namespace {
// Exact equality per field type: points and lists of points without Qt's fuzzy compare, texts by
// canonical equivalence, everything else by its own operator==.
template <class T> bool sameValue(const T &a, const T &b) {
    if constexpr (std::is_same_v<T, QPointF> || std::is_same_v<T, std::vector<QPointF>> ||
                  std::is_same_v<T, QString> || std::is_same_v<T, std::vector<std::string>>)
        return coding::same(a, b);
    else if constexpr (std::is_same_v<T, std::optional<QString>>)
        return a.has_value() == b.has_value() && (!a || coding::same(*a, *b));
    else
        return a == b;
}
} // namespace

bool Annotation::operator==(const Annotation &other) const {
    // Every field with a key, plus mattingModel (held in memory only); mcpIdentity never counts.
    bool equal = true;
    annotation_keys::forEachKey([&]<class R>(const R &row) {
        if constexpr (!std::is_same_v<R, annotation_keys::Marker>)
            if (equal && !sameValue(this->*row.field, other.*row.field))
                equal = false;
    });
    return equal && sameValue(mattingModel, other.mattingModel);
}

} // namespace pictavo
