#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct AVFormatContext;

namespace pictavo {

// Streams of a movie copied as they are (no re-encoding) into a file of another container, and
// the handles that copying and any writer beside it share. The file is written to its target
// only; the caller moves it into place. Any thread; one call at a time per target.
namespace StreamCopy {

// libavformat's text for an error code.
std::string avErrorText(int code);

struct InputCloser {
    void operator()(AVFormatContext *c) const;
};
struct OutputCloser {
    void operator()(AVFormatContext *c) const;
};
using Input = std::unique_ptr<AVFormatContext, InputCloser>;
using Output = std::unique_ptr<AVFormatContext, OutputCloser>;

// The movie opened with its streams read, after the video libraries are loaded. Only a regular
// file: a FIFO or a device named like a movie would hold the caller until a writer came.
Input openInput(const std::filesystem::path &movie, std::string *error);

// A file for `muxer` ("mp4", "ipod", "mov"), not yet created on disk; `what` names it in errors.
Output openOutput(const std::filesystem::path &target, const char *muxer, const char *what,
                  std::string *error);

// Creates the target and writes the container's header; `movflags` ("+faststart") are the
// muxer's flags, none when empty.
bool startWriting(AVFormatContext *out, const std::filesystem::path &target, const char *movflags,
                  std::string *error);

struct Plan {
    const char *muxer = "mp4";
    const char *movflags = "";
    // The frame rate and the stream tags (language, timecode, colour) go along.
    bool keepStreamTags = false;
};

// The input streams named by `streams` (indices into `in`), in that order, copied packet by packet
// into `target`, with the trailer written.
bool copyStreams(AVFormatContext *in, const std::vector<int> &streams,
                 const std::filesystem::path &target, const Plan &plan, std::string *error);

} // namespace StreamCopy

} // namespace pictavo
