#include "editor/framing/FramingPresetThumbs.h"

#include "document/GradientSpec.h"
#include "document/MeshSpec.h"
#include "document/paint/LinearGradients.h"
#include "document/paint/MeshGradients.h"
#include "document/presets/FramingPreset.h"
#include "kit/presets/PresetThumb.h"

#include <QSizeF>
#include <algorithm>
#include <list>

namespace pictavo::FramingPresetThumbs {

namespace {

// Room for every built-in preset of both scopes and many of the user's own; a picture is about
// 180 kB.
constexpr std::size_t capacity = 64;

struct Drawn {
    FramingPreset look;
    MeshSpec mesh;
    GradientSpec linear;
    bool blank = false;
    QImage image;
};

// Most recently used first.
std::list<Drawn> &drawn() {
    static std::list<Drawn> pictures;
    return pictures;
}

} // namespace

QImage picture(const FramingPreset &preset, bool blank, bool *drawnNow) {
    FramingPreset look = preset;
    look.name.clear(); // the picture never shows the name
    MeshSpec mesh = MeshGradients::spec(preset.bgGradient);
    GradientSpec linear = LinearGradients::spec(std::max<std::int64_t>(preset.bgGradient, 0));
    std::list<Drawn> &pictures = drawn();
    const auto found = std::find_if(pictures.begin(), pictures.end(), [&](const Drawn &d) {
        return d.blank == blank && d.look == look && d.mesh == mesh && d.linear == linear;
    });
    if (drawnNow)
        *drawnNow = found == pictures.end();
    if (found != pictures.end()) {
        pictures.splice(pictures.begin(), pictures, found);
        return found->image;
    }
    QImage image = PresetThumb::render(preset, QSizeF(260, 172), blank);
    pictures.push_front({std::move(look), std::move(mesh), std::move(linear), blank, image});
    if (pictures.size() > capacity)
        pictures.pop_back();
    return image;
}

void forget() {
    drawn().clear();
}

} // namespace pictavo::FramingPresetThumbs
