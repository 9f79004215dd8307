#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pictavo {

// Where new captures and exports land and what they are called. No state: every call reads
// the settings afresh. Names never contain "/" and never replace anything already on disk.
class ImageSaver {
public:
    // The current save folder: the library subfolder the browser shows when it exists as a
    // folder inside the export folder, else the export folder itself. Creates nothing.
    static std::filesystem::path directory();

    // "<prefix> <date>.<ext>" for now, or for `at`. Every name made here, numbered or with
    // its sidecars, fits the file system's name limit: a long prefix is cut to fit.
    static std::string filename(std::string_view ext);
    static std::string filename(std::string_view ext, std::chrono::system_clock::time_point at);

    // A path in `directory()` at which nothing (not even a dangling link) exists yet.
    static std::filesystem::path uniqueURL(std::string_view ext);

    // Writes a new file under a unique name. The bytes go to a hidden temporary file first, so
    // a failed write (a full disk) leaves nothing under a capture's name. nullopt on failure.
    static std::optional<std::filesystem::path> save(std::string_view data, std::string_view ext);

    // A unique name for a file whose bytes are written later, off the calling thread: until
    // `writeReserved` or `release` gives it up, no other name made here (by this call, `save`
    // or `uniqueURL`) is the same. nullopt for an unusable extension.
    static std::optional<std::filesystem::path> reserve(std::string_view ext);
    // Writes the new file at a reserved name, as `save` writes (a hidden temporary file first,
    // never replacing anything), and gives the name up. False when it could not be written
    // there: another program took the name meanwhile, or the write failed. Any thread.
    static bool writeReserved(const std::filesystem::path &url, std::string_view data);
    // Gives a reserved name up unwritten.
    static void release(const std::filesystem::path &url);

    // Moves an existing file in under a unique name (copying across file systems). nullopt on
    // failure, and the file stays where it was.
    static std::optional<std::filesystem::path>
    moveIntoSaveFolder(const std::filesystem::path &tempURL, std::string_view ext);

    // Whether the file, links resolved, lies anywhere below the export folder (not the folder
    // itself).
    static bool isInSaveFolder(const std::filesystem::path &url);

    // The prefix and date pattern that names are made with: the settings, or their defaults
    // when a setting cannot make a file name (a prefix holding "/" or starting with a dot, a
    // pattern ICU refuses). Characters of a formatted date that no name can hold ("/") are
    // replaced, not the pattern.
    static std::string effectivePrefix();
    static std::string effectiveDatePattern();

    // The part of `prefix` that a name with this (file-name safe) date and extension starts
    // with: all of it, or its beginning (never cut inside a UTF-8 sequence, at least one
    // character) when the whole would not fit.
    static std::string fittedPrefix(std::string_view prefix, std::string_view date,
                                    std::string_view ext);
};

} // namespace pictavo
