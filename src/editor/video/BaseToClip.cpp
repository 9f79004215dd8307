/*
 * Checks a base movie's state for reasons it cannot move, and describes the same movie as an
 * object annotation. `verdict` and `refusalText` answer whether and why not; `clip` takes that
 * question as settled and checks nothing itself.
 */
#include "editor/video/BaseToClip.h"

#include "foundation/Localization.h"

#include <algorithm>

namespace pictavo::BaseToClip {

// The first match wins, so a base that is both reversed and cut is reported as reversed.
Verdict verdict(const Base &base) {
    if (base.isBlank || base.hidden)
        return Verdict::nothingToConvert;
    if (base.clipCount >= 2)
        return Verdict::multiClip;
    if (base.reversed)
        return Verdict::reversed;
    if (base.removedRangeCount > 0)
        return Verdict::cut;
    return Verdict::convert;
}

QString refusalText(Verdict verdict) {
    switch (verdict) {
    case Verdict::multiClip:
        return QString::fromUtf8("連結クリップの移動は未対応です");
    case Verdict::reversed:
        return QString::fromUtf8("逆再生中は移動できません");
    case Verdict::cut:
        return QString::fromUtf8("カット(削除区間)のあるベースの移動は未対応です");
    case Verdict::convert:
    case Verdict::nothingToConvert:
        break;
    }
    return {};
}

Annotation clip(const Source &s) {
    Annotation a(Tool::object, QPointF(0, 0), QPointF(s.canvasSize.width(), s.canvasSize.height()),
                 Color::rgba(1, 1, 1, 1));
    a.imagePNG = s.firstFramePNG;
    a.videoObjectPath = s.moviePath;
    a.videoSrcIn = s.trimIn;
    a.videoSrcOut = s.trimOut;
    a.animTIn = s.trimIn;
    // A trim from 2.0 to 2.01 is shown until 2.05 while videoSrcOut stays 2.01; an inverted trim
    // also gets 0.05 s.
    a.animTOut = s.trimIn + std::max(s.trimOut - s.trimIn, 0.05);
    a.trackName = LE(QString::fromUtf8("動画クリップ"));
    a.linkGroup = 0;
    a.opacity = 1;
    if (s.hasAudio) {
        a.clipAudioVolume = std::clamp(s.baseVolume, 0.0, 2.0);
        a.clipAudioMuted = s.baseMuted;
        a.clipAudioOn = true;
    }
    return a;
}

} // namespace pictavo::BaseToClip
