/*
 * Answers small questions about video objects, pictures and decoded video state without changing
 * its inputs. The functions are independent of each other and share no state.
 */
#include "editor/document/VideoObjectChecks.h"

#include "video/model/RemovedRanges.h"

#include "document/Annotation.h"

#include <QFileInfo>
#include <algorithm>

namespace pictavo::VideoObjectChecks {

std::optional<QString> gpuIneligibilityReason(const Annotation &a, bool checkFile) {
    struct Test {
        const char *reason;
        bool holds;
    };
    // All conditions are evaluated up front, and the loop returns the first that holds, so the row
    // order decides the answer: a rotated GIF reports "rotated", not "gif".
    const Test tests[] = {
        {"rotated", a.rotation != 0 || a.yaw != 0 || a.pitch != 0},
        {"flipped", a.flipH || a.flipV},
        {"masked", a.maskShape != 0 || a.clipMaskUID != 0 || a.maskUID != 0},
        {"silhouette", a.silhouetteEnabled},
        {"halftone", a.halftoneOn},
        {"knockout", a.knockout},
        {"animKeys", !a.animKeys.empty()},
        {"fade", a.animFadeIn >= 0.001 || a.animFadeOut >= 0.001},
        {"outline", a.outlineWidth >= 0.01},
        {"shadow", a.shadowsOn && (!a.shadows.empty() || a.shadowStrength > 0.01)},
        {"balanceCrop", a.imageBalanceCrop.has_value()},
        {"gif", a.videoObjectPath.toLower().endsWith(".gif")},
    };
    for (const Test &t : tests)
        if (t.holds)
            return QString::fromLatin1(t.reason);
    // Comes last, so the disk is consulted only on request and only for an object that passed the
    // tests above.
    if (checkFile && !QFileInfo::exists(a.videoObjectPath))
        return QStringLiteral("missing");
    return std::nullopt;
}

bool imageHasTransparency(const QImage &image) {
    if (image.isNull() || !image.hasAlphaChannel())
        return false;
    // An area-averaging reduction: what is faint enough to average out does not count.
    const QImage probe = image.scaled(8, 8, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    // Each probe pixel averages about 1/64 of the picture. In an 800 x 800 image that is a 100 x
    // 100 area: a clear 10 x 10 hole inside one leaves alpha near 252 and counts as opaque, while
    // a 30 x 30 hole gives about 232 and is found.
    for (int y = 0; y < 8; ++y) {
        const uchar *row = probe.constScanLine(y);
        for (int x = 0; x < 8; ++x)
            if (row[4 * x + 3] < 250)
                return true;
    }
    return false;
}

AppliedVideoState normalized(const VideoExternalState &state) {
    AppliedVideoState out;
    out.state = state;
    // Only this list is cleaned up; out.state keeps the ranges as they were decoded.
    out.removedRanges = removedranges::merged(removedranges::pairs(state.removedRanges));
    out.baseHidden = state.baseHidden.value_or(false);
    out.baseVolume = state.baseVolume;
    return out;
}

} // namespace pictavo::VideoObjectChecks
