#pragma once

#include <cstddef>
#include <cstdint>

namespace pictavo::fuzz {

// Feeds one input to the annotation import as a file's bytes. The import either yields one
// annotation per array item or a failure reply {"ok": false, "error": text} (plus "tools" for the
// tool-name failures) whose text names the file or an item; anything else (a crash, an escaping
// exception, another reply shape) aborts. Shared by the libFuzzer target and the unit tests.
int checkAnnotationImport(const std::uint8_t *data, std::size_t size);

} // namespace pictavo::fuzz
