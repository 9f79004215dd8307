/*
 * Builds the flat list of clips to mix: the timeline clips in order, then one for each video
 * object that sounds. anySolo() is asked once, and its answer silences the clips without solo in
 * both groups. Silenced clips stay in the list with volume 0 instead of being dropped, so the
 * first clips.size() results line up with the input.
 */
#include "video/model/EffectiveAudioClips.h"

#include <QFileInfo>
#include <algorithm>

namespace pictavo {

namespace {

// A video object's sound is never shorter than this, so a sliver still reaches the mix.
constexpr double shortestObjectClip = 0.05;

bool soundsOn(const Annotation &a) {
    return a.clipAudioOn && a.videoSrcIn >= 0 && !a.videoObjectPath.isEmpty() && !a.timelineHidden;
}

} // namespace

bool EffectiveAudioClips::anySolo() const {
    if (!soloedClips.empty())
        return true;
    if (!annotations)
        return false;
    return std::any_of(annotations->begin(), annotations->end(),
                       [](const Annotation &a) { return a.clipAudioOn && a.clipAudioSolo; });
}

std::vector<AudioClip> EffectiveAudioClips::compute() const {
    const bool solo = anySolo();
    std::vector<AudioClip> out;
    out.reserve(clips.size());
    for (std::size_t i = 0; i < clips.size(); ++i) {
        AudioClip c = clips[i];
        const bool soloed = soloedClips.count(int(i)) > 0;
        // The whole || expression is the test. With masterVolume 0.5 a clip of volume 0.8 gets
        // 0.4; a muted clip gets 0 even when it is soloed.
        c.volume = c.muted || (solo && !soloed) ? 0 : c.volume * masterVolume;
        out.push_back(std::move(c));
    }
    if (!annotations)
        return out;
    const double duration = trackDuration.value_or(0);
    const auto exists = [this](const QString &path) {
        return fileExists ? fileExists(path) : QFileInfo(path).isFile();
    };
    for (const Annotation &a : *annotations) {
        if (!soundsOn(a))
            continue;
        const auto source = clipAudioSources.find(a.videoObjectPath);
        if (source == clipAudioSources.end() || !exists(source->second))
            continue;
        AudioClip c;
        c.path = source->second;
        c.start = a.animTIn;
        // An open end without a track counts as 0: an object starting at 3 s gives 0 - 3 = -3,
        // which is raised to 0.05.
        c.duration =
            std::max((a.animTOut < 0 ? duration : a.animTOut) - a.animTIn, shortestObjectClip);
        c.srcIn = a.videoSrcIn;
        c.volume =
            a.clipAudioMuted || (solo && !a.clipAudioSolo) ? 0 : a.clipAudioVolume * masterVolume;
        c.fadeIn = a.clipAudioFadeIn;
        c.fadeOut = a.clipAudioFadeOut;
        out.push_back(std::move(c));
    }
    return out;
}

} // namespace pictavo
