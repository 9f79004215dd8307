#pragma once

#include "video/model/VideoProject.h"

#include <QString>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <vector>

namespace pictavo {

// The conversions a saved video project goes through before the editor shows it: older builds
// wrote some things differently, and a project may point at files that moved. Pure functions
// over the project; the file system is reached only through the environment, so each step is
// tested on its own.
namespace VideoProjectRestore {

struct Environment {
    std::filesystem::path movie;   // the base movie the project belongs to
    std::filesystem::path tempDir; // the system's temporary folder
    std::filesystem::path clipDir; // where baked HTML clips are kept for good
    std::function<bool(const std::filesystem::path &)> exists;
    // Copies a file; false when it could not be copied.
    std::function<bool(const std::filesystem::path &from, const std::filesystem::path &to)> copy;
};

// A path with "." and ".." resolved and doubled separators dropped, as two paths are compared.
QString standardized(const QString &path);

// Video objects whose source range runs past their visible time (plus a millisecond) are cut
// back to it; the visible time counts at least 0.05 s.
void clampSourceRanges(std::vector<Annotation> &annotations);

// Baked HTML clips still in the temporary folder are copied into the clip folder (unless a file
// of that name is there already) and the annotation points there; a failed copy keeps the old
// path.
void moveTemporaryHTMLClips(std::vector<Annotation> &annotations, const Environment &env);

// A video object whose embedded project shows that same movie would nest itself without end:
// its payload is dropped. A payload that does not decode is left alone.
void dropSelfNestedPayloads(std::vector<Annotation> &annotations);

// Audio clips linked to a video object become that object's own clip sound and leave the audio
// lanes.
void foldLinkedAudio(VideoProject &project);

// Video objects carry no link group any more.
void clearVideoObjectLinkGroups(std::vector<Annotation> &annotations);

// Whether the project's base colour grade differs from neutral.
bool baseGradeIsNeutral(const VideoProject &project);

// A base grade is moved onto every video object of the same movie that has a neutral grade of
// its own; true when at least one took it.
bool moveBaseGradeToClips(VideoProject &project, const std::filesystem::path &movie);

// All of the above, in order; true when the base grade went onto a clip (the base then shows
// neutral).
bool convert(VideoProject &project, const Environment &env);

// The file names of video objects whose source is missing, sorted.
QStringList missingSourceNames(const std::vector<Annotation> &annotations,
                               const std::function<bool(const std::filesystem::path &)> &exists);
// The toast naming them: "リンク元が見つかりません: a.mov, b.mov" in the user's language.
QString missingSourcesMessage(const QStringList &names);

} // namespace VideoProjectRestore
} // namespace pictavo
