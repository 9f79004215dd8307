/*
 * Builds, edits and compares lists whose entries are shared pointers to constant annotations. The
 * constructors that take annotations and push_back give each one an entry of its own; edit swaps
 * in a fresh copy, so lists sharing the old entry do not change.
 */
#include "document/payload/SharedAnnotations.h"

namespace pictavo {

SharedAnnotations::SharedAnnotations(std::initializer_list<Annotation> annotations) {
    entries_.reserve(annotations.size());
    for (const Annotation &a : annotations)
        entries_.push_back(std::make_shared<const Annotation>(a));
}

SharedAnnotations::SharedAnnotations(const std::vector<Annotation> &annotations) {
    entries_.reserve(annotations.size());
    for (const Annotation &a : annotations)
        entries_.push_back(std::make_shared<const Annotation>(a));
}

Annotation &SharedAnnotations::edit(std::size_t i) {
    // Always a fresh entry: whoever else holds the old one may read it at any time.
    auto own = std::make_shared<Annotation>(*entries_[i]);
    // Taken before the move below empties own. Finish writing through it before copying the list,
    // since a copy shares this entry and would change too.
    Annotation &ref = *own;
    entries_[i] = std::move(own);
    return ref;
}

void SharedAnnotations::push_back(Annotation annotation) {
    entries_.push_back(std::make_shared<const Annotation>(std::move(annotation)));
}

std::vector<Annotation> SharedAnnotations::toVector() const {
    return {begin(), end()};
}

bool SharedAnnotations::operator==(const SharedAnnotations &other) const {
    if (entries_.size() != other.entries_.size())
        return false;
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i] != other.entries_[i] && !(*entries_[i] == *other.entries_[i]))
            return false;
    return true;
}

} // namespace pictavo
