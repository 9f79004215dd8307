// The keyed (property-list) form of a terminal checkpoint and its records.
#include "terminal/buffer/TerminalCheckpoint.h"

#include "terminal/support/DecodeError.h"

#include <charconv>
#include <limits>

namespace pictavo::term {

namespace {

using OJ = nlohmann::ordered_json;

// How the standard property-list encoder writes an absent value inside a list.
constexpr const char *absentInList = "$null";

// Reads a required key. The result refers into `o`, so it is valid only while `o` lives. A value
// that is not a dictionary and a missing key get different messages.
const OJ &keyed(const OJ &o, const char *key) {
    if (!o.is_object())
        throw DecodeError(std::string("Expected a dictionary holding \"") + key + "\".");
    const auto it = o.find(key);
    if (it == o.end())
        throw DecodeError(std::string("No value associated with key \"") + key + "\".");
    return *it;
}

// Gives null for a missing key instead of throwing. Callers use it after keyed() has succeeded on
// the same value, so `o` is known to be a dictionary by then.
const OJ *optionalKeyed(const OJ &o, const char *key) {
    const auto it = o.find(key);
    return it == o.end() ? nullptr : &*it;
}

// Reads an integer and refuses one that T cannot hold: for std::uint8_t, 255 passes while 256 and
// -1 throw. A floating-point number is refused even when it is whole, such as 3.0.
template <typename T> T integerOf(const OJ &v, const char *what) {
    if (!v.is_number_integer())
        throw DecodeError(std::string("Expected an integer for \"") + what + "\".");
    // The JSON library keeps unsigned and signed integers apart. An unsigned one is compared as
    // 64-bit unsigned, because reading it as signed first could turn a huge value negative and
    // hide the overflow.
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
            throw DecodeError(std::string("Number for \"") + what + "\" does not fit.");
        return static_cast<T>(u);
    }
    const auto s = v.get<std::int64_t>();
    // The upper bound is tested only for positive numbers. Cast to unsigned, -1 would become the
    // largest 64-bit value and be refused even for a signed T.
    if (s < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
        (s > 0 &&
         static_cast<std::uint64_t>(s) > static_cast<std::uint64_t>(std::numeric_limits<T>::max())))
        throw DecodeError(std::string("Number for \"") + what + "\" does not fit.");
    return static_cast<T>(s);
}

bool boolOf(const OJ &v, const char *what) {
    if (!v.is_boolean())
        throw DecodeError(std::string("Expected a boolean for \"") + what + "\".");
    return v.get<bool>();
}

// Returns a reference into `v` without copying; callers that keep the text copy it.
const std::string &stringOf(const OJ &v, const char *what) {
    if (!v.is_string())
        throw DecodeError(std::string("Expected a string for \"") + what + "\".");
    return v.get_ref<const std::string &>();
}

const OJ &arrayOf(const OJ &v, const char *what) {
    if (!v.is_array())
        throw DecodeError(std::string("Expected an array for \"") + what + "\".");
    return v;
}

// An empty array gives an empty vector. One element of the wrong type or range throws and the
// whole list is dropped.
template <typename T> std::vector<T> integersOf(const OJ &v, const char *what) {
    std::vector<T> out;
    for (const OJ &e : arrayOf(v, what))
        out.push_back(integerOf<T>(e, what));
    return out;
}

// Widening to 64 bits writes byte vectors and wider ones alike as arrays of signed numbers, which
// integerOf accepts next to the unsigned kind.
template <typename T> OJ integerList(const std::vector<T> &v) {
    OJ out = OJ::array();
    for (T x : v)
        out.push_back(static_cast<std::int64_t>(x));
    return out;
}

// A byte-keyed map is a flat list: key, value, key, value.
OJ charsetToPlist(const std::map<std::uint8_t, std::string> &m) {
    // The map is walked in ascending key order, so equal maps give equal lists: {97: "x", 98: "y"}
    // becomes [97, "x", 98, "y"].
    OJ out = OJ::array();
    for (const auto &[k, v] : m) {
        out.push_back(k);
        out.push_back(v);
    }
    return out;
}

std::map<std::uint8_t, std::string> charsetFromPlist(const OJ &v, const char *what) {
    const OJ &list = arrayOf(v, what);
    // An even length is what makes list[i + 1] below a valid access. An empty list is accepted and
    // gives an empty map, which differs from an absent one.
    if (list.size() % 2)
        throw DecodeError(std::string("Expected key-value pairs for \"") + what + "\".");
    std::map<std::uint8_t, std::string> out;
    for (std::size_t i = 0; i < list.size(); i += 2)
        out[integerOf<std::uint8_t>(list[i], what)] = stringOf(list[i + 1], what);
    return out;
}

OJ colorToPlist(const Attribute::Color &c) {
    return OJ(c.toJson());
}
// The ordered value is first converted to plain nlohmann::json, which sorts its keys, so the order
// of keys in a stored colour carries no meaning.
Attribute::Color colorFromPlist(const OJ &v) {
    return Attribute::Color::fromJson(nlohmann::json(v));
}

OJ attributeToPlist(const CheckpointAttribute &a) {
    OJ out = OJ::object();
    out["fg"] = colorToPlist(a.fg);
    out["bg"] = colorToPlist(a.bg);
    out["style"] = a.style.rawValue;
    out["underline"] = static_cast<std::uint8_t>(a.underline);
    // An unset colour leaves its key out altogether; attributeFromPlist takes the missing key as
    // unset.
    if (a.underlineColor)
        out["underlineColor"] = colorToPlist(*a.underlineColor);
    return out;
}

CheckpointAttribute attributeFromPlist(const OJ &v) {
    CheckpointAttribute a;
    a.fg = colorFromPlist(keyed(v, "fg"));
    a.bg = colorFromPlist(keyed(v, "bg"));
    a.style = CharacterStyle(integerOf<std::uint8_t>(keyed(v, "style"), "style"));
    a.underline =
        static_cast<UnderlineStyle>(integerOf<std::uint8_t>(keyed(v, "underline"), "underline"));
    if (const OJ *c = optionalKeyed(v, "underlineColor"))
        a.underlineColor = colorFromPlist(*c);
    return a;
}

OJ cellToPlist(const CheckpointCell &c) {
    OJ out = OJ::object();
    out["text"] = c.text;
    out["width"] = c.width;
    out["protection"] = c.protection;
    out["attribute"] = c.attribute;
    // A set but empty link is still written, so it reads back as set and stays distinct from no
    // link.
    if (c.link)
        out["link"] = *c.link;
    out["count"] = c.count;
    return out;
}

CheckpointCell cellFromPlist(const OJ &v) {
    CheckpointCell c;
    // The text is a list of strings, and their order is kept in both directions.
    for (const OJ &t : arrayOf(keyed(v, "text"), "text"))
        c.text.push_back(stringOf(t, "text"));
    // The target type sets the accepted range: a width must lie within -128...127 and a protection
    // within 0...255, otherwise integerOf throws.
    c.width = integerOf<std::int8_t>(keyed(v, "width"), "width");
    c.protection = integerOf<std::uint8_t>(keyed(v, "protection"), "protection");
    c.attribute = integerOf<std::int64_t>(keyed(v, "attribute"), "attribute");
    if (const OJ *l = optionalKeyed(v, "link"))
        c.link = stringOf(*l, "link");
    c.count = integerOf<std::int64_t>(keyed(v, "count"), "count");
    return c;
}

OJ lineToPlist(const CheckpointLine &l) {
    OJ cells = OJ::array();
    for (const auto &c : l.cells)
        cells.push_back(cellToPlist(c));
    OJ out = OJ::object();
    out["cells"] = std::move(cells);
    out["wrapped"] = l.wrapped;
    // BufferLine owns the encoding of the render mode; lineFromPlist must read it with the
    // matching decodeRenderMode.
    out["renderMode"] = OJ(BufferLine::encodeRenderMode(l.renderMode));
    return out;
}

CheckpointLine lineFromPlist(const OJ &v) {
    CheckpointLine l;
    for (const OJ &c : arrayOf(keyed(v, "cells"), "cells"))
        l.cells.push_back(cellFromPlist(c));
    l.wrapped = boolOf(keyed(v, "wrapped"), "wrapped");
    l.renderMode = BufferLine::decodeRenderMode(nlohmann::json(keyed(v, "renderMode")));
    return l;
}

// Four members are optional and written only when set: scrollback, savedCharset, resizeRepaint and
// resizeRepaintOrigin. bufferFromPlist looks up just these with optionalKeyed, and a missing key
// of another member is an error.
OJ bufferToPlist(const CheckpointBuffer &b) {
    OJ lines = OJ::array();
    for (const auto &l : b.lines)
        lines.push_back(lineToPlist(l));
    OJ out = OJ::object();
    out["lines"] = std::move(lines);
    out["x"] = b.x;
    out["y"] = b.y;
    out["yBase"] = b.yBase;
    out["yDisp"] = b.yDisp;
    out["linesTop"] = b.linesTop;
    if (b.scrollback)
        out["scrollback"] = *b.scrollback;
    out["scrollTop"] = b.scrollTop;
    out["scrollBottom"] = b.scrollBottom;
    out["marginLeft"] = b.marginLeft;
    out["marginRight"] = b.marginRight;
    OJ tabs = OJ::array();
    // The loop variable is a plain bool so that each entry is stored as a JSON boolean, the only
    // type boolOf accepts.
    for (bool t : b.tabStops)
        tabs.push_back(t);
    out["tabStops"] = std::move(tabs);
    out["savedX"] = b.savedX;
    out["savedY"] = b.savedY;
    out["savedAttribute"] = attributeToPlist(b.savedAttribute);
    if (b.savedCharset)
        out["savedCharset"] = charsetToPlist(*b.savedCharset);
    OJ saved = OJ::array();
    for (bool m : b.savedModes)
        saved.push_back(m);
    out["savedModes"] = std::move(saved);
    if (b.resizeRepaint)
        out["resizeRepaint"] = {{"firstLine", b.resizeRepaint->firstLine},
                                {"nextEraseRow", b.resizeRepaint->nextEraseRow}};
    if (b.resizeRepaintOrigin)
        out["resizeRepaintOrigin"] = *b.resizeRepaintOrigin;
    return out;
}

// Passes the key both as the lookup name and as the name in the error message.
std::int64_t intKey(const OJ &v, const char *key) {
    return integerOf<std::int64_t>(keyed(v, key), key);
}

// Checks the type and number range of single values only. How they relate, such as a cursor to the
// line count, is not compared here; that belongs to checkpointBufferValid.
CheckpointBuffer bufferFromPlist(const OJ &v) {
    CheckpointBuffer b;
    for (const OJ &l : arrayOf(keyed(v, "lines"), "lines"))
        b.lines.push_back(lineFromPlist(l));
    b.x = intKey(v, "x");
    b.y = intKey(v, "y");
    b.yBase = intKey(v, "yBase");
    b.yDisp = intKey(v, "yDisp");
    b.linesTop = intKey(v, "linesTop");
    if (const OJ *s = optionalKeyed(v, "scrollback"))
        b.scrollback = integerOf<std::int64_t>(*s, "scrollback");
    b.scrollTop = intKey(v, "scrollTop");
    b.scrollBottom = intKey(v, "scrollBottom");
    b.marginLeft = intKey(v, "marginLeft");
    b.marginRight = intKey(v, "marginRight");
    for (const OJ &t : arrayOf(keyed(v, "tabStops"), "tabStops"))
        b.tabStops.push_back(boolOf(t, "tabStops"));
    b.savedX = intKey(v, "savedX");
    b.savedY = intKey(v, "savedY");
    b.savedAttribute = attributeFromPlist(keyed(v, "savedAttribute"));
    if (const OJ *c = optionalKeyed(v, "savedCharset"))
        b.savedCharset = charsetFromPlist(*c, "savedCharset");
    for (const OJ &m : arrayOf(keyed(v, "savedModes"), "savedModes"))
        b.savedModes.push_back(boolOf(m, "savedModes"));
    // The dictionary as a whole may be absent, but once it is present both of its numbers are
    // required.
    if (const OJ *r = optionalKeyed(v, "resizeRepaint"))
        b.resizeRepaint =
            CheckpointResizeRepaint{intKey(*r, "firstLine"), intKey(*r, "nextEraseRow")};
    if (const OJ *o = optionalKeyed(v, "resizeRepaintOrigin"))
        b.resizeRepaintOrigin = integerOf<std::int64_t>(*o, "resizeRepaintOrigin");
    return b;
}

} // namespace

// The ordered JSON type keeps insertion order, so the order of these assignments is the key order
// of the output. A new field needs the same key here and in fromPlist, and reading it with keyed()
// would make records without that key fail.
nlohmann::ordered_json TerminalCheckpoint::toPlist() const {
    OJ out = OJ::object();
    out["version"] = version;
    out["cols"] = cols;
    out["rows"] = rows;
    out["normal"] = bufferToPlist(normal);
    out["alternate"] = bufferToPlist(alternate);
    out["activeAlternate"] = activeAlternate;
    out["modes"] = OJ(modes);
    out["integers"] = OJ(integers);
    out["strings"] = OJ(strings);
    out["stringStacks"] = stringStacks;
    // A set's position tells which table it is, so an unset one must still take a place: an unset
    // entry followed by a set one becomes ["$null", [...]]. The marker cannot be confused with a
    // set, which is written as an array.
    OJ sets = OJ::array();
    for (const auto &c : charsets)
        sets.push_back(c ? charsetToPlist(*c) : OJ(absentInList));
    out["charsets"] = std::move(sets);
    out["attribute"] = attributeToPlist(attribute);
    OJ cs = OJ::array();
    for (const auto &c : colors)
        cs.push_back(integerList(c));
    out["colors"] = std::move(cs);
    out["keyboardFlags"] = integerList(keyboardFlags);
    OJ stacks = OJ::array();
    for (const auto &s : keyboardStacks)
        stacks.push_back(integerList(s));
    out["keyboardStacks"] = std::move(stacks);
    out["parserState"] = parserState;
    OJ buffers = OJ::array();
    for (const auto &b : parserBuffers)
        buffers.push_back(integerList(b));
    out["parserBuffers"] = std::move(buffers);
    out["parserParameters"] = integerList(parserParameters);
    out["utf8"] = integerList(utf8);
    // Dictionary keys must be strings, so the numbers are written in decimal: 5 becomes "5".
    // fromPlist parses them back.
    OJ special = OJ::object();
    for (const auto &[k, v] : specialColors)
        special[std::to_string(k)] = integerList(v);
    out["specialColors"] = std::move(special);
    OJ table = OJ::array();
    for (const auto &a : attributes)
        table.push_back(attributeToPlist(a));
    out["attributes"] = std::move(table);
    return out;
}

// Decodes into a local value, so an exception leaves the caller with no half-filled checkpoint. It
// checks shapes and number ranges; the version and the relations between fields are left to
// valid().
TerminalCheckpoint TerminalCheckpoint::fromPlist(const nlohmann::ordered_json &v) {
    TerminalCheckpoint c;
    c.version = intKey(v, "version");
    c.cols = intKey(v, "cols");
    c.rows = intKey(v, "rows");
    c.normal = bufferFromPlist(keyed(v, "normal"));
    c.alternate = bufferFromPlist(keyed(v, "alternate"));
    c.activeAlternate = boolOf(keyed(v, "activeAlternate"), "activeAlternate");
    const OJ &modes = keyed(v, "modes");
    // Checked before iterating, because asking an iterator for key() on anything but a dictionary
    // raises the JSON library's own exception and not a DecodeError.
    if (!modes.is_object())
        throw DecodeError("Expected a dictionary for \"modes\".");
    for (auto it = modes.begin(); it != modes.end(); ++it)
        c.modes[it.key()] = boolOf(it.value(), "modes");
    const OJ &integers = keyed(v, "integers");
    if (!integers.is_object())
        throw DecodeError("Expected a dictionary for \"integers\".");
    for (auto it = integers.begin(); it != integers.end(); ++it)
        c.integers[it.key()] = integerOf<std::int64_t>(it.value(), "integers");
    const OJ &strings = keyed(v, "strings");
    if (!strings.is_object())
        throw DecodeError("Expected a dictionary for \"strings\".");
    for (auto it = strings.begin(); it != strings.end(); ++it)
        c.strings[it.key()] = stringOf(it.value(), "strings");
    for (const OJ &stack : arrayOf(keyed(v, "stringStacks"), "stringStacks")) {
        std::vector<std::string> s;
        for (const OJ &e : arrayOf(stack, "stringStacks"))
            s.push_back(stringOf(e, "stringStacks"));
        c.stringStacks.push_back(std::move(s));
    }
    for (const OJ &set : arrayOf(keyed(v, "charsets"), "charsets")) {
        // A JSON null is accepted next to the marker that toPlist writes. Either one appends an
        // unset entry, keeping the later sets in their positions.
        if (set.is_null() || (set.is_string() && set.get<std::string>() == absentInList))
            c.charsets.emplace_back();
        else
            c.charsets.emplace_back(charsetFromPlist(set, "charsets"));
    }
    c.attribute = attributeFromPlist(keyed(v, "attribute"));
    // Each component must fit 16 bits. The number of colours, and of components in a colour, is
    // not checked at this point.
    for (const OJ &e : arrayOf(keyed(v, "colors"), "colors"))
        c.colors.push_back(integersOf<std::uint16_t>(e, "colors"));
    c.keyboardFlags = integersOf<std::int64_t>(keyed(v, "keyboardFlags"), "keyboardFlags");
    for (const OJ &e : arrayOf(keyed(v, "keyboardStacks"), "keyboardStacks"))
        c.keyboardStacks.push_back(integersOf<std::int64_t>(e, "keyboardStacks"));
    c.parserState = integerOf<std::uint8_t>(keyed(v, "parserState"), "parserState");
    for (const OJ &e : arrayOf(keyed(v, "parserBuffers"), "parserBuffers"))
        c.parserBuffers.push_back(integersOf<std::uint8_t>(e, "parserBuffers"));
    c.parserParameters = integersOf<std::int64_t>(keyed(v, "parserParameters"), "parserParameters");
    c.utf8 = integersOf<std::uint8_t>(keyed(v, "utf8"), "utf8");
    const OJ &special = keyed(v, "specialColors");
    if (!special.is_object())
        throw DecodeError("Expected a dictionary for \"specialColors\".");
    for (auto it = special.begin(); it != special.end(); ++it) {
        std::int64_t number = 0;
        const std::string &key = it.key();
        // from_chars stops at the first character it cannot use, so success alone is not enough:
        // "12x" yields 12 with `end` on the "x" and is refused by the comparison. A leading space
        // or plus sign, an empty key and a number beyond 64 bits are refused as well.
        const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), number);
        if (ec != std::errc() || end != key.data() + key.size() || key.empty())
            throw DecodeError("Expected an integer key in \"specialColors\", found \"" + key +
                              "\".");
        // Keys are compared as numbers from here on, so "5" and "05" name the same entry and the
        // later one replaces the earlier.
        c.specialColors[number] = integersOf<std::uint16_t>(it.value(), "specialColors");
    }
    for (const OJ &a : arrayOf(keyed(v, "attributes"), "attributes"))
        c.attributes.push_back(attributeFromPlist(a));
    return c;
}

} // namespace pictavo::term
