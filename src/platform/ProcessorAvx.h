#pragma once

namespace pictavo {

// Whether AVX instructions may run: the processor has them and they have not been turned off.
// The four-lane passes of the polygon kernel and the vector-state reset are compiled for AVX on
// their own (the rest of the build keeps the baseline instruction set) and run only when this
// says so. The processor is asked once per process.
bool processorHasAvx();

// Whether AVX2 instructions may run (the clip grade's eight-pixel pass): the processor has them
// and AVX has not been turned off.
bool processorHasAvx2();

// Turns the AVX and AVX2 passes off (or back on, where the processor has them) for the whole
// process, so that the baseline paths can be run and compared on any machine.
void setAvxAllowed(bool allowed);

} // namespace pictavo
