#include "editor/window/EditorWarmUp.h"

#include "canvas/icons/Icons.h"
#include "document/presets/PresetStore.h"
#include "editor/framing/FramingPresetThumbs.h"
#include "platform/Dispatch.h"

#include <QFontDatabase>

namespace pictavo::EditorWarmUp {

void start() {
    // The font catalogue: the first text a process measures reads fontconfig's configuration and
    // caches and lists the families, once per process and under the font database's lock,
    // whatever thread asks. A worker takes that step while start-up goes on, and lists the
    // interface family's faces, so that the first window's text finds them ready.
    Dispatch::background([family = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()] {
        QFontDatabase::families();
        QFontDatabase::styles(family);
    });
    // The grid of a document that is not a blank canvas, as the presets stand now.
    std::function<void()> presetPictures =
        FramingPresetThumbs::drawLater(PresetStore::all(), false);
    // One thread, in the order the window is built (its tool strip comes before the presets),
    // so that start-up's own threads keep the rest of the processors. The icon set is read
    // once per process; a caller that comes while it is read waits for it.
    Dispatch::background([presetPictures = std::move(presetPictures)] {
        Icons::lucide();
        presetPictures();
    });
}

} // namespace pictavo::EditorWarmUp
