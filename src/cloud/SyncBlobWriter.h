#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pictavo {

// Compact JSON text as the other machines' settings blobs are written, byte for byte: "/" as
// "\/", other text as UTF-8 as it is (control characters escaped), integers as they are and
// doubles in their shortest digits with no ".0" (1.0 is "1", 0.1 is "0.1"; an exponent from
// 1e16 up and below 1e-4). The caller writes keys in sorted order and keeps the nesting balanced.
class SyncBlobWriter {
public:
    explicit SyncBlobWriter(std::string &out) : out_(out) {}

    void beginObject();
    void endObject();
    void key(std::string_view name);
    void boolean(bool v);
    void integer(std::int64_t v);
    // False (and nothing written) for NaN and infinities, which JSON cannot hold.
    bool number(double v);
    void string(std::string_view utf8);

    static void appendString(std::string &out, std::string_view utf8);
    static bool appendNumber(std::string &out, double v);

private:
    void separate();

    std::string &out_;
    bool comma_ = false;
};

} // namespace pictavo
