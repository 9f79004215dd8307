#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pictavo {

// Compact JSON text as the other machines' writer lays it out, byte for byte, for text that peers
// read or store (settings blobs, control replies): "/" as "\/", other text as UTF-8 as it is
// (control characters escaped), integers as they are and doubles with no ".0" in one of two number
// layouts. The writer places the commas and colons; the caller keeps the nesting balanced (and
// keys in the order the reader expects). Text is appended to the string as it is written.
class PeerJsonWriter {
public:
    enum class Numbers {
        // Shortest digits that read back exactly; an exponent from 1e16 up and below 1e-4, "-0"
        // for negative zero (1.0 is "1", 1e15 is "1000000000000000").
        settingsBlob,
        // Whole numbers below 1e15 as integers (-0 as "0"); others in the shortest digits
        // nlohmann's dump() finds, with an exponent from 1e15 up and below 1e-4 (1e15 is
        // "1e+15").
        controlReply,
    };

    PeerJsonWriter(std::string &out, Numbers numbers) : out_(out), numbers_(numbers) {}

    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }
    void key(std::string_view name);
    void null();
    void boolean(bool v);
    void integer(std::int64_t v);
    void unsignedInteger(std::uint64_t v);
    // False (and nothing written) for NaN and infinities, which JSON cannot hold.
    bool number(double v);
    // The caller checks that the text is UTF-8: its bytes are written as they are.
    void string(std::string_view utf8);

    static void appendString(std::string &out, std::string_view utf8);
    static bool appendNumber(std::string &out, double v, Numbers numbers);

private:
    void separate();
    void open(char c);
    void close(char c);

    std::string &out_;
    Numbers numbers_;
    bool comma_ = false; // a value was written at this level: the next one needs a comma
};

} // namespace pictavo
