#include "editor/inspector/ObjectPickerSource.h"

#include "canvas/icons/Icons.h"
#include "canvas/icons/SymbolNames.h"
#include "canvas/painters/EmojiSet.h"
#include "canvas/painters/IconLibrary.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"

#include <atomic>

namespace pictavo {

namespace {

// The emoji set is read once, off the main thread: the first request starts it.
std::atomic<int> &pickerEmojiPhase() { // 0 not started, 1 reading, 2 read
    static std::atomic<int> phase{0};
    return phase;
}

} // namespace

ObjectPickerSource ObjectPickerSource::standard() {
    ObjectPickerSource s;
    s.lucideNames = [] {
        IconSet *set = Icons::lucide();
        return set ? set->names() : QStringList();
    };
    s.emojiAttempted = [] { return pickerEmojiPhase().load() == 2; };
    s.prefetchEmoji = [] {
        int expected = 0;
        if (!pickerEmojiPhase().compare_exchange_strong(expected, 1))
            return;
        Dispatch::background([] {
            (void)EmojiSet::entries();
            pickerEmojiPhase().store(2);
            Dispatch::onMain([] { NotificationCenter::shared().post(Icons::iconsReady); });
        });
    };
    s.emojiNames = []() -> std::optional<QStringList> {
        if (!EmojiSet::available())
            return std::nullopt;
        // The set never changes once read: its names are listed once (a keystroke asks).
        static const QStringList names = [] {
            QStringList list;
            list.reserve(qsizetype(EmojiSet::entries().size()));
            for (const auto &[name, sequence] : EmojiSet::entries())
                list.push_back(name);
            return list;
        }();
        return names;
    };
    s.symbolNames = [] { return Icons::symbolNames(); };
    s.prefetchSymbols = [] {};
    s.image = [](ObjectSource source, const QString &name, std::int64_t cursorKind,
                 const QColor &tint, double px) -> QImage {
        switch (source) {
        case ObjectSource::emoji:
            return EmojiSet::image(name, px);
        case ObjectSource::sfSymbol:
            return IconLibrary::symbolImage(name, tint, px);
        case ObjectSource::lucide:
            return IconLibrary::lucide(name, tint, px);
        case ObjectSource::cursor:
            if (const auto icon = IconLibrary::cursorIcon(name, cursorKind))
                return IconLibrary::lucide(*icon, tint, px);
            return {};
        }
        return {};
    };
    // A colour emoji glyph costs about half a millisecond to draw at swatch size, every time (the
    // glyph cache does not keep scaled colour bitmaps): a grid of them would hold up a keystroke.
    // Drawing into a QImage off the main thread is safe; the set is read before names exist.
    s.drawnInBackground = [](ObjectSource source) { return source == ObjectSource::emoji; };
    return s;
}

} // namespace pictavo
