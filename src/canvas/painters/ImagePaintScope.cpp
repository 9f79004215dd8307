/*
 * Keeps a per-thread image source that each scope replaces when built and puts back when
 * destroyed, so nested scopes must end in reverse order.
 */
#include "canvas/painters/ImagePaintScope.h"

namespace pictavo {

namespace {

thread_local BelowSource *currentSource = nullptr;

} // namespace

ImagePaintScope::ImagePaintScope(BelowSource *source) : previous_(currentSource) {
    currentSource = source;
}

ImagePaintScope::~ImagePaintScope() {
    currentSource = previous_;
}

BelowSource *ImagePaintScope::current() {
    return currentSource;
}

} // namespace pictavo
