#pragma once

#include <QByteArray>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>

namespace pictavo {

class CanvasDocument;

// Image objects placed from another document (an annotation of tool `object` with a
// `linkedSourceURL`) follow that document: its rendering becomes the object's picture and its
// document, one level deep, the object's embedded copy. The rendering of a PNG is the file less
// its text chunks (the pixels are not written again); another image is written as PNG. Video
// objects follow their movie's project and poster the same way. Missing, unreadable, oversized
// and undecodable sources are skipped silently; the object keeps what it had.
namespace LinkedInstances {

// A larger source is not read: the limit of an editable document read from a file.
inline constexpr std::uintmax_t maxSourceBytes = 256ull * 1024 * 1024;

// What the last refresh read from a source file. A file with the same size and modification
// time is not read and decoded again: its rendering and document are taken from here.
struct SourceReading {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type modified;
    QByteArray png;
    std::optional<QByteArray> payload; // none: the file carries no document
};
using SourceReadings = std::map<std::filesystem::path, SourceReading>;

// What a linked video (an object with a movie and no linked file) is refreshed from. The video
// project model lies above the canvas, so it installs these; without them video objects are
// left alone.
struct LinkedVideo {
    // The movie the canvas edits in video mode; none outside it.
    std::function<std::optional<std::filesystem::path>()> host;
    // Whether an embedded copy is a project of the movie's own footage: one of its video
    // objects plays that very movie, so embedding it would nest the movie in itself.
    std::function<bool(const QByteArray &payload, const std::filesystem::path &movie)> isOwnFootage;
    struct Reading {
        std::optional<QByteArray> project; // the embedded copy; none when it cannot be encoded
        std::optional<QByteArray> poster;  // none when no poster could be read
    };
    // The movie's project one level deep, and its poster; none when the project is missing,
    // unreadable, undecodable or the movie's own footage.
    std::function<std::optional<Reading>(const std::filesystem::path &movie)> read;
};

// Brings the linked objects of `doc` up to date; changed annotations are written back without
// an undo step. `dropPicture` gets each replaced picture's old bytes (the decoded-image cache
// forgets them). Linked videos are refreshed through `video` when it can read projects.
// True when anything changed.
bool refresh(CanvasDocument &doc, SourceReadings &readings,
             const std::function<void(const QByteArray &)> &dropPicture,
             const LinkedVideo &video = {});

// `a` and `b` name the same file once made absolute and standardised (a/./b.png is a/b.png).
bool samePath(const std::filesystem::path &a, const std::filesystem::path &b);

} // namespace LinkedInstances
} // namespace pictavo
