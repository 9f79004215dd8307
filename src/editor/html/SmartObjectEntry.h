#pragma once

#include <QString>
#include <filesystem>
#include <functional>
#include <vector>

namespace pictavo {

struct Annotation;
class CapturedImage;

// The editors a smart object can open in, and what the routing asks of the machine. The editor
// fills them with the real windows; tests record the calls.
struct SmartObjectOpeners {
    // Whether Alt (the key that asks for the HTML sheet) is held right now.
    std::function<bool()> altHeld;
    std::function<bool(const std::filesystem::path &)> fileExists;
    // An HTML object: the edit sheet, or the nested editor for an animated one.
    std::function<void(int index)> presentHTMLEditSheet;
    std::function<void(int index)> openHTMLSmartObjectWindow;
    // A linked movie or document in an editor of its own.
    std::function<void(const std::filesystem::path &)> presentLinkedVideo;
    std::function<void(const std::filesystem::path &)> presentLinkedSource;
    // An embedded document or picture in a nested editor writing back to object `index`.
    std::function<void(const CapturedImage &, int index)> presentNested;
    std::function<void(const QString &)> toast;
};

// Opens the editor that fits object `index` of `annotations`: an HTML object first (even with a
// rendered movie beside it), then a linked movie, a linked document, the embedded document and
// last the plain picture. A missing linked movie opens nothing and says so; a missing linked
// document says so and opens the embedded copy. Anything else that does not fit (an index out of
// range, no object, no readable picture) does nothing.
void routeSmartObject(const std::vector<Annotation> &annotations, int index,
                      const SmartObjectOpeners &open);

} // namespace pictavo
