/*
 * Converts annotation rows and audio clips to the values their settings show, and writes an edit
 * back into the same fields. A negative animTOut marks an annotation row as open-ended, so the
 * readers substitute the end they are passed, and applyToAnnotation compares with the opened
 * values before it stores a real one.
 */
#include "editor/video/TrackSettings.h"

#include <QFileInfo>
#include <algorithm>

namespace pictavo::TrackSettings {

namespace {

QString fileName(const AudioClip &clip) {
    return QFileInfo(clip.path).fileName();
}

} // namespace

Summary annotationSummary(const Annotation &a, const QString &kindName, double clipLength) {
    const double end = a.animTOut < 0 ? clipLength : a.animTOut;
    // A row starting at 4 in a clip of length 3 shows a length of 0, not −1.
    return {a.trackName.isEmpty() ? kindName : a.trackName, a.animTIn,
            std::max(end - a.animTIn, 0.0)};
}

Summary audioSummary(const AudioClip &clip) {
    return {clip.customName.isEmpty() ? fileName(clip) : clip.customName, clip.start,
            clip.duration};
}

Values annotationValues(const Annotation &a, const QString &rowLabel, double openEnd) {
    Values v;
    const double end = a.animTOut < 0 ? openEnd : a.animTOut;
    v.name = a.trackName.isEmpty() ? rowLabel : a.trackName;
    v.start = a.animTIn;
    v.duration = end - a.animTIn;
    v.fadeIn = a.animFadeIn;
    v.fadeOut = a.animFadeOut;
    v.volume = a.opacity;
    return v;
}

Values audioValues(const AudioClip &clip) {
    Values v;
    v.name = clip.customName.isEmpty() ? fileName(clip) : clip.customName;
    v.start = clip.start;
    v.duration = clip.duration;
    v.fadeIn = clip.fadeIn;
    v.fadeOut = clip.fadeOut;
    v.volume = clip.volume;
    return v;
}

void applyToAnnotation(Annotation &a, const Values &v, const Values &opened) {
    const bool openEnded = a.animTOut < 0;
    // The comparison is exact, so the smallest change of start or length counts as an edit and
    // gives an open-ended row a fixed end.
    const bool spanEdited = v.start != opened.start || v.duration != opened.duration;
    a.trackName = v.name;
    a.animFadeIn = std::max(v.fadeIn, 0.0);
    a.animFadeOut = std::max(v.fadeOut, 0.0);
    a.opacity = std::clamp(v.volume, 0.0, 1.0);
    // A start of −1 with a length of 3 is stored as 0 and the end below as 2: the part before zero
    // is cut off, not shifted.
    a.animTIn = std::max(v.start, 0.0);
    if (openEnded && !spanEdited)
        return;
    // The end keeps the length as typed but never falls before the stored start: a start typed
    // below zero would otherwise leave a negative end, which reads as open-ended.
    a.animTOut = std::max(v.start + v.duration, a.animTIn + minimumLength);
}

void applyToAudio(AudioClip &clip, const Values &v) {
    if (v.name != fileName(clip))
        clip.customName = v.name;
    clip.start = std::max(v.start, 0.0);
    clip.fadeIn = v.fadeIn;
    clip.fadeOut = v.fadeOut;
    clip.volume = v.volume;
}

} // namespace pictavo::TrackSettings
