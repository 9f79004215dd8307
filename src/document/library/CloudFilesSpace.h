#pragma once

namespace pictavo {

// The spaces of the cloud library: the user's own files, or the files shared by the user's
// team. The capture library only remembers which one the library browser shows; the cloud
// subsystem gives it meaning (as `CloudFiles::Space`).
enum class CloudFilesSpace { personal, team };

} // namespace pictavo
