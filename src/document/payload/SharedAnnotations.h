#pragma once

#include "document/Annotation.h"

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <vector>

namespace pictavo {

// A list of annotations whose entries are shared between copies: copying the list copies
// pointers, and an entry is copied only when it is written through this list. Undo snapshots
// hold the document this way, so a snapshot of a large document costs a pointer per annotation,
// and snapshots taken between small edits share every annotation the edits left alone.
class SharedAnnotations {
public:
    using Entry = std::shared_ptr<const Annotation>;

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = Annotation;
        using difference_type = std::ptrdiff_t;
        using pointer = const Annotation *;
        using reference = const Annotation &;

        const_iterator() = default;
        explicit const_iterator(std::vector<Entry>::const_iterator at) : at_(at) {}
        reference operator*() const { return **at_; }
        pointer operator->() const { return at_->get(); }
        reference operator[](difference_type n) const { return *at_[n]; }
        const_iterator &operator++() { return ++at_, *this; }
        const_iterator operator++(int) { return const_iterator(at_++); }
        const_iterator &operator--() { return --at_, *this; }
        const_iterator operator--(int) { return const_iterator(at_--); }
        const_iterator &operator+=(difference_type n) { return at_ += n, *this; }
        const_iterator &operator-=(difference_type n) { return at_ -= n, *this; }
        friend const_iterator operator+(const_iterator i, difference_type n) { return i += n; }
        friend const_iterator operator+(difference_type n, const_iterator i) { return i += n; }
        friend const_iterator operator-(const_iterator i, difference_type n) { return i -= n; }
        friend difference_type operator-(const_iterator a, const_iterator b) {
            return a.at_ - b.at_;
        }
        friend bool operator==(const_iterator a, const_iterator b) { return a.at_ == b.at_; }
        friend auto operator<=>(const_iterator a, const_iterator b) { return a.at_ <=> b.at_; }

    private:
        std::vector<Entry>::const_iterator at_;
    };

    SharedAnnotations() = default;
    SharedAnnotations(std::initializer_list<Annotation> annotations);
    // Copies every annotation once into entries of their own.
    explicit SharedAnnotations(const std::vector<Annotation> &annotations);
    // Takes entries that are already shared (none may be empty).
    explicit SharedAnnotations(std::vector<Entry> entries) : entries_(std::move(entries)) {}

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const Annotation &operator[](std::size_t i) const { return *entries_[i]; }
    const Annotation &front() const { return *entries_.front(); }
    const Annotation &back() const { return *entries_.back(); }
    const_iterator begin() const { return const_iterator(entries_.begin()); }
    const_iterator end() const { return const_iterator(entries_.end()); }
    const std::vector<Entry> &entries() const { return entries_; }

    // Annotation `i` to write: entry `i` gets a copy of its own first, so other lists that
    // share the entry keep the annotation as it was.
    Annotation &edit(std::size_t i);
    void push_back(Annotation annotation);
    void clear() { entries_.clear(); }

    // The annotations as a plain list (a copy of each).
    std::vector<Annotation> toVector() const;

    // Equal annotations in the same order; a shared entry is equal without a look inside.
    bool operator==(const SharedAnnotations &other) const;

private:
    std::vector<Entry> entries_;
};

} // namespace pictavo
