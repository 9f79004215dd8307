#pragma once

#include <cstddef>
#include <cstdint>

namespace pictavo::fuzz {

// Feeds one input to the annotation reader: the bytes are parsed as JSON and read as an
// annotation. A read either fails with DecodeError or yields a complete annotation, whose
// write -> read is stable afterwards; anything else (a crash, another exception, an unstable
// round trip) aborts. Shared by the libFuzzer target and the bounded run in the unit tests.
int readAnnotation(const std::uint8_t *data, std::size_t size);

// Feeds one input to the list reader (a document's annotations): the text reader must read the
// same annotations as the tree reader element by element, or refuse with the error of the first
// element the tree reader refuses, seen from its index. Aborts otherwise.
int readAnnotationList(const std::uint8_t *data, std::size_t size);

} // namespace pictavo::fuzz
