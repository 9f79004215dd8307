#include "editor/framing/FramingPresetThumbs.h"

#include "document/presets/FramingPreset.h"
#include "kit/presets/PresetThumb.h"

#include <QSizeF>
#include <algorithm>
#include <atomic>
#include <future>
#include <list>
#include <memory>

namespace pictavo::FramingPresetThumbs {

namespace {

// Room for every built-in preset of both scopes and many of the user's own; a picture is about
// 180 kB.
constexpr std::size_t capacity = 64;
const QSizeF cardSize(260, 172);

// One picture, drawn by whichever thread claims it first: the background thread running the work
// of drawLater, or the main thread when it needs the picture before that thread got to it.
struct Drawing {
    FramingPreset preset;
    PresetThumb::Backdrop backdrop;
    bool blank = false;
    std::atomic<bool> claimed{false};
    std::promise<QImage> promise;
    std::shared_future<QImage> image = promise.get_future().share();

    // Draws the picture unless another thread has claimed it; answers whether this one drew.
    bool drawIfUnclaimed() {
        if (claimed.exchange(true))
            return false;
        promise.set_value(PresetThumb::render(preset, backdrop, cardSize, blank));
        return true;
    }
};

struct Kept {
    FramingPreset look; // the preset without its name
    PresetThumb::Backdrop backdrop;
    bool blank = false;
    std::shared_ptr<Drawing> drawing;
};

// Most recently used first.
std::list<Kept> &kept() {
    static std::list<Kept> pictures;
    return pictures;
}

FramingPreset withoutName(const FramingPreset &preset) {
    FramingPreset look = preset;
    look.name.clear(); // the picture never shows the name
    return look;
}

std::list<Kept>::iterator find(const FramingPreset &look, const PresetThumb::Backdrop &backdrop,
                               bool blank) {
    std::list<Kept> &pictures = kept();
    return std::find_if(pictures.begin(), pictures.end(), [&](const Kept &k) {
        return k.blank == blank && k.look == look && k.backdrop == backdrop;
    });
}

// Keeps a new drawing of the preset, most recent first.
std::shared_ptr<Drawing> keep(const FramingPreset &preset, FramingPreset look,
                              PresetThumb::Backdrop backdrop, bool blank) {
    auto drawing = std::make_shared<Drawing>();
    drawing->preset = preset;
    drawing->backdrop = backdrop;
    drawing->blank = blank;
    std::list<Kept> &pictures = kept();
    pictures.push_front({std::move(look), std::move(backdrop), blank, drawing});
    if (pictures.size() > capacity)
        pictures.pop_back();
    return drawing;
}

} // namespace

QImage picture(const FramingPreset &preset, bool blank, bool *drawnNow) {
    FramingPreset look = withoutName(preset);
    PresetThumb::Backdrop backdrop = PresetThumb::backdrop(preset);
    std::list<Kept> &pictures = kept();
    const auto found = find(look, backdrop, blank);
    std::shared_ptr<Drawing> drawing;
    if (found != pictures.end()) {
        pictures.splice(pictures.begin(), pictures, found);
        drawing = found->drawing;
    } else {
        drawing = keep(preset, std::move(look), std::move(backdrop), blank);
    }
    const bool drew = drawing->drawIfUnclaimed();
    if (drawnNow)
        *drawnNow = drew;
    return drawing->image.get();
}

std::function<void()> drawLater(const std::vector<FramingPreset> &presets, bool blank) {
    std::vector<std::shared_ptr<Drawing>> drawings;
    for (const FramingPreset &preset : presets) {
        FramingPreset look = withoutName(preset);
        PresetThumb::Backdrop backdrop = PresetThumb::backdrop(preset);
        if (find(look, backdrop, blank) == kept().end())
            drawings.push_back(keep(preset, std::move(look), std::move(backdrop), blank));
    }
    // Last first: a grid built before this work is done draws its first pictures itself, in
    // its own order, while this thread comes towards it from the end.
    return [drawings = std::move(drawings)] {
        for (auto it = drawings.rbegin(); it != drawings.rend(); ++it)
            (*it)->drawIfUnclaimed();
    };
}

void forget() {
    kept().clear();
}

} // namespace pictavo::FramingPresetThumbs
