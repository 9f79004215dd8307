#pragma once

namespace pictavo::MediaWiring {

// Hands the media services to the layers below that ask for them through hooks: the review
// commands' face rectangles and subject cut-out.
void installHooks();

} // namespace pictavo::MediaWiring
