#pragma once

#include <cstddef>
#include <future>
#include <optional>

class QWidget;

namespace pictavo {

// A window's pixels on X live in memory it shares with the display server, and every page of it
// is only allocated (and zeroed) by the kernel when first written. The first frame writes all of
// them: a 1632x1020 window takes some 1,600 page faults there, on the main thread, before
// anything reaches the screen. Sized as soon as the window exists and populated on a thread of
// its own while the window is mapped and its first expose is awaited, those pages are in place
// when the first frame paints.
namespace BackingStorePrefault {

// Sizes the backing store of `window` (a top-level widget whose native window exists) to the
// window and populates its pixel memory on a worker. Nothing where the backing store is not one
// image kept between frames (Wayland's buffers are taken as frames are painted). The future
// (ignorable: the worker is detached) tells whether the pages were populated.
std::optional<std::shared_future<bool>> start(QWidget &window);

// Populates [begin, begin + bytes) as `populate` does, split among a few threads of its own
// that all exist before the first of them begins (making a thread maps its stack, which would
// wait for the populating under way). The future tells whether every part was populated.
std::shared_future<bool> populateInBackground(const void *begin, std::size_t bytes);

// Makes the pages of [begin, begin + bytes) present and writable without changing what they
// hold. False where the kernel cannot (before Linux 5.14) or the range is not mapped writable.
bool populate(const void *begin, std::size_t bytes);

} // namespace BackingStorePrefault

} // namespace pictavo
