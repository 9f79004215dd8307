#pragma once

#include "cloud/CloudFiles.h"

#include <QString>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>

namespace pictavo {

class AnnotationEditor;

// The video-mode document rendered for the cloud: the two cloud uploads of an edited video (a
// save back over the open cloud file, and a new upload with a share link) render it the same
// way, behind the editor's export progress sheet. Main thread.
namespace CloudVideoRender {

enum class Kind { movie, gif };

// What a render is asked for: a QuickTime movie at 30 frames a second, or a GIF at the user's
// GIF frame rate and widest side.
struct Format {
    Kind kind = Kind::movie;
    double fps = 30;
    int maxWidth = 0; // the GIF's widest side; unused for a movie
    std::string contentType = "video/quicktime";
};
// The movie format, and the GIF format from the GIF settings ("gifFPS" held to 1 … 60, 15 below
// 1; "gifMaxWidth", 800 below 1).
Format movie();
Format gifFromSettings();

// The rendered file, or what the user is shown when there is none (a cancel included).
using Outcome = std::variant<std::filesystem::path, QString>;

// Pauses the track, opens the progress sheet without a title and renders the document as it is
// now (canvas, effective audio clips, transitions and clips); the sheet's キャンセル stops the
// render. The sheet is closed before `done` runs, once. Nothing happens outside video mode
// (false).
bool render(AnnotationEditor &editor, const Format &format, std::function<void(Outcome)> done);

} // namespace CloudVideoRender
} // namespace pictavo
