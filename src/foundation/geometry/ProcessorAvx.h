#pragma once

namespace pictavo {

// Whether the processor runs AVX instructions: the polygon kernel's four-lane passes, compiled
// for AVX on their own, run only where it does (the rest of the build keeps the baseline
// instruction set). Asked once per process.
bool processorHasAvx();

} // namespace pictavo
