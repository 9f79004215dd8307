/*
 * Turns one JSON line into a WidgetMessage and back. decode() parses with simdjson, falls back to
 * boundedTree(), and hands either tree to the same read() templates, which reach nested records
 * through `record` and `listOf`. encode() walks the matching write() overloads, where field()
 * leaves out absent optionals. Failures travel as exceptions, which tryDecode() and line() turn
 * into nullopt. A new field has to be entered in three places: the record's kKeys, its reader and
 * its writer.
 */
#include "panels/island/WidgetProtocol.h"

#include "foundation/EncodeError.h"
#include "foundation/JsonReadDom.h"
#include "foundation/JsonWrite.h"

#include <array>
#include <functional>
#include <type_traits>

namespace pictavo::WidgetProtocol {

namespace {

using jsonwrite::TextWriter;
using Reason = DecodeError::Reason;

// ---- Reading: one generic reader per record, over nlohmann's tree and simdjson's DOM alike.

template <class V> WidgetAction read(std::type_identity<WidgetAction>, const V &v);
// The empty type_identity argument selects the overload, because functions cannot be overloaded on
// their return type alone. These declarations must stay above `record`: argument-dependent lookup
// searches the namespaces of the arguments, not this unnamed one, so a read() declared only
// further down would not be found.
template <class V> WidgetItem read(std::type_identity<WidgetItem>, const V &v);
template <class V> WidgetTab read(std::type_identity<WidgetTab>, const V &v);
template <class V> WidgetEar read(std::type_identity<WidgetEar>, const V &v);
template <class V> WidgetStatus read(std::type_identity<WidgetStatus>, const V &v);
template <class V> WidgetDecl read(std::type_identity<WidgetDecl>, const V &v);
template <class V> WidgetData read(std::type_identity<WidgetData>, const V &v);
template <class V>
WidgetAgentPresentation read(std::type_identity<WidgetAgentPresentation>, const V &v);
template <class V> WidgetPane read(std::type_identity<WidgetPane>, const V &v);
template <class V> WidgetSession read(std::type_identity<WidgetSession>, const V &v);
template <class V> WidgetSnapLayout read(std::type_identity<WidgetSnapLayout>, const V &v);
template <class V> WidgetMessage read(std::type_identity<WidgetMessage>, const V &v);

// Readers of one value under a key, each refusing every other JSON type.
constexpr auto text = [](const auto &v, std::string_view k) { return jsonread::string(v, k); };
constexpr auto integer = [](const auto &v, std::string_view k) { return jsonread::integer(v, k); };
constexpr auto number = [](const auto &v, std::string_view k) { return jsonread::number(v, k); };
constexpr auto boolean = [](const auto &v, std::string_view k) { return jsonread::boolean(v, k); };

// Makes a record's read() usable wherever a value reader is expected, so that `record<WidgetEar>`
// fits optionalField() and listOf() just as `text` does. The record's own reader knows nothing of
// the key it sits under; `k` goes to nested() alone.
template <class R>
constexpr auto record = [](const auto &v, std::string_view k) {
    return jsonread::nested(k, [&] { return read(std::type_identity<R>{}, v); });
};

// An array whose every element `element` reads; an element's error names "key[index]". The
// elements are read under an empty key, so that no path is built unless something fails.
template <class F> constexpr auto listOf(F element) {
    return [element](const auto &v, std::string_view k) {
        const auto &list = jsonread::array(v, k, maxListCount);
        // The element type follows from the reader's result, so listOf(number) yields a vector of
        // double and listOf(listOf(text)) a vector of string vectors. With nested lists,
        // maxListCount is applied to the outer list and to each inner one separately.
        std::vector<decltype(element(v, std::string_view()))> out;
        out.reserve(list.size());
        std::size_t index = 0;
        try {
            for (const auto &e : list) {
                out.push_back(element(e, std::string_view()));
                // Counted only after the element was read, so in the handler `index` is the
                // position of the one that failed: if the third element throws, two were counted
                // and the error names index 2.
                ++index;
            }
        } catch (const DecodeError &e) {
            throw e.within(jsonread::elementKey(k, index));
        }
        return out;
    };
}

// Lets textMap treat both tree types alike, whether a member's value comes as itself or inside a
// reference_wrapper. For a wrapper both overloads match and the second wins as the more
// specialised.
template <class T> const T &unwrap(const T &v) {
    return v;
}
template <class T> const T &unwrap(const std::reference_wrapper<const T> &v) {
    return v.get();
}

// An object from string keys to string values.
constexpr auto textMap = [](const auto &v, std::string_view k) {
    // Refuses anything but an object before its members are walked. Each value is then read under
    // a joined path, so the member "load" of "facts" goes by "facts.load".
    jsonread::requireObject(v, k);
    std::map<std::string, std::string> out;
    for (const auto &[name, value] : jsonread::members(v))
        out[std::string(name)] =
            jsonread::string(unwrap(value), std::string(k) + "." + std::string(name));
    return out;
};

// Inside this body and the next one, `read` is the parameter, one of the value readers above, and
// hides the read() overloads.
template <class M, class F> auto requiredField(const M &m, std::string_view key, F read) {
    return read(jsonread::required(m, key), key);
}

template <class M, class F>
auto optionalField(const M &m, std::string_view key, F read)
    -> std::optional<decltype(read(*jsonread::find(m, key), key))> {
    // Only a missing key gives nullopt. A key that is there with a value of the wrong type still
    // throws, so a malformed optional field refuses the whole record instead of passing as absent.
    if (const auto *p = jsonread::find(m, key))
        return read(*p, key);
    return std::nullopt;
}

// The record readers all follow this pattern: refuse a non-object, look up the names in kKeys,
// then fill the fields one by one. The first bad field throws, so a half-filled record never
// reaches the caller.
template <class V> WidgetAction read(std::type_identity<WidgetAction>, const V &v) {
    jsonread::requireObject(v, "");
    // The count has to match the names. Too many names do not compile, but too few compile without
    // complaint and leave empty names at the end of the array.
    static constexpr std::array<std::string_view, 5> kKeys{"id", "title", "symbol", "tint",
                                                           "detail"};
    const jsonread::KnownMembers m(v, kKeys);
    WidgetAction r;
    r.id = requiredField(m, "id", text);
    r.title = requiredField(m, "title", text);
    r.symbol = optionalField(m, "symbol", text);
    r.tint = optionalField(m, "tint", integer);
    r.detail = optionalField(m, "detail", text);
    return r;
}

// Only the id is required, so an item of nothing but an id is valid and whoever shows it must cope
// without a title.
template <class V> WidgetItem read(std::type_identity<WidgetItem>, const V &v) {
    jsonread::requireObject(v, "");
    static constexpr std::array<std::string_view, 6> kKeys{"id",   "title", "path",
                                                           "meta", "sub",   "tint"};
    const jsonread::KnownMembers m(v, kKeys);
    WidgetItem r;
    r.id = requiredField(m, "id", text);
    r.title = optionalField(m, "title", text);
    r.path = optionalField(m, "path", text);
    r.meta = optionalField(m, "meta", text);
    r.sub = optionalField(m, "sub", text);
    r.tint = optionalField(m, "tint", integer);
    return r;
}

template <class V> WidgetTab read(std::type_identity<WidgetTab>, const V &v) {
    jsonread::requireObject(v, "");
    static constexpr std::array<std::string_view, 5> kKeys{"title", "symbol", "icon", "width",
                                                           "height"};
    const jsonread::KnownMembers m(v, kKeys);
    WidgetTab r;
    r.title = requiredField(m, "title", text);
    r.symbol = optionalField(m, "symbol", text);
    r.icon = optionalField(m, "icon", text);
    // A tab has to state both its sizes, while symbol and icon may each be missing. The sizes may
    // be fractional, unlike the integer limits of a WidgetDecl.
    r.width = requiredField(m, "width", number);
    r.height = requiredField(m, "height", number);
    return r;
}

template <class V> WidgetEar read(std::type_identity<WidgetEar>, const V &v) {
    jsonread::requireObject(v, "");
    static constexpr std::array<std::string_view, 7> kKeys{"symbol",   "text",   "level", "tint",
                                                           "priority", "sprite", "meta"};
    const jsonread::KnownMembers m(v, kKeys);
    WidgetEar r;
    r.symbol = optionalField(m, "symbol", text);
    r.text = requiredField(m, "text", text);
    r.level = optionalField(m, "level", number);
    r.tint = optionalField(m, "tint", integer);
    // Text and priority are the two fields an ear cannot omit; the priority must be an integer,
    // while the level may have a fraction.
    r.priority = requiredField(m, "priority", integer);
    r.sprite = optionalField(m, "sprite", text);
    r.meta = optionalField(m, "meta", text);
    return r;
}

// Both fields are optional, so an empty object is a valid status. In a message that differs from
// having no status at all: the first gives a WidgetStatus with two absent fields, the second an
// absent `status`.
template <class V> WidgetStatus read(std::type_identity<WidgetStatus>, const V &v) {
    jsonread::requireObject(v, "");
    static constexpr std::array<std::string_view, 2> kKeys{"sprite", "text"};
    const jsonread::KnownMembers m(v, kKeys);
    WidgetStatus r;
    r.sprite = optionalField(m, "sprite", text);
    r.text = optionalField(m, "text", text);
    return r;
}

template <class V> WidgetDecl read(std::type_identity<WidgetDecl>, const V &v) {
    jsonread::requireObject(v, "");
    static constexpr std::array<std::string_view, 9> kKeys{
        "id", "kind", "title", "symbol", "minW", "minH", "maxW", "maxH", "chart"};
    const jsonread::KnownMembers m(v, kKeys);
    WidgetDecl r;
    r.id = requiredField(m, "id", text);
    r.kind = requiredField(m, "kind", text);
    r.title = requiredField(m, "title", text);
    r.symbol = optionalField(m, "symbol", text);
    // The four limits are read independently, so a declaration may carry minW alone, and no limit
    // is compared with another here.
    r.minW = optionalField(m, "minW", integer);
    r.minH = optionalField(m, "minH", integer);
    r.maxW = optionalField(m, "maxW", integer);
    r.maxH = optionalField(m, "maxH", integer);
    r.chart = optionalField(m, "chart", text);
    return r;
}

// No field is required, so an empty object decodes to a WidgetData with everything absent. Which
// fields belong together is not decided here; for instance, `valuesSplit` is accepted without
// `values`.
template <class V> WidgetData read(std::type_identity<WidgetData>, const V &v) {
    jsonread::requireObject(v, "");
    static constexpr std::array<std::string_view, 21> kKeys{
        "value",      "unit",        "meta",       "series",       "series2",  "gauge",
        "breakdown",  "seriesCap",   "values",     "valuesSplit",  "pressure", "pressureSeries",
        "seriesLong", "series2Long", "loadSeries", "valuesSeries", "procs",    "procsTotal",
        "procsSumGB", "partsGB",     "facts"};
    const jsonread::KnownMembers m(v, kKeys);
    // Two readers shared by the fields below: a flat list of numbers, and rows of strings. Rows
    // need not have the same length, so code that indexes into a row has to look at its size
    // first.
    constexpr auto numbers = listOf(number);
    constexpr auto textRows = listOf(listOf(text));
    WidgetData r;
    r.value = optionalField(m, "value", text);
    r.unit = optionalField(m, "unit", text);
    r.meta = optionalField(m, "meta", text);
    r.series = optionalField(m, "series", numbers);
    r.series2 = optionalField(m, "series2", numbers);
    r.gauge = optionalField(m, "gauge", number);
    r.breakdown = optionalField(m, "breakdown", textRows);
    r.seriesCap = optionalField(m, "seriesCap", integer);
    r.values = optionalField(m, "values", numbers);
    r.valuesSplit = optionalField(m, "valuesSplit", integer);
    r.pressure = optionalField(m, "pressure", number);
    r.pressureSeries = optionalField(m, "pressureSeries", numbers);
    r.seriesLong = optionalField(m, "seriesLong", numbers);
    r.series2Long = optionalField(m, "series2Long", numbers);
    r.loadSeries = optionalField(m, "loadSeries", numbers);
    // One level deeper than the other number fields: a list of series, each itself a list, which
    // may differ in length.
    r.valuesSeries = optionalField(m, "valuesSeries", listOf(numbers));
    r.procs = optionalField(m, "procs", textRows);
    r.procsTotal = optionalField(m, "procsTotal", integer);
    r.procsSumGB = optionalField(m, "procsSumGB", number);
    r.partsGB = optionalField(m, "partsGB", numbers);
    r.facts = optionalField(m, "facts", textMap);
    return r;
}

template <class V>
WidgetAgentPresentation read(std::type_identity<WidgetAgentPresentation>, const V &v) {
    jsonread::requireObject(v, "");
    static constexpr std::array<std::string_view, 8> kKeys{
        "agent", "activity", "sprite", "reason", "revision", "sourceEpoch", "observedAt", "pid"};
    const jsonread::KnownMembers m(v, kKeys);
    WidgetAgentPresentation r;
    r.agent = optionalField(m, "agent", text);
    // Four fields are required here: activity, revision, sourceEpoch and observedAt. A pane may
    // omit the whole presentation, but once it sends one, a missing revision fails the pane and
    // with it the message.
    r.activity = requiredField(m, "activity", text);
    r.sprite = optionalField(m, "sprite", text);
    r.reason = optionalField(m, "reason", text);
    r.revision = requiredField(m, "revision", integer);
    r.sourceEpoch = requiredField(m, "sourceEpoch", text);
    r.observedAt = requiredField(m, "observedAt", number);
    r.pid = optionalField(m, "pid", integer);
    return r;
}

template <class V> WidgetPane read(std::type_identity<WidgetPane>, const V &v) {
    jsonread::requireObject(v, "");
    static constexpr std::array<std::string_view, 7> kKeys{
        "id", "title", "frame", "tty", "agentPresentation", "unread", "agentSessionId"};
    const jsonread::KnownMembers m(v, kKeys);
    WidgetPane r;
    r.id = requiredField(m, "id", text);
    r.title = requiredField(m, "title", text);
    // Read as a list of whatever length arrives; nothing here fixes the number of entries, so its
    // user has to check the size.
    r.frame = optionalField(m, "frame", listOf(number));
    r.tty = optionalField(m, "tty", text);
    r.agentPresentation = optionalField(m, "agentPresentation", record<WidgetAgentPresentation>);
    r.unread = optionalField(m, "unread", boolean);
    r.agentSessionId = optionalField(m, "agentSessionId", text);
    return r;
}

template <class V> WidgetSession read(std::type_identity<WidgetSession>, const V &v) {
    jsonread::requireObject(v, "");
    static constexpr std::array<std::string_view, 8> kKeys{"id",    "title", "subtitle", "thumb",
                                                           "state", "panes", "windowId", "bg"};
    const jsonread::KnownMembers m(v, kKeys);
    WidgetSession r;
    r.id = requiredField(m, "id", text);
    r.title = requiredField(m, "title", text);
    r.subtitle = optionalField(m, "subtitle", text);
    r.thumb = optionalField(m, "thumb", text);
    r.state = optionalField(m, "state", text);
    // An error deep inside gathers its path on the way out. If the second pane of the first
    // session has a bad title, listOf adds "panes[1]" around the pane's own error, and the listOf
    // in the message's reader adds "sessions[0]" around that.
    r.panes = optionalField(m, "panes", listOf(record<WidgetPane>));
    r.windowId = optionalField(m, "windowId", text);
    r.bg = optionalField(m, "bg", integer);
    return r;
}

template <class V> WidgetSnapLayout read(std::type_identity<WidgetSnapLayout>, const V &v) {
    jsonread::requireObject(v, "");
    static constexpr std::array<std::string_view, 5> kKeys{"id", "name", "columns", "rows",
                                                           "zones"};
    const jsonread::KnownMembers m(v, kKeys);
    WidgetSnapLayout r;
    // Unlike in most records here, every field is required. A layout without zones still has to
    // send an empty list.
    r.id = requiredField(m, "id", text);
    r.name = requiredField(m, "name", text);
    r.columns = requiredField(m, "columns", integer);
    r.rows = requiredField(m, "rows", integer);
    // Each zone is a list of integers whose length is left open and which is not checked against
    // `columns` and `rows`.
    r.zones = requiredField(m, "zones", listOf(listOf(integer)));
    return r;
}

template <class V> WidgetMessage read(std::type_identity<WidgetMessage>, const V &v) {
    jsonread::requireObject(v, "");
    static constexpr std::array<std::string_view, 26> kKeys{
        "v",          "type",    "app",       "name",     "ear",        "actions", "items",
        "itemsTitle", "tab",     "sessions",  "actionId", "itemId",     "rect",    "widgets",
        "widgetId",   "data",    "placedIds", "text",     "lang",       "status",  "locked",
        "phase",      "dragApp", "dragTitle", "zone",     "snapLayouts"};
    const jsonread::KnownMembers m(v, kKeys);
    WidgetMessage r;
    // The version is read but not compared with anything, so a caller that cares about it has to
    // look at `v` itself. Nor does `type` steer the reading: any payload field is accepted in any
    // message, and matching the two is left to the caller.
    r.v = requiredField(m, "v", integer);
    r.type = requiredField(m, "type", text);
    r.app = requiredField(m, "app", text);
    r.name = optionalField(m, "name", text);
    r.ear = optionalField(m, "ear", record<WidgetEar>);
    r.actions = optionalField(m, "actions", listOf(record<WidgetAction>));
    r.items = optionalField(m, "items", listOf(record<WidgetItem>));
    r.itemsTitle = optionalField(m, "itemsTitle", text);
    r.tab = optionalField(m, "tab", record<WidgetTab>);
    r.sessions = optionalField(m, "sessions", listOf(record<WidgetSession>));
    r.actionId = optionalField(m, "actionId", text);
    r.itemId = optionalField(m, "itemId", text);
    // As with a pane's frame, the number of entries is not fixed here.
    r.rect = optionalField(m, "rect", listOf(number));
    r.widgets = optionalField(m, "widgets", listOf(record<WidgetDecl>));
    r.widgetId = optionalField(m, "widgetId", text);
    r.data = optionalField(m, "data", record<WidgetData>);
    r.placedIds = optionalField(m, "placedIds", listOf(text));
    r.text = optionalField(m, "text", text);
    r.lang = optionalField(m, "lang", text);
    r.status = optionalField(m, "status", record<WidgetStatus>);
    r.locked = optionalField(m, "locked", boolean);
    r.phase = optionalField(m, "phase", text);
    r.dragApp = optionalField(m, "dragApp", text);
    r.dragTitle = optionalField(m, "dragTitle", text);
    r.zone = optionalField(m, "zone", text);
    r.snapLayouts = optionalField(m, "snapLayouts", listOf(record<WidgetSnapLayout>));
    return r;
}

// nlohmann's tree builder behind a depth limit: a line nesting deeper than `maxDepth` stops the
// parse at once, before its tree costs memory in proportion to the depth.
class BoundedTreeBuilder {
public:
    // The `false` turns off exceptions in nlohmann's builder: a syntax error then makes
    // sax_parse() return false, which boundedTree() translates into a DecodeError. The builder
    // writes into `root` by reference, so `root` must outlive it.
    explicit BoundedTreeBuilder(nlohmann::json &root) : tree_(root, false) {}
    // sax_parse() returns false for a syntax error and for a depth stop alike; this flag tells the
    // two apart.
    bool tooDeep = false;

    // The value events go straight through to the tree builder, and only the start and end events
    // touch the depth. Returning false from any of them stops the parse.
    bool null() { return tree_.null(); }
    bool boolean(bool b) { return tree_.boolean(b); }
    bool number_integer(nlohmann::json::number_integer_t i) { return tree_.number_integer(i); }
    bool number_unsigned(nlohmann::json::number_unsigned_t u) { return tree_.number_unsigned(u); }
    bool number_float(nlohmann::json::number_float_t f, const std::string &s) {
        return tree_.number_float(f, s);
    }
    bool string(std::string &s) { return tree_.string(s); }
    bool binary(nlohmann::json::binary_t &b) { return tree_.binary(b); }
    bool key(std::string &k) { return tree_.key(k); }
    // The depth is checked first, so the level that goes too far is never added to the tree.
    bool start_object(std::size_t n) { return deeper() && tree_.start_object(n); }
    bool end_object() { return shallower() && tree_.end_object(); }
    bool start_array(std::size_t n) { return deeper() && tree_.start_array(n); }
    bool end_array() { return shallower() && tree_.end_array(); }
    bool parse_error(std::size_t at, const std::string &token,
                     const nlohmann::detail::exception &e) {
        return tree_.parse_error(at, token, e);
    }

private:
    bool deeper() {
        // Objects and arrays count together, and only open ones count: {"a":[1]} reaches depth 2,
        // and so does [[],[]], because the first inner array has closed before the second opens.
        // Depth maxDepth itself is still accepted.
        if (++depth_ <= maxDepth)
            return true;
        tooDeep = true;
        return false;
    }
    // Returns true so that it can stand before && in the end events; closing a level cannot fail.
    bool shallower() {
        --depth_;
        return true;
    }

    nlohmann::detail::json_sax_dom_parser<nlohmann::json> tree_;
    std::size_t depth_ = 0;
};

// The line as a tree, for the text simdjson refused (a byte-order mark, an integer beyond 64 bits
// in a key nobody reads, nesting deeper than simdjson goes, or no JSON at all).
nlohmann::json boundedTree(std::string_view line) {
    nlohmann::json root;
    BoundedTreeBuilder builder(root);
    // By default sax_parse() also refuses text after the first complete value, so two objects on
    // one line fail.
    const bool parsed = nlohmann::json::sax_parse(line.begin(), line.end(), &builder);
    // Asked before `parsed`, which is false after a depth stop too; in the other order deep
    // nesting would be reported as a line that is no JSON object.
    if (builder.tooDeep)
        jsonread::fail(Reason::invalidValue, "",
                       "arrays and objects nested at most " + std::to_string(maxDepth) +
                           " levels deep");
    if (!parsed || root.is_discarded())
        jsonread::fail(Reason::wrongType, "", "one JSON object");
    return root;
}

// ---- Writing.

void write(TextWriter &w, const WidgetAction &r, std::string_view key);
// Declared ahead of the vector template and field() for the same reason as the readers: their
// calls to write() find only the overloads of this namespace already declared at that point.
void write(TextWriter &w, const WidgetItem &r, std::string_view key);
void write(TextWriter &w, const WidgetTab &r, std::string_view key);
void write(TextWriter &w, const WidgetEar &r, std::string_view key);
void write(TextWriter &w, const WidgetStatus &r, std::string_view key);
void write(TextWriter &w, const WidgetDecl &r, std::string_view key);
void write(TextWriter &w, const WidgetData &r, std::string_view key);
void write(TextWriter &w, const WidgetAgentPresentation &r, std::string_view key);
void write(TextWriter &w, const WidgetPane &r, std::string_view key);
void write(TextWriter &w, const WidgetSession &r, std::string_view key);
void write(TextWriter &w, const WidgetSnapLayout &r, std::string_view key);
void write(TextWriter &w, const WidgetMessage &r, std::string_view key);

// Every write() takes a key so that the templates can call them all alike. Here it goes unused,
// and among the scalars only the double overload passes it on.
void write(TextWriter &w, const std::string &s, std::string_view) {
    w.string(s);
}
void write(TextWriter &w, std::int64_t i, std::string_view) {
    w.integer(i);
}
void write(TextWriter &w, double d, std::string_view key) {
    w.number(d, key);
}
// Beware of string literals: a `const char *` argument would land in this overload, because
// pointer to bool is preferred to the conversion to std::string. The records hold std::string,
// which matches its own overload exactly.
void write(TextWriter &w, bool b, std::string_view) {
    w.boolean(b);
}
// A std::map iterates in key order, so the names come out sorted: facts received as "b", "a" are
// written as "a", "b".
void write(TextWriter &w, const std::map<std::string, std::string> &map, std::string_view) {
    w.beginObject();
    for (const auto &[name, value] : map) {
        w.key(name);
        w.string(value);
    }
    w.endObject();
}
// Elements are written under the list's own key, without an index. Nested lists call this template
// again, so the inner numbers of `valuesSeries` are still written under "valuesSeries". An empty
// list gives an empty array.
template <class T> void write(TextWriter &w, const std::vector<T> &list, std::string_view key) {
    w.beginArray();
    for (const T &e : list)
        write(w, e, key);
    w.endArray();
}

template <class T> void field(TextWriter &w, std::string_view key, const T &value) {
    w.key(key);
    write(w, value, key);
}
// Chosen over the template above for an optional, as the more specialised one. Absent and empty
// differ: nullopt writes neither key nor value, while an `actions` holding an empty vector still
// writes the key with an empty array.
template <class T> void field(TextWriter &w, std::string_view key, const std::optional<T> &value) {
    if (value)
        field(w, key, *value);
}

// The order of the field() calls is the order in the line, and it repeats the order of the
// reader's kKeys. Required members are plain values and always written; the others are optionals
// that field() may skip.
void write(TextWriter &w, const WidgetAction &r, std::string_view) {
    w.beginObject();
    field(w, "id", r.id);
    field(w, "title", r.title);
    field(w, "symbol", r.symbol);
    field(w, "tint", r.tint);
    field(w, "detail", r.detail);
    w.endObject();
}

// An item with only its id set is written as an object with that single key, which the reader
// accepts again.
void write(TextWriter &w, const WidgetItem &r, std::string_view) {
    w.beginObject();
    field(w, "id", r.id);
    field(w, "title", r.title);
    field(w, "path", r.path);
    field(w, "meta", r.meta);
    field(w, "sub", r.sub);
    field(w, "tint", r.tint);
    w.endObject();
}

void write(TextWriter &w, const WidgetTab &r, std::string_view) {
    w.beginObject();
    field(w, "title", r.title);
    field(w, "symbol", r.symbol);
    field(w, "icon", r.icon);
    field(w, "width", r.width);
    field(w, "height", r.height);
    w.endObject();
}

void write(TextWriter &w, const WidgetEar &r, std::string_view) {
    w.beginObject();
    field(w, "symbol", r.symbol);
    field(w, "text", r.text);
    field(w, "level", r.level);
    field(w, "tint", r.tint);
    field(w, "priority", r.priority);
    field(w, "sprite", r.sprite);
    field(w, "meta", r.meta);
    w.endObject();
}

// With both fields absent this writes an empty object, which reads back as the same status.
void write(TextWriter &w, const WidgetStatus &r, std::string_view) {
    w.beginObject();
    field(w, "sprite", r.sprite);
    field(w, "text", r.text);
    w.endObject();
}

void write(TextWriter &w, const WidgetDecl &r, std::string_view) {
    w.beginObject();
    field(w, "id", r.id);
    field(w, "kind", r.kind);
    field(w, "title", r.title);
    field(w, "symbol", r.symbol);
    field(w, "minW", r.minW);
    field(w, "minH", r.minH);
    field(w, "maxW", r.maxW);
    field(w, "maxH", r.maxH);
    field(w, "chart", r.chart);
    w.endObject();
}

// Every member is an optional, so only the values actually set take up room in the line.
void write(TextWriter &w, const WidgetData &r, std::string_view) {
    w.beginObject();
    field(w, "value", r.value);
    field(w, "unit", r.unit);
    field(w, "meta", r.meta);
    field(w, "series", r.series);
    field(w, "series2", r.series2);
    field(w, "gauge", r.gauge);
    field(w, "breakdown", r.breakdown);
    field(w, "seriesCap", r.seriesCap);
    field(w, "values", r.values);
    field(w, "valuesSplit", r.valuesSplit);
    field(w, "pressure", r.pressure);
    field(w, "pressureSeries", r.pressureSeries);
    field(w, "seriesLong", r.seriesLong);
    field(w, "series2Long", r.series2Long);
    field(w, "loadSeries", r.loadSeries);
    field(w, "valuesSeries", r.valuesSeries);
    field(w, "procs", r.procs);
    field(w, "procsTotal", r.procsTotal);
    field(w, "procsSumGB", r.procsSumGB);
    field(w, "partsGB", r.partsGB);
    field(w, "facts", r.facts);
    w.endObject();
}

void write(TextWriter &w, const WidgetAgentPresentation &r, std::string_view) {
    w.beginObject();
    field(w, "agent", r.agent);
    field(w, "activity", r.activity);
    field(w, "sprite", r.sprite);
    field(w, "reason", r.reason);
    field(w, "revision", r.revision);
    field(w, "sourceEpoch", r.sourceEpoch);
    field(w, "observedAt", r.observedAt);
    field(w, "pid", r.pid);
    w.endObject();
}

void write(TextWriter &w, const WidgetPane &r, std::string_view) {
    w.beginObject();
    field(w, "id", r.id);
    field(w, "title", r.title);
    field(w, "frame", r.frame);
    field(w, "tty", r.tty);
    // The nested record goes through field() to its own write() and becomes an object in place.
    field(w, "agentPresentation", r.agentPresentation);
    field(w, "unread", r.unread);
    field(w, "agentSessionId", r.agentSessionId);
    w.endObject();
}

void write(TextWriter &w, const WidgetSession &r, std::string_view) {
    w.beginObject();
    field(w, "id", r.id);
    field(w, "title", r.title);
    field(w, "subtitle", r.subtitle);
    field(w, "thumb", r.thumb);
    field(w, "state", r.state);
    field(w, "panes", r.panes);
    field(w, "windowId", r.windowId);
    field(w, "bg", r.bg);
    w.endObject();
}

void write(TextWriter &w, const WidgetSnapLayout &r, std::string_view) {
    w.beginObject();
    field(w, "id", r.id);
    field(w, "name", r.name);
    field(w, "columns", r.columns);
    field(w, "rows", r.rows);
    // Two list levels: zones of {{0, 1}, {2, 3}} become an array of two arrays with two integers
    // each.
    field(w, "zones", r.zones);
    w.endObject();
}

// The three envelope fields are not optionals, so they are written even when empty: a default
// message gives v as 1 and two empty strings.
void write(TextWriter &w, const WidgetMessage &r, std::string_view) {
    w.beginObject();
    field(w, "v", r.v);
    field(w, "type", r.type);
    field(w, "app", r.app);
    field(w, "name", r.name);
    field(w, "ear", r.ear);
    field(w, "actions", r.actions);
    field(w, "items", r.items);
    field(w, "itemsTitle", r.itemsTitle);
    field(w, "tab", r.tab);
    field(w, "sessions", r.sessions);
    field(w, "actionId", r.actionId);
    field(w, "itemId", r.itemId);
    field(w, "rect", r.rect);
    field(w, "widgets", r.widgets);
    field(w, "widgetId", r.widgetId);
    field(w, "data", r.data);
    field(w, "placedIds", r.placedIds);
    field(w, "text", r.text);
    field(w, "lang", r.lang);
    field(w, "status", r.status);
    field(w, "locked", r.locked);
    field(w, "phase", r.phase);
    field(w, "dragApp", r.dragApp);
    field(w, "dragTitle", r.dragTitle);
    field(w, "zone", r.zone);
    field(w, "snapLayouts", r.snapLayouts);
    w.endObject();
}

} // namespace

WidgetMessage decode(std::string_view line) {
    // simdjson first, with the depth limit; nlohmann's reader, under the same limit, for the few
    // forms simdjson refuses (a byte-order mark, an integer beyond 64 bits in a key nobody reads)
    // and to word the refusal of the rest.
    struct Parser {
        simdjson::dom::parser parser;
        std::string padded;
        bool ready = false;
    };
    // One parser and text buffer per thread, reused from line to line, so decoding needs no lock.
    // A simdjson tree is valid only until its parser's next parse; that suffices because read()
    // copies everything into the message's own strings and vectors.
    thread_local Parser kept;
    // Sets aside room for 4096 bytes at first and fixes the nesting limit. If the allocation
    // fails, this line goes to the slower reader, and the next call on this thread tries again.
    if (!kept.ready)
        kept.ready = kept.parser.allocate(4096, maxDepth) == simdjson::SUCCESS;
    if (kept.ready) {
        const jsonread::detail::ParseMemos memos;
        jsonread::Dom root;
        // Only a refused parse falls through to boundedTree(). Once the text has parsed, a missing
        // or mistyped field throws from read() directly, and the line is not parsed a second time.
        if (jsonread::parsePadded(kept.parser, kept.padded, {line}, root))
            return read(std::type_identity<WidgetMessage>{}, root);
    }
    return read(std::type_identity<WidgetMessage>{}, boundedTree(line));
}

// Only a DecodeError means "not a valid message"; anything else, such as running out of memory,
// still reaches the caller.
std::optional<WidgetMessage> tryDecode(std::string_view line) {
    try {
        return decode(line);
    } catch (const DecodeError &) {
        return std::nullopt;
    }
}

// For a tree that is already built: the fields are checked as in decode(), but maxDepth plays no
// part, since it is applied while parsing.
WidgetMessage fromJson(const nlohmann::json &value) {
    return read(std::type_identity<WidgetMessage>{}, value);
}

std::string encode(const WidgetMessage &message) {
    return encodeRecord(message);
}

std::optional<std::string> line(const WidgetMessage &message) {
    try {
        std::string text = encode(message);
        // encode() returns the bare object; the line feed that ends a message is added only here.
        text.push_back('\n');
        return text;
    } catch (const EncodeError &) {
        return std::nullopt;
    } catch (const nlohmann::json::exception &) {
        return std::nullopt; // text that is not UTF-8
    }
}

// The tree here is nlohmann's, so each reader exists in two forms: this one, and the simdjson one
// that decode() uses for WidgetMessage and the records nested in it.
template <class R> R decodeRecord(const nlohmann::json &value) {
    return read(std::type_identity<R>{}, value);
}

template <class R> std::string encodeRecord(const R &record) {
    // The writer is given `text` to fill, so the string is declared first and outlives it. The
    // outermost record has no key, hence the empty one.
    std::string text;
    TextWriter w(text);
    write(w, record, "");
    return text;
}

// Both templates are defined in this source file, so other files can link only against the
// instantiations listed below. A new record type needs its own line here before decodeRecord() or
// encodeRecord() can be used with it elsewhere.
#define PICTAVO_WIDGET_RECORD(R)                                                                   \
    template R decodeRecord<R>(const nlohmann::json &);                                            \
    template std::string encodeRecord<R>(const R &);
PICTAVO_WIDGET_RECORD(WidgetMessage)
PICTAVO_WIDGET_RECORD(WidgetAction)
PICTAVO_WIDGET_RECORD(WidgetItem)
PICTAVO_WIDGET_RECORD(WidgetTab)
PICTAVO_WIDGET_RECORD(WidgetEar)
PICTAVO_WIDGET_RECORD(WidgetStatus)
PICTAVO_WIDGET_RECORD(WidgetDecl)
PICTAVO_WIDGET_RECORD(WidgetData)
PICTAVO_WIDGET_RECORD(WidgetAgentPresentation)
PICTAVO_WIDGET_RECORD(WidgetPane)
PICTAVO_WIDGET_RECORD(WidgetSession)
PICTAVO_WIDGET_RECORD(WidgetSnapLayout)
#undef PICTAVO_WIDGET_RECORD

} // namespace pictavo::WidgetProtocol
