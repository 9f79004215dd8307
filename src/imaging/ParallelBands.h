#pragma once

// Row bands of one image worked on by several threads: used by the filter kit, and by the
// document library's mesh gradients and perspective warp.

#include <functional>

class QThreadPool;

namespace pictavo::imaging {

// Splits rows 0 … rows − 1 into consecutive bands of at least `minRows` rows (one per core, at
// most eight) and calls body(first, end) once per band, on the calling thread and the threads
// of Qt's global pool; returns when all are done. Each body must write only its own rows (or its
// own slots), so that the result does not depend on the split or on which thread ran what. When
// the pool is busy the caller works through the bands itself. An exception thrown by a body is
// rethrown here once every band has finished. Each band starts with the vector unit's upper
// state cleared (see VectorState.h).
void forEachBand(int rows, int minRows, const std::function<void(int first, int end)> &body);

// Calls body(k) once for each k in 0 … count − 1, on the calling thread and the threads of
// `pool` (none: Qt's global pool), as forEachBand does with its bands (the same claiming, the
// same rethrow). For work already cut into pieces, where each piece must write only what is its
// own. Pieces that may wait for each other (a lock one holds while Qt's own drawing fans out
// into the global pool) belong in a pool of their own: blocked there, they cannot starve the
// global pool Qt waits on.
void forEachPiece(int count, const std::function<void(int piece)> &body,
                  QThreadPool *pool = nullptr);

// Calls body(k) once for each k in 0 … count − 1 on the threads of Qt's global pool, the calling
// thread waiting (from one of those threads: as forEachPiece with that pool), with the same
// claiming and rethrow as forEachPiece. For painting on every core: Qt's raster engine hands a
// blend of many spans from a thread outside its global pool to the pool's threads and waits for
// them, but blends in place on the pool's own threads; with each core drawing a piece already,
// that hand-over is only wakes and waits, several per piece. When no thread of the pool is free
// at the call, the caller works through the pieces itself, as forEachPiece does, rather than wait
// for long work queued there to end.
void forEachPieceInGlobalPool(int count, const std::function<void(int piece)> &body);

// The number of bands forEachBand would use for `rows`.
int bandCount(int rows, int minRows);

} // namespace pictavo::imaging
