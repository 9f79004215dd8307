#pragma once

#include <memory>

namespace pictavo {

class WebEnginePreview;

class CanvasDocument;

// The pages the HTML edit sheet shows its preview in, kept between sheets. Starting a page's
// render process and loading its first document is most of what a new page costs, so one page
// is kept alive with its process running (on a blank local document, the same site as every
// preview file, so that a preview loads in the same process): a sheet takes it, and gives it
// back when it closes. At most one page is kept. All calls on the main thread.
namespace HTMLEditPreviewPages {

// A page on the renderer's private profile with the sheet's editing script installed: the kept
// one when there is one, else a new one; null when the web engine cannot be opened. The caller
// owns it until it gives it back.
std::unique_ptr<WebEnginePreview> take();

// A preview's page back from its sheet (its view gone): kept, on the blank document, when no
// page is kept yet; else deleted.
void giveBack(std::unique_ptr<WebEnginePreview> page);

// Makes the kept page, on the next turn of the event loop, when there is none: the first sheet
// then finds its process running.
void warm();

// Whether the selection of `doc` holds an HTML object (the sheet may be asked for next).
bool selectionHoldsHTMLObject(const CanvasDocument &doc);

// Whether a page is kept (tests and diagnostics).
bool hasKeptPage();

// Deletes the kept page; called before the application object goes (a page must not outlive
// its profile), and by tests.
void release();

} // namespace HTMLEditPreviewPages
} // namespace pictavo
