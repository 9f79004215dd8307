#pragma once

#include "document/Annotation.h"
#include "video/export/VideoObjectInfo.h"

#include <vector>

namespace pictavo {

// The video and GIF objects among `annotations`, in their order, as the object compositor
// takes them: index, file, used range, display window and, when the object carries a video
// project of its own (its smart payload), that project's annotations and framing. A payload that
// does not decode, or that is the object's own footage project (one of its annotations plays
// the object's file), adds neither.
std::vector<VideoObjectInfo> videoObjectInfos(const std::vector<Annotation> &annotations);

} // namespace pictavo
