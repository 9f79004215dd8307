#pragma once

#include "document/Annotation.h"

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace pictavo {

class AnnotationEditor;

// What an editor holds, as a control client asks before it edits: the file, its kind and size,
// unsaved edits; and the small state probes.
namespace CurrentFileReport {

// The facts of an image editor that the report is built from.
struct ImageFacts {
    std::optional<std::filesystem::path> documentURL;
    bool blankCanvas = false;
    int pixelW = 0;
    int pixelH = 0;
    bool unsaved = false;
    int annotations = 0;
    bool heldInBackground = false;
};

// {"ok", "open", "path", "fileName", "kind" ("image" or "blank"), "pixelW", "pixelH", "unsaved",
// "annotations", "background"}.
nlohmann::json imageReport(const ImageFacts &facts);

// The video object a clip-less request means: of the clips whose source in-point is 0 or more
// the one with the longest source span (the earliest of equal spans); when every in-point is
// negative the first clip. None without clips.
std::optional<std::size_t> primaryVideoIndex(const std::vector<Annotation> &annotations);

// The tags of the background-image swatches built from `sourceCount` sources: 0 for the first,
// -1 for the capture itself (never on a blank canvas), then 1, 2, ... Empty before any exist.
std::vector<std::int64_t> backgroundSwatchTags(std::size_t sourceCount, bool blankCanvas);

// The editor's own report and probes.
nlohmann::json debugCurrentFileInfo(AnnotationEditor &editor);
std::string debugPrimaryVideoPath(AnnotationEditor &editor);
int debugAnnotationCount(AnnotationEditor &editor);
std::vector<std::int64_t> debugBgImageTags(AnnotationEditor &editor);
bool isBlankCanvasDebug(AnnotationEditor &editor);

} // namespace CurrentFileReport

} // namespace pictavo
