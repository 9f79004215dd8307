#pragma once

namespace pictavo::MattingWiring {

// Installs the canvas's matting services (the models, the built-in mask, the upscaler, the
// editor's sheets and the download questions) and the image commands' account token.
void installHooks();

} // namespace pictavo::MattingWiring
