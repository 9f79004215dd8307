#pragma once

#include "document/Annotation.h"

#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pictavo {

// Fingerprints shared by the conversions between HTML scenes and native annotations, and the CSS
// easing they both read. The scene hash is stored in documents (inside an annotation's HTML
// provenance), so the scene text and the hash function are a file format: a later run must give
// the same text for the same annotations. None of these touches a canvas.
namespace SceneStateHash {

// The 64-bit multiply-xor hash of `bytes` (state 0x14650FB0739D0383, prime 0x100000001B3), in
// lowercase hexadecimal without leading zeros. Empty input gives "14650fb0739d0383".
std::string hashText(std::string_view bytes);

// The four control points (x1, y1, x2, y2) of a CSS timing function, compared exactly (case
// and spaces count): the four easing keywords and "cubic-bezier(...)". None for "linear",
// steps and anything not understood, so the keyframe stays linear.
std::optional<std::vector<double>> easeCP(const QString &css);

// The text that the scene hash covers: per annotation, the properties the HTML conversions read
// or write, at the resolution they matter (tenths of a point, thousandths of a radian, hundredths
// of a second), one line each.
std::string sceneText(const std::vector<Annotation> &annotations);
// hashText of sceneText.
std::string sceneStateHash(const std::vector<Annotation> &annotations);
// hashText of the annotations' document JSON (every stored field, in the coding's fixed key
// order); when they cannot be encoded, a fresh random UUID, so that the state counts as changed.
std::string fullStateHash(const std::vector<Annotation> &annotations);

// The number forms of the scene text, exposed for the format's own tests.
// Shortest round-trip digits: fixed notation (with ".0" when there is no point) for 0 and for
// 1e-4 <= |v| < 1e16, else scientific ("1e+16", "1e-05"); "nan", "inf", "-inf".
std::string shortestDecimal(double v);
// v * scale truncated toward zero; "nan", "inf", "-inf" for a value that is not finite, the
// 64-bit limit for a scaled value beyond the 64-bit range.
std::string scaledWhole(double v, double scale);

} // namespace SceneStateHash
} // namespace pictavo
