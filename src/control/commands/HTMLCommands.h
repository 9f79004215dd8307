#pragma once

#include "control/commands/CommandContext.h"

namespace pictavo {

// The synchronous commands of the HTML smart objects: "nativeToHTML" exports an annotation, or
// the whole group it belongs to, as standalone HTML with CSS animation; "htmlInfo" reports the
// saved source and render parameters of an HTML-derived object, which is what "updateHTML"
// takes to render it again; "editSmart" opens an object as a double click does.
namespace HTMLCommands {

void add(CommandBodies &bodies);

inline constexpr const char *padNoteText =
    "w/h include transparent overflow padding baked at render; padX/padY are CSS px at render "
    "size renderW/renderH (CSS layout width = renderW - padX*2), and scale with the rect if it "
    "was resized on canvas";

} // namespace HTMLCommands
} // namespace pictavo
