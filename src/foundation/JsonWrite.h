#pragma once

#include "foundation/EncodeError.h"

#include <QString>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

// Checks and output shared by every JSON writer of a record.
namespace pictavo::jsonwrite {

// `value` itself when finite; throws EncodeError naming `key` for NaN and infinities, which JSON
// cannot hold (the whole write then fails and nothing is produced).
double finite(double value, std::string_view key);

// Appends compact JSON text to a string: byte for byte what nlohmann's dump() writes for the
// same values (shortest round-trip numbers, integral doubles as "3.0", the same escapes), without
// building a tree first. The writer places the commas and colons; the caller keeps the nesting
// balanced.
class TextWriter {
public:
    explicit TextWriter(std::string &out) : out_(out) {}

    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }
    // The name of the next object member.
    void key(std::string_view name) {
        separate();
        quoted(name);
        out_.push_back(':');
        comma_ = false;
    }

    void boolean(bool v) {
        separate();
        out_.append(v ? "true" : "false");
    }
    void integer(std::int64_t v);
    // Throws EncodeError naming `key` for NaN and infinities.
    void number(double v, std::string_view key);
    // UTF-8 text; text that is not valid UTF-8 throws the type error dump() throws for it.
    void string(std::string_view utf8) {
        separate();
        quoted(utf8);
    }
    void string(const char *utf8) { string(std::string_view(utf8)); }
    void string(const QString &text);

    // A member and its value; a number that is not finite fails naming the member.
    void member(std::string_view name, bool v) {
        key(name);
        boolean(v);
    }
    void member(std::string_view name, std::int64_t v) {
        key(name);
        integer(v);
    }
    void member(std::string_view name, double v) {
        key(name);
        number(v, name);
    }

private:
    void separate() {
        if (comma_)
            out_.push_back(',');
        comma_ = true;
    }
    void open(char c) {
        separate();
        out_.push_back(c);
        comma_ = false;
    }
    void close(char c) {
        out_.push_back(c);
        comma_ = true;
    }
    void quoted(std::string_view utf8);

    std::string &out_;
    bool comma_ = false; // a value was written at this level: the next one needs a comma
};

// The tree of a record that writes itself with `writeJson(TextWriter &)`: what its toJson()
// returns. (Instantiated where the full JSON header is included.)
template <class R, class Json = nlohmann::ordered_json> Json treeOf(const R &record) {
    std::string text;
    TextWriter w(text);
    record.writeJson(w);
    return Json::parse(text);
}

} // namespace pictavo::jsonwrite
