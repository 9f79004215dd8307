#pragma once

// Values of one simdjson parse read straight from its tape: the words simdjson's DOM stores each
// value in, in text order, and the buffer of the texts they point into. The readers walk objects
// and arrays word by word with no element, iterator or document objects in between, so that the
// tape's base and the text buffer stay in registers while a record is read.
//
// The tape's layout (simdjson's, stable across its releases): each value is one word with its
// kind in the top byte, numbers take a second word holding their bits, and the word opening an
// object or array holds the index after its closing word (low 32 bits) and its count of
// elements or members (the next 24 bits, saturated). A string's word holds the offset of its
// text, behind a 32-bit length, in the text buffer. Keys are strings before their values.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace pictavo::jsonread {

class TapeArray;
class TapeObject;

class TapeValue {
public:
    TapeValue() = default;
    TapeValue(const std::uint64_t *tape, std::size_t index, const std::uint8_t *texts)
        : tape_(tape), texts_(texts), index_(index) {}

    // The kinds as the tape marks them.
    static constexpr char kObject = '{', kArray = '[', kString = '"', kInt64 = 'l',
                          kUint64 = 'u', kDouble = 'd', kTrue = 't', kFalse = 'f', kNull = 'n';

    char kind() const { return static_cast<char>(word() >> 56); }
    bool is_null() const { return kind() == kNull; }
    bool is_object() const { return kind() == kObject; }
    bool is_array() const { return kind() == kArray; }
    bool is_string() const { return kind() == kString; }
    bool is_boolean() const { return kind() == kTrue || kind() == kFalse; }
    bool is_number() const {
        const char k = kind();
        return k == kDouble || k == kInt64 || k == kUint64;
    }

    // The bits of a number (its second word) as `T`: std::int64_t, std::uint64_t or double,
    // whichever the kind says.
    template <class T> T numberAs() const {
        T v;
        std::memcpy(&v, &tape_[index_ + 1], sizeof v);
        return v;
    }
    // Any number as a double (integers converted as a static_cast does); false for the rest.
    bool asDouble(double &out) const {
        switch (kind()) {
        case kDouble:
            out = numberAs<double>();
            return true;
        case kInt64:
            out = static_cast<double>(numberAs<std::int64_t>());
            return true;
        case kUint64:
            out = static_cast<double>(numberAs<std::uint64_t>());
            return true;
        default:
            return false;
        }
    }
    // The bytes of a string (precondition: is_string()); they may hold NULs.
    std::string_view text() const {
        const std::uint8_t *at = texts_ + payload();
        std::uint32_t length;
        std::memcpy(&length, at, sizeof length);
        return {reinterpret_cast<const char *>(at + sizeof length), length};
    }

    // Precondition: is_object(), is_array().
    TapeObject object() const;
    TapeArray array() const;

    // The index after this value's words: after the closing word of an object or array.
    std::size_t after() const {
        switch (kind()) {
        case kObject:
        case kArray:
            return static_cast<std::uint32_t>(word());
        case kInt64:
        case kUint64:
        case kDouble:
            return index_ + 2;
        default:
            return index_ + 1;
        }
    }
    // Where this value starts on the tape: the same value of one parse has the same place.
    const std::uint64_t *place() const { return tape_ + index_; }

private:
    friend class TapeArray;
    friend class TapeObject;
    static constexpr std::uint64_t kPayload = 0x00FFFFFFFFFFFFFFull;

    std::uint64_t word() const { return tape_[index_]; }
    std::uint64_t payload() const { return word() & kPayload; }
    // Of an object or array: its count (members or elements), saturated at 2^24 - 1.
    std::size_t count() const { return static_cast<std::size_t>((payload() >> 32) & 0xFFFFFF); }

    const std::uint64_t *tape_ = nullptr;
    const std::uint8_t *texts_ = nullptr;
    std::size_t index_ = 0;
};

// The elements of an array, in text order.
class TapeArray {
public:
    TapeArray() = default;
    explicit TapeArray(const TapeValue &array) : first_(array), end_(array.after() - 1) {
        ++first_.index_;
    }

    class Iterator {
    public:
        explicit Iterator(TapeValue at) : at_(at) {}
        const TapeValue &operator*() const { return at_; }
        Iterator &operator++() {
            at_.index_ = at_.after();
            return *this;
        }
        bool operator!=(const Iterator &other) const { return at_.index_ != other.at_.index_; }

    private:
        TapeValue at_;
    };

    Iterator begin() const { return Iterator(first_); }
    Iterator end() const {
        TapeValue last = first_;
        last.index_ = end_;
        return Iterator(last);
    }
    // Saturated at 2^24 - 1, as simdjson's own count is.
    std::size_t size() const {
        TapeValue open = first_;
        --open.index_;
        return open.count();
    }

private:
    TapeValue first_; // the first element's place (the closing word when there is none)
    std::size_t end_ = 0; // the closing word
};

// The members of an object, in text order (a key given twice is met twice).
class TapeObject {
public:
    TapeObject() = default;
    explicit TapeObject(const TapeValue &object) : first_(object), end_(object.after() - 1) {
        ++first_.index_;
    }

    class Iterator {
    public:
        explicit Iterator(TapeValue key) : key_(key) {}
        std::string_view key() const { return key_.text(); }
        TapeValue value() const {
            TapeValue v = key_;
            ++v.index_;
            return v;
        }
        Iterator &operator++() {
            key_.index_ = value().after();
            return *this;
        }
        bool operator!=(const Iterator &other) const { return key_.index_ != other.key_.index_; }

    private:
        TapeValue key_;
    };

    Iterator begin() const { return Iterator(first_); }
    Iterator end() const {
        TapeValue last = first_;
        last.index_ = end_;
        return Iterator(last);
    }
    // The count of members, saturated at 2^24 - 1.
    std::size_t size() const {
        TapeValue open = first_;
        --open.index_;
        return open.count();
    }

private:
    TapeValue first_; // the first key's place (the closing word when there is none)
    std::size_t end_ = 0;
};

inline TapeObject TapeValue::object() const {
    return TapeObject(*this);
}
inline TapeArray TapeValue::array() const {
    return TapeArray(*this);
}

} // namespace pictavo::jsonread
