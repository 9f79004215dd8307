#pragma once

#include <QString>
#include <string>

namespace pictavo {

// The heavy libraries the program opens on first use rather than at its start (the list and the
// reasons are in cmake/LazyLibraries.cmake). The program calls them through stubs that open the
// library and bind the function on the first call; the tests and benchmarks link them as usual,
// where opening one only finds it already loaded.
//
// A stub's call cannot fail: when the library cannot be opened it logs why and stops the program.
// So every feature that needs one of these libraries asks first, at its entry point:
//     if (!LazyLibrary::ensure(LazyLibrary::Group::ocr, &why)) ...report `why`...
// and fails the way it fails on any other error.
class LazyLibrary {
public:
    enum class Group {
        video,
        ocr,
        vision,
        model3d,
        speech,
        cloud,
        archive,
        imaging,
        sound,
        soundcapture,
        screencast,
        gif,
        stillformats
    };

    // Opens every library of `group` (once; later calls answer from the first). False when one
    // cannot be opened, which the diagnostic log says with the library and the reason. `error`
    // then gets the text for the user, lazyLibraryMissing (to show through LE) ...
    static bool ensure(Group group, QString *error = nullptr);
    // ... or, for the code that reports its failures in English to the diagnostic log and
    // shows the user a message of its own, which library failed and why.
    static bool ensure(Group group, std::string *error);

    // The group's name as the diagnostic log and the messages give it ("video", "ocr", ...).
    static const char *name(Group group);
};

// What a feature says when a library it needs cannot be opened (a source text the translation
// tables know: shown through LE; which library, and why, the diagnostic log says).
inline constexpr const char *lazyLibraryMissing = "この機能に必要なライブラリを開けません";

} // namespace pictavo
