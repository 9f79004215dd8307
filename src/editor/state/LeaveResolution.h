#pragma once

namespace pictavo {

// The answer asked before an open editor's document is replaced.
enum class LeaveResolution { proceed, held, cancelled };

} // namespace pictavo
