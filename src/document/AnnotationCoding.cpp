// JSON writing and reading of Annotation, driven by the key table of AnnotationKeys.h.

#include "document/Annotation.h"

#include "document/AnnotationKeys.h"
#include "document/AnnotationMembers.h"
#include "document/FieldCoding.h"
#include "document/JsonPieces.h"
#include "document/ValueRanges.h"
#include "foundation/JsonReadDom.h"
#include "imaging/ParallelBands.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>
#include <utility>

namespace pictavo {

// Tools and text styles are stored as their integer codes.
template <> struct fieldcoding::EnumCodes<Tool> {
    static constexpr std::int64_t count = ToolInfo::count;
    static constexpr const char *expected = "a tool code 0...21";
};
template <> struct fieldcoding::EnumCodes<TextStyle> {
    static constexpr std::int64_t count = 7;
    static constexpr const char *expected = "a text style code 0...6";
};

namespace {

using namespace annotation_keys;
using fieldcoding::encode;
using fieldcoding::IsOptional;
using fieldcoding::IsVector;
using fieldcoding::OJson;
using Json = nlohmann::json;

// ---------------------------------------------------------------- writing values

template <class T> bool isEmpty(const T &v) {
    if constexpr (std::is_same_v<T, QString>)
        return v.isEmpty();
    else
        return v.empty();
}

template <class T> bool sameCoded(const T &a, const T &b) {
    if constexpr (std::is_same_v<T, QPointF>)
        return coding::same(a, b);
    else
        return a == b;
}

bool groupOn(Group g, const Annotation &a) {
    switch (g) {
    case Group::none:
        return true;
    case Group::magScope:
        return a.magScope;
    case Group::html:
        return !a.htmlSource.isEmpty();
    case Group::clipAudio:
        return a.clipAudioOn;
    case Group::videoSrc:
        return a.videoSrcIn >= 0;
    }
    return true;
}

template <class T> bool shouldWrite(const Row<T> &row, const Annotation &a) {
    if (!groupOn(row.group, a))
        return false;
    const T &v = a.*row.field;
    switch (row.when) {
    case When::always:
        return true;
    case When::ifTrue:
    case When::ifFalse:
        if constexpr (std::is_same_v<T, bool>)
            return v == (row.when == When::ifTrue);
        return true;
    case When::ifPresent:
        if constexpr (IsOptional<T>::value)
            return v.has_value();
        return true;
    case When::ifNotEmpty:
        if constexpr (IsVector<T>::value || std::is_same_v<T, QString>)
            return !isEmpty(v);
        return true;
    case When::ifNot:
        return !sameCoded(v, row.unless);
    case When::custom:
        return row.writeIf(a);
    }
    return true;
}

// ---------------------------------------------------------------- reading values

// How each row of the table is read, made once: forEachKey builds its rows anew on every call,
// which would cost more than reading most of the values. Marker rows have no reading.
template <class V> struct RowReading {
    std::shared_ptr<const void> row; // the Row<T>
    void (*read)(const void *row, const V &value, Annotation &a) = nullptr;
    void (*reset)(const void *row, Annotation &a) = nullptr; // a reader default of its own
    // Rows of numbers, integers and flags (most of the table) are also kept by their field, so
    // that the walk reads them in place rather than through `read`; the same decoding either way.
    enum class Scalar : std::uint8_t { none, number, integer, flag };
    Scalar scalar = Scalar::none;
    Limit limit = Limit::none;
    std::string_view key;
    double Annotation::*number = nullptr;
    std::int64_t Annotation::*integer = nullptr;
    bool Annotation::*flag = nullptr;

    // Reads `value` into the field of a scalar row; false for the other rows.
    [[gnu::always_inline]] bool readScalar(const V &value, Annotation &a) const {
        switch (scalar) {
        case Scalar::number:
            a.*number = fieldcoding::decode<double>(value, key, limit);
            return true;
        case Scalar::integer:
            a.*integer = fieldcoding::decode<std::int64_t>(value, key, limit);
            return true;
        case Scalar::flag:
            a.*flag = fieldcoding::decode<bool>(value, key, limit);
            return true;
        case Scalar::none:
            break;
        }
        return false;
    }

    static const std::vector<RowReading> &all() {
        static const std::vector<RowReading> rows = [] {
            std::vector<RowReading> out;
            forEachKey([&]<class R>(const R &row) {
                RowReading r;
                if constexpr (!std::is_same_v<R, Marker>) {
                    using T =
                        std::remove_cvref_t<decltype(std::declval<Annotation &>().*row.field)>;
                    r.row = std::make_shared<const R>(row);
                    r.key = row.key;
                    r.limit = row.limit;
                    if constexpr (std::is_same_v<T, double>) {
                        r.scalar = Scalar::number;
                        r.number = row.field;
                    } else if constexpr (std::is_same_v<T, std::int64_t>) {
                        r.scalar = Scalar::integer;
                        r.integer = row.field;
                    } else if constexpr (std::is_same_v<T, bool>) {
                        r.scalar = Scalar::flag;
                        r.flag = row.field;
                    }
                    r.read = [](const void *p, const V &value, Annotation &a) {
                        const auto &k = *static_cast<const R *>(p);
                        a.*k.field = fieldcoding::decode<T>(value, k.key, k.limit);
                    };
                    if (row.missing)
                        r.reset = [](const void *p, Annotation &a) {
                            const auto &k = *static_cast<const R *>(p);
                            a.*k.field = *k.missing;
                        };
                }
                out.push_back(std::move(r));
            });
            return out;
        }();
        return rows;
    }
    // The rows with a reset, as a mask over the table's positions.
    static const typename Members<V>::Mask &withReset() {
        static const auto mask = [] {
            typename Members<V>::Mask m{};
            const auto &rows = all();
            for (std::size_t i = 0; i < rows.size(); ++i)
                if (rows[i].reset)
                    m[i / 64] |= std::uint64_t(1) << (i % 64);
            return m;
        }();
        return mask;
    }
    // The rows of the four members the constructor takes.
    static const typename Members<V>::Mask &constructed() {
        static const auto mask = [] {
            typename Members<V>::Mask m{};
            for (const char *key : {"tool", "start", "end", "color"}) {
                const auto i = static_cast<std::size_t>(KeyIndex::shared().find(key));
                m[i / 64] |= std::uint64_t(1) << (i % 64);
            }
            return m;
        }();
        return mask;
    }
};

// The rows of the keys the older forms below are judged by, found once.
struct OlderFormRows {
    static const OlderFormRows &shared() {
        static const OlderFormRows rows;
        return rows;
    }
    static int of(std::string_view key) { return KeyIndex::shared().find(key); }
    const int mosaicStyle = of("mosaicStyle"), counterShape = of("counterShape"),
              headStart = of("headStart"), headEnd = of("headEnd"),
              strokeEnabled = of("strokeEnabled"), dashStyle = of("dashStyle"),
              shadowStrength = of("shadowStrength"), shadowEnabled = of("shadowEnabled"),
              textV2 = of("textV2");
};

// Older documents stored these looks as flags and text styles; derive the current fields when
// the object lacks their keys. `o` tells which rows the object holds (`holds`: with a value,
// `contains`: null too), `shadowEnabled` is the value of that marker key (null when missing or
// null), `a` what was read so far.
template <class O, class V>
void convertOlderForms(const O &o, const V *shadowEnabled, Annotation &a) {
    const OlderFormRows &rows = OlderFormRows::shared();
    if (!o.holds(rows.mosaicStyle))
        a.mosaicStyle = a.blurIsGaussian ? 1 : 0;
    if (!o.holds(rows.counterShape))
        a.counterShape = a.isSquare ? 1 : 0;
    if (!o.holds(rows.headStart))
        a.headStart = a.arrowStartHead ? 2 : 0;
    if (!o.holds(rows.headEnd))
        a.headEnd = a.arrowEndHead ? 2 : 0;
    if (!o.holds(rows.strokeEnabled))
        a.strokeEnabled = !a.filled;
    if (!o.holds(rows.dashStyle))
        a.dashStyle = a.dashed ? 1 : 0;
    // Still a boolean where it cannot matter, or the record is malformed.
    const bool enabled = shadowEnabled && jsonread::boolean(*shadowEnabled, "shadowEnabled");
    if (!o.holds(rows.shadowStrength))
        a.shadowStrength = enabled ? 0.5 : 0;

    // A current document carries "textV2" (any value); older texts held their look in textStyle.
    if (o.contains(rows.textV2))
        return;
    if (a.textStyle == TextStyle::rounded || a.textStyle == TextStyle::roundedBox)
        a.fontFamily = QStringLiteral("__rounded__");
    else if (a.textStyle == TextStyle::mono || a.textStyle == TextStyle::monoBox)
        a.fontFamily = QStringLiteral("__mono__");
    if (a.tool != Tool::text)
        return;
    if (TextStyleInfo::hasBox(a.textStyle)) {
        a.filled = true;
        a.cornerRadius = TextStyleInfo::boxRounded(a.textStyle) ? std::max(a.cornerRadius, 8.0) : 0;
    }
    if (TextStyleInfo::outlined(a.textStyle) && a.outlineWidth < 0.5)
        a.outlineWidth = std::max(0.085 * a.fontSize, 2.0);
}

// Calls `f` with the four members the constructor takes, read in that order.
template <class V, class F> decltype(auto) withConstructed(const Members<V> &o, F &&f) {
    using fieldcoding::decode;
    const Tool tool = decode<Tool>(o.required("tool"), "tool", Limit::none);
    const QPointF start = decode<QPointF>(o.required("start"), "start", Limit::none);
    const QPointF end = decode<QPointF>(o.required("end"), "end", Limit::none);
    return f(tool, start, end, decode<Color>(o.required("color"), "color", Limit::none));
}

// Reads the members other than the constructor's four, in table order, into `a` as made from
// those four: the reading that names the first malformed key in the table's order and takes of
// a key given twice only the last value.
template <class V> void readRows(const Members<V> &o, Annotation &a) {
    // The rows present, and those with a reading default of their own, in table order; the four
    // the constructor took are not read twice.
    const auto &rows = RowReading<V>::all();
    const auto &withReset = RowReading<V>::withReset();
    const auto &made = RowReading<V>::constructed();
    for (std::size_t w = 0; w < Members<V>::kWords; ++w) {
        for (std::uint64_t bits = (o.present()[w] | withReset[w]) & ~made[w]; bits;
             bits &= bits - 1) {
            const std::size_t i = w * 64 + static_cast<std::size_t>(std::countr_zero(bits));
            const RowReading<V> &r = rows[i];
            if (!r.read)
                continue; // a marker key
            if (const V *v = o.find(static_cast<int>(i)))
                r.read(r.row.get(), *v, a);
            else if (r.reset)
                r.reset(r.row.get(), a);
        }
    }
    convertOlderForms(o, o.find(OlderFormRows::shared().shadowEnabled), a);
}

// The rows an object of simdjson's DOM holds, as one walk over its members found them.
class WalkedMembers {
public:
    using Mask = Members<jsonread::Dom>::Mask;

    // Marks row `i`; false when it was marked already (a key given twice).
    bool mark(std::size_t i) {
        const std::uint64_t bit = std::uint64_t(1) << (i % 64);
        std::uint64_t &word = present_[i / 64];
        if (word & bit)
            return false;
        word |= bit;
        return true;
    }
    void markValued(std::size_t i) { valued_[i / 64] |= std::uint64_t(1) << (i % 64); }

    bool holds(int i) const { return test(valued_, static_cast<std::size_t>(i)); }
    bool contains(int i) const { return test(present_, static_cast<std::size_t>(i)); }
    const Mask &valued() const { return valued_; }

private:
    static bool test(const Mask &m, std::size_t i) { return (m[i / 64] >> (i % 64)) & 1; }

    Mask present_{};
    Mask valued_{};
};

// Reads an object of simdjson's DOM in one walk over its members in text order, each value
// decoded straight into its field as its key comes: no table of the members, no second pass.
// Reading in text order gives what readRows gives whenever nothing is wrong, for every key
// fills a field of its own. It does not when a key is given twice (only the last value counts,
// and an earlier malformed one must not fail the record) or when something is wrong (the error
// must name the first malformed key in table order): then this returns false or throws, and the
// caller reads the object again by rows. It is the reader's inner loop: the steps of the
// member iterator and the reading of numbers, integers and flags are inlined into it.
[[gnu::flatten]] bool readInOneWalk(const jsonread::Dom &object, Annotation &a) {
    using Dom = jsonread::Dom;
    simdjson::dom::object fields;
    if (object.get_object().get(fields) != simdjson::SUCCESS)
        return false;
    const KeyIndex &index = KeyIndex::shared();
    const auto &rows = RowReading<Dom>::all();
    const int shadowRow = OlderFormRows::shared().shadowEnabled;
    WalkedMembers seen;
    std::optional<Dom> shadowEnabled;
    std::size_t next = 0; // the row after the last key found
    for (auto it = fields.begin(), last = fields.end(); it != last; ++it) {
        const int i = index.find(it.key(), next);
        if (i < 0)
            continue; // a key the table does not name
        const auto n = static_cast<std::size_t>(i);
        next = n + 1;
        if (!seen.mark(n))
            return false;
        const Dom value = it.value();
        if (value.is_null())
            continue; // the default stays
        seen.markValued(n);
        const RowReading<Dom> &r = rows[n];
        if (r.readScalar(value, a))
            continue;
        if (r.read)
            r.read(r.row.get(), value, a);
        else if (i == shadowRow)
            shadowEnabled = value;
    }
    const auto &made = RowReading<Dom>::constructed();
    const auto &withReset = RowReading<Dom>::withReset();
    for (std::size_t w = 0; w < made.size(); ++w) {
        if ((seen.valued()[w] & made[w]) != made[w])
            return false; // a required member is missing: the rows name it
        for (std::uint64_t bits = withReset[w] & ~seen.valued()[w]; bits; bits &= bits - 1) {
            const RowReading<Dom> &r =
                rows[w * 64 + static_cast<std::size_t>(std::countr_zero(bits))];
            r.reset(r.row.get(), a);
        }
    }
    convertOlderForms(seen, shadowEnabled ? &*shadowEnabled : nullptr, a);
    return true;
}

// Reads one annotation object into the Annotation that `make(tool, start, end, color)` constructs
// from its four required members.
template <class V, class Make> void readInto(const V &object, Make &&make) {
    jsonread::requireObject(object, "");
    if constexpr (std::is_same_v<V, Json>) {
        const Members<V> o(object);
        Annotation &a = withConstructed(o, make);
        readRows(o, a);
        ValueRanges::clamp(a); // sizes beyond what can be drawn, from other writers
    } else {
        // The walk assigns the four members the constructor takes as it meets them.
        Annotation &a = make(Tool{}, QPointF(), QPointF(), Color{});
        try {
            if (readInOneWalk(object, a)) {
                ValueRanges::clamp(a);
                return;
            }
        } catch (const DecodeError &) {
            // Read again by rows: they name the key that fails first in the table's order, or
            // read a record whose malformed value was given up for a later one under its key.
        }
        const Members<V> o(object);
        a = withConstructed(o, [](auto &&...args) { return Annotation(args...); });
        readRows(o, a);
        ValueRanges::clamp(a);
    }
}

template <class V> Annotation readAnnotation(const V &object) {
    std::optional<Annotation> out;
    readInto(object, [&](auto &&...args) -> Annotation & { return out.emplace(args...); });
    return std::move(*out);
}

// Lists of at least twice this many annotations are read on several threads, in bands of at
// least this many: below that, handing the bands over costs more than it saves.
constexpr int kAnnotationsPerBand = 64;

// A long list of simdjson's DOM read on several threads. The list is first filled with fresh
// records; then each thread reads a band of consecutive elements into their slots, touching
// nothing else but its own memos. What is read, and what is thrown, is what reading the elements
// one after the other gives: a band stops at its first failure, and at any element past one
// known to fail, and the failure of the earliest element is thrown once every band is done.
std::vector<Annotation> readListOnThreads(const std::vector<jsonread::Dom> &elements,
                                          std::string_view key) {
    const int count = static_cast<int>(elements.size());
    std::vector<Annotation> out;
    out.reserve(elements.size());
    for (int i = 0; i < count; ++i)
        out.emplace_back(Tool{}, QPointF(), QPointF(), Color{});

    std::atomic<int> firstFailed{count};
    std::mutex failureMutex;
    std::exception_ptr failure; // of element firstFailed, under failureMutex
    imaging::forEachBand(count, kAnnotationsPerBand, [&](int first, int end) {
        const jsonread::detail::ParseMemos memos;
        for (int i = first; i < end && i < firstFailed.load(std::memory_order_relaxed); ++i) {
            try {
                readInto(elements[static_cast<std::size_t>(i)],
                         [&](auto &&...args) -> Annotation & {
                             return out[static_cast<std::size_t>(i)] = Annotation(args...);
                         });
            } catch (...) {
                const std::lock_guard lock(failureMutex);
                if (i < firstFailed.load(std::memory_order_relaxed)) {
                    firstFailed.store(i, std::memory_order_relaxed);
                    failure = std::current_exception();
                }
                return;
            }
        }
    });
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const DecodeError &e) {
            throw coding::elementError(e, key, static_cast<std::size_t>(firstFailed.load()));
        }
    }
    return out;
}

// Each annotation is built in its place in the list: the record is a few kilobytes.
template <class V> std::vector<Annotation> readList(const V &list, std::string_view key) {
    const auto readOne = [](std::vector<Annotation> &out, const auto &e) {
        readInto(e, [&](auto &&...args) -> Annotation & { return out.emplace_back(args...); });
    };
    if constexpr (std::is_same_v<V, jsonread::Dom>) {
        // The elements of a list read in pieces include those parsed apart from it.
        const std::vector<jsonread::Dom> elements =
            jsonpieces::elementsWithSeam(jsonread::array(list, key, coding::kMaxListCount));
        jsonread::detail::checkCount(elements.size(), key, coding::kMaxListCount);
        if (elements.size() >= 2 * std::size_t(kAnnotationsPerBand))
            return readListOnThreads(elements, key);
        std::vector<Annotation> out;
        out.reserve(elements.size());
        for (std::size_t i = 0; i < elements.size(); ++i) {
            try {
                readOne(out, elements[i]);
            } catch (const DecodeError &e) {
                throw coding::elementError(e, key, i);
            }
        }
        return out;
    } else {
        return coding::readListInto<Annotation>(
            list, key,
            [&](std::vector<Annotation> &out, const auto &e, const std::string &) {
                readOne(out, e);
            });
    }
}

// How each row of the table is written, made once as the readings are: the row kept, its key
// quoted once. The marker "textV2" is written as true; "shadowEnabled" is never written.
struct RowWriting {
    using Writer = jsonwrite::TextWriter;
    std::shared_ptr<const void> row; // the Row<T>
    Writer::Key key;
    void (*write)(const RowWriting &r, const Annotation &a, Writer &w) = nullptr;

    static const std::vector<RowWriting> &all() {
        static const std::vector<RowWriting> rows = [] {
            std::vector<RowWriting> out;
            forEachKey([&]<class R>(const R &row) {
                if constexpr (std::is_same_v<R, Marker>) {
                    if (row.key == "textV2")
                        out.push_back({nullptr, Writer::Key(row.key),
                                       [](const RowWriting &r, const Annotation &, Writer &w) {
                                           w.key(r.key);
                                           w.boolean(true);
                                       }});
                } else {
                    out.push_back({std::make_shared<const R>(row), Writer::Key(row.key),
                                   [](const RowWriting &r, const Annotation &a, Writer &w) {
                                       const auto &k = *static_cast<const R *>(r.row.get());
                                       if (!shouldWrite(k, a))
                                           return;
                                       w.key(r.key);
                                       if (k.derive)
                                           encode(w, k.derive(a), k.key);
                                       else
                                           encode(w, a.*k.field, k.key);
                                   }});
                }
            });
            return out;
        }();
        return rows;
    }
};

} // namespace

void Annotation::writeJson(jsonwrite::TextWriter &w) const {
    w.beginObject();
    for (const RowWriting &r : RowWriting::all())
        r.write(r, *this, w);
    w.endObject();
}

OJson Annotation::toJson() const {
    return jsonwrite::treeOf(*this);
}

std::string Annotation::toJsonText() const {
    std::string text;
    jsonwrite::TextWriter w(text);
    writeJson(w);
    return text;
}

std::string Annotation::listToJsonText(const std::vector<Annotation> &list) {
    std::string text;
    jsonwrite::TextWriter w(text);
    w.beginArray();
    // Once an eighth of the list is written, the text is given room for the rest at the same
    // length per annotation, so that a long list is not copied again at every doubling.
    const std::size_t sample = std::max<std::size_t>(8, list.size() / 8);
    for (std::size_t i = 0; i < list.size(); ++i) {
        list[i].writeJson(w);
        if (i + 1 == sample && list.size() > sample) {
            const std::size_t estimate = text.size() / sample * list.size();
            text.reserve(estimate + estimate / 8);
        }
    }
    w.endArray();
    // The first annotations were far longer than the rest (pictures): give the room back.
    if (text.capacity() > 2 * text.size())
        text.shrink_to_fit();
    return text;
}

Annotation Annotation::fromJson(const Json &o) {
    return readAnnotation(o);
}

template <jsonread::DomValue D> Annotation Annotation::fromJson(const D &o) {
    return readAnnotation(o);
}
template Annotation Annotation::fromJson<jsonread::Dom>(const jsonread::Dom &);

Annotation Annotation::fromJsonText(std::string_view text) {
    return jsonread::readTextWith<Annotation>(text,
                                              [](const auto &o) { return readAnnotation(o); });
}

std::vector<Annotation> Annotation::listFromJson(const nlohmann::json &list,
                                                 std::string_view key) {
    return readList(list, key);
}

template <jsonread::DomValue D>
std::vector<Annotation> Annotation::listFromJson(const D &list, std::string_view key) {
    return readList(list, key);
}
template std::vector<Annotation> Annotation::listFromJson<jsonread::Dom>(const jsonread::Dom &,
                                                                         std::string_view);

std::vector<Annotation> Annotation::listFromJsonText(std::string_view text) {
    return jsonpieces::readTextWith<std::vector<Annotation>>(
        text, "[", [](const auto &list) { return readList(list, ""); });
}

} // namespace pictavo
