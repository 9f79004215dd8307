#pragma once

#include <cstddef>
#include <cstdint>

namespace pictavo::fuzz {

// Captions drawn from `data` (texts of every kind, times finite or not) written as SubRip and
// read back by a strict reader of the format: one cue per caption, numbered from 1, each with
// its two times in order and held to the export, and the caption's lines that are not blank,
// unchanged but for the word joiner that breaks an arrow. Aborts with the SubRip text on any
// difference.
void checkSubRipRoundTrip(const std::uint8_t *data, std::size_t size);

// A timeline drawn from `data` (clips, decorations, captions and sounds, names and paths of
// every kind) written as the interchange document: libxml2 must read it without its huge-input
// switch, and it must be valid against the DTD of the elements the export writes (what the
// tests check with xmllint). `dtdPath` names that DTD. Aborts with the document on failure.
void checkFcpxmlDocument(const std::uint8_t *data, std::size_t size, const char *dtdPath);

} // namespace pictavo::fuzz
