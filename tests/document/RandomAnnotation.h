#pragma once

#include "document/Annotation.h"

#include <random>

namespace pictavo::test {

// An annotation with every field set to a random value of its type (within the bounds the
// reader accepts, its sizes within their value ranges), for property tests.
Annotation randomAnnotation(std::mt19937_64 &rng);

// What write -> read gives back for `a`: the fields that are never written or written in
// another form, and the groups whose switch is off, come back as their defaults.
Annotation expectedAfterRoundTrip(const Annotation &a);

} // namespace pictavo::test
