#pragma once

#include <future>
#include <optional>

class QWidget;

namespace pictavo {

// A window's pixels on X live in memory it shares with the display server, and every page of it
// is only allocated (and zeroed) by the kernel when first written. The first frame writes all of
// them: a 1632x1020 window takes some 1,600 page faults there, on the main thread, before
// anything reaches the screen. Sized as soon as the window exists and populated on threads of
// their own (PagePopulate) while the window is mapped and its first expose is awaited, those
// pages are in place when the first frame paints.
namespace BackingStorePrefault {

// Sizes the backing store of `window` (a top-level widget whose native window exists) to the
// window and populates its pixel memory on a worker. Nothing where the backing store is not one
// image kept between frames (Wayland's buffers are taken as frames are painted). The future
// (ignorable: the worker is detached) tells whether the pages were populated.
std::optional<std::shared_future<bool>> start(QWidget &window);

} // namespace BackingStorePrefault

} // namespace pictavo
