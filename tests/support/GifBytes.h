#pragma once

#include <string>

// GIF files assembled by hand, piece by piece: each picture is 2x2 pixels, with optional
// filler data blocks after its real ones to make it as large as a test needs.
namespace pictavo::test::GifBytes {

// The signature and a 2x2 logical screen, with a two-colour global table when asked.
inline std::string header(bool globalTable = true, const char *signature = "GIF89a") {
    std::string s = signature;
    s += std::string("\x02\x00\x02\x00", 4);
    s += globalTable ? std::string("\x80\x00\x00", 3) : std::string("\x00\x00\x00", 3);
    if (globalTable)
        s += std::string("\x00\x00\x00\xff\xff\xff", 6);
    return s;
}

// The loop-forever application extension that animated GIFs carry before their first picture.
inline std::string loopExtension() {
    return std::string("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
}

// A graphic control extension, then one picture: its descriptor (with a two-colour local table
// when asked), its LZW data and `fillerBlocks` more full data blocks before the terminator.
inline std::string picture(int fillerBlocks = 0, bool localTable = false) {
    std::string s("\x21\xf9\x04\x00\x0a\x00\x00\x00", 8);
    s += std::string("\x2c\x00\x00\x00\x00\x02\x00\x02\x00", 9);
    s += localTable ? std::string("\x80\x00\x00\x00\xff\xff\xff", 7) : std::string("\x00", 1);
    s += std::string("\x02\x02\x44\x01", 4);
    for (int i = 0; i < fillerBlocks; ++i) {
        s += '\xff';
        s += std::string(255, '\x55');
    }
    s += '\0';
    return s;
}

inline std::string trailer() {
    return ";";
}

} // namespace pictavo::test::GifBytes
