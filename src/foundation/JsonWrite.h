#pragma once

#include "foundation/EncodeError.h"

#include <QString>
#include <cstdint>
#include <cstring>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

// Checks and output shared by every JSON writer of a record.
namespace pictavo::jsonwrite {

// `value` itself when finite; throws EncodeError naming `key` for NaN and infinities, which JSON
// cannot hold (the whole write then fails and nothing is produced).
double finite(double value, std::string_view key);

// Appends compact JSON text to a string: what nlohmann's dump() writes for the same values
// (integral doubles as "3.0", the same number layout and escapes), without building a tree first.
// Numbers are the shortest digits that read back exactly; for the rare double where dump()'s
// formatter misses the shortest or closest digits, the text differs from dump()'s in those digits
// alone and both read back to the same bits. The writer places the commas and colons; the caller
// keeps the nesting balanced. The text of a value reaches the string when the value is complete
// (the outermost array or object closed, or a lone scalar written): inside it, the small pieces
// are gathered in a buffer of the writer's own and copied over in blocks.
class TextWriter {
public:
    // A member name quoted (and escaped) once, for a name written again and again.
    class Key {
    public:
        explicit Key(std::string_view name);

    private:
        friend class TextWriter;
        // The quoted name and the colon, then zero bytes up to a whole number of copy blocks: the
        // writer copies it in fixed blocks rather than through a call to memcpy.
        std::string text_;
        std::size_t size_ = 0; // of the quoted name and the colon
    };

    explicit TextWriter(std::string &out) : out_(out) {}
    TextWriter(const TextWriter &) = delete;
    TextWriter &operator=(const TextWriter &) = delete;

    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }
    // The name of the next object member.
    void key(std::string_view name) {
        separate();
        quoted(name);
        put(':');
        comma_ = false;
    }
    void key(const Key &name) {
        separate();
        const std::size_t blocks = name.text_.size();
        if (blocks <= kPieceBytes) {
            char *p = room(blocks);
            for (std::size_t i = 0; i < blocks; i += kKeyBlock)
                std::memcpy(p + i, name.text_.data() + i, kKeyBlock);
            used_ += name.size_;
        } else {
            put(std::string_view(name.text_.data(), name.size_));
        }
        comma_ = false;
    }

    void boolean(bool v) {
        separate();
        // Eight bytes copied whole, of which the word's own are kept.
        std::memcpy(room(8), v ? "true\0\0\0\0" : "false\0\0\0", 8);
        used_ += v ? 4 : 5;
        completed();
    }
    void integer(std::int64_t v);
    // Throws EncodeError naming `key` for NaN and infinities.
    void number(double v, std::string_view key);
    // UTF-8 text; text that is not valid UTF-8 throws the type error dump() throws for it.
    void string(std::string_view utf8) {
        separate();
        quoted(utf8);
        completed();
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
    static constexpr std::size_t kBufferBytes = 8192;
    // Pieces at most this long go through the buffer; longer ones are appended directly.
    static constexpr std::size_t kPieceBytes = 1024;
    static constexpr std::size_t kKeyBlock = 16;

    // Room for `n <= kPieceBytes` more bytes at the buffer's end; the caller then adds them to
    // used_.
    char *room(std::size_t n) {
        if (used_ + n > kBufferBytes)
            spill();
        return buffer_ + used_;
    }
    void put(char c) { *room(1) = c, ++used_; }
    void put(std::string_view s);
    // Moves the buffered text to the string.
    void spill() {
        out_.append(buffer_, used_);
        used_ = 0;
    }
    // A value is complete: outside every array and object its text goes to the string at once.
    void completed() {
        if (depth_ == 0)
            spill();
    }
    void separate() {
        if (comma_)
            put(',');
        comma_ = true;
    }
    void open(char c) {
        separate();
        put(c);
        ++depth_;
        comma_ = false;
    }
    void close(char c) {
        put(c);
        --depth_;
        comma_ = true;
        completed();
    }
    void quoted(std::string_view utf8);
    void escaped(std::string_view utf8);

    std::string &out_;
    bool comma_ = false; // a value was written at this level: the next one needs a comma
    int depth_ = 0;      // arrays and objects open
    std::size_t used_ = 0;
    char buffer_[kBufferBytes];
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
