#pragma once

#include "control/commands/CommandHost.h"

#include <QPointF>
#include <cstdint>
#include <optional>
#include <string>

namespace pictavo {

class AnnotationEditor;

// What the control commands of video export, video objects and the still-to-movie export ask
// of an editor window, over the editor's own operations. The command host's adapter forwards
// its hooks here.
namespace EditorCommandHostMedia {

// `path` with a leading "~" read as the home folder.
std::string expandedHome(const std::string &path);

// The movie or GIF loaded and appended as a video object centred on `centre`; its index, or
// none when the file gave nothing to show.
std::optional<std::int64_t> addVideoObject(AnnotationEditor &editor, const std::string &path,
                                           QPointF centre);
// The object's source swapped in place; then its cached frames are dropped and, in video
// mode, the timeline follows. False when nothing was replaced.
bool replaceVideoObject(AnnotationEditor &editor, std::int64_t index, const std::string &path);
// The still canvas with its video objects exported as a movie (the outcome in
// imageVideoExport()).
void exportImageAsVideo(AnnotationEditor &editor);
// The running export stops at its next check, as the progress panel's cancel button asks.
void requestExportCancel(AnnotationEditor &editor);

// The output's width-to-height ratio (0: the footage's own shape) as the framing inspector's
// ratio pick sets it: one undo step, dropped when nothing changed; a video re-seeks. Any mode.
void setVideoAspect(AnnotationEditor &editor, double ratio);

// The application-wide outcome of the last still-to-movie export, and its clearing.
std::optional<nlohmann::json> imageVideoExport();
void clearImageVideoExport();

} // namespace EditorCommandHostMedia
} // namespace pictavo
