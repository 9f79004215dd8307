/*
 * Rewrites a loaded video project in place until its annotations, audio clips and colour grade
 * have the form the editor works with. convert runs the steps in a fixed order, each one reading
 * what the earlier ones left in the project. Its result has to reach applyProject as
 * gradeMovedToClips, since the project's own grade fields stay filled. The two functions at the
 * end are separate from that chain and only build the text about missing source files.
 */
#include "editor/video/VideoProjectRestore.h"
#include "foundation/PathText.h"

#include "foundation/Localization.h"
#include "platform/DebugLog.h"
#include "video/model/VideoProjectStore.h"

#include <QDir>
#include <algorithm>

namespace pictavo::VideoProjectRestore {

namespace {

namespace fs = std::filesystem;

bool isVideoObject(const Annotation &a) {
    return !a.videoObjectPath.isEmpty() && a.videoSrcIn >= 0;
}

// Compared exactly, without tolerance: a brightness of 0.001 already counts as a grade of the
// clip's own and keeps the base grade off it.
bool clipGradeIsNeutral(const Annotation &a) {
    return a.clipColorBrightness == 0 && a.clipColorContrast == 1 && a.clipColorSaturation == 1 &&
           a.clipColorTemperature == 0 && a.clipColorCurve.empty();
}

} // namespace

QString standardized(const QString &path) {
    return path.isEmpty() ? path : QDir::cleanPath(path);
}

void clampSourceRanges(std::vector<Annotation> &annotations) {
    for (Annotation &a : annotations) {
        if (a.videoObjectPath.isEmpty() || a.videoSrcIn < 0 || a.animTOut < 0)
            continue;
        // With videoSrcIn 2 and a visible time from 1 to 4 the limit is 5: a videoSrcOut of 6
        // becomes 5, while 5.0005 stays. If both times are equal, the limit is 2.05.
        const double limit = a.videoSrcIn + std::max(a.animTOut - a.animTIn, 0.05);
        if (a.videoSrcOut > limit + 0.001)
            a.videoSrcOut = limit;
    }
}

void moveTemporaryHTMLClips(std::vector<Annotation> &annotations, const Environment &env) {
    const QString temp = standardized(toQString(env.tempDir));
    if (temp.isEmpty())
        return;
    // The closing slash keeps a sibling such as "/tmp2" from matching "/tmp".
    const QString prefix = temp.endsWith(QLatin1Char('/')) ? temp : temp + QLatin1Char('/');
    for (Annotation &a : annotations) {
        if (a.htmlSource.isEmpty() || a.videoObjectPath.isEmpty())
            continue;
        const QString path = standardized(a.videoObjectPath);
        if (!path.startsWith(prefix) || !env.exists(toPath(path)))
            continue;
        const fs::path dest = env.clipDir / toPath(path).filename();
        // A file already at the destination is used by name alone, its content not compared. The
        // temporary file stays where it is.
        if (!env.exists(dest) && !env.copy(toPath(path), dest)) {
            DebugLog::log("video restore: could not keep the HTML clip " + path.toStdString());
            continue;
        }
        a.videoObjectPath = toQString(dest);
    }
}

void dropSelfNestedPayloads(std::vector<Annotation> &annotations) {
    for (Annotation &a : annotations) {
        if (a.videoObjectPath.isEmpty() || !a.smartPayload)
            continue;
        std::optional<VideoProject> nested;
        try {
            nested = VideoProjectStore::decode(*a.smartPayload);
        } catch (...) {
            continue; // not a video project: someone else's payload
        }
        const QString own = standardized(a.videoObjectPath);
        // Looks only at the nested project's direct annotations, not at payloads nested deeper.
        const bool sameFootage = std::any_of(
            nested->annotations.begin(), nested->annotations.end(), [&](const Annotation &n) {
                return !n.videoObjectPath.isEmpty() && standardized(n.videoObjectPath) == own;
            });
        if (sameFootage)
            a.smartPayload.reset();
    }
}

void foldLinkedAudio(VideoProject &project) {
    // Indices are gathered first and erased afterwards, because erasing inside the loop would
    // shift the clips still to be visited.
    std::vector<std::size_t> folded;
    for (std::size_t i = 0; i < project.audioClips.size(); ++i) {
        const AudioClip &clip = project.audioClips[i];
        if (clip.linkGroup == 0)
            continue;
        auto target = std::find_if(
            project.annotations.begin(), project.annotations.end(),
            [&](const Annotation &a) { return a.linkGroup == clip.linkGroup && isVideoObject(a); });
        if (target == project.annotations.end())
            continue;
        target->clipAudioOn = true;
        target->clipAudioVolume = clip.volume;
        target->clipAudioFadeIn = clip.fadeIn;
        target->clipAudioFadeOut = clip.fadeOut;
        target->clipAudioMuted = clip.muted;
        target->clipAudioRowH = clip.rowH;
        folded.push_back(i);
    }
    // Goes from the highest index down: with 0 and 2 folded, erasing 0 first would move clip 2 to
    // place 1.
    for (auto it = folded.rbegin(); it != folded.rend(); ++it)
        project.audioClips.erase(project.audioClips.begin() + static_cast<std::ptrdiff_t>(*it));
}

void clearVideoObjectLinkGroups(std::vector<Annotation> &annotations) {
    for (Annotation &a : annotations)
        if (isVideoObject(a))
            a.linkGroup = 0;
}

// True when all five grade values are at neutral, so a true result means there is nothing to hand
// on.
bool baseGradeIsNeutral(const VideoProject &project) {
    return project.colorBrightness == 0 && project.colorContrast == 1 &&
           project.colorSaturation == 1 && project.colorTemperature == 0 &&
           project.colorCurve.empty();
}

bool moveBaseGradeToClips(VideoProject &project, const fs::path &movie) {
    if (baseGradeIsNeutral(project))
        return false;
    const QString moviePath = standardized(toQString(movie));
    bool moved = false;
    for (Annotation &a : project.annotations) {
        // Objects with a grade of their own keep it, and those showing another file are passed
        // over.
        if (!isVideoObject(a) || !clipGradeIsNeutral(a) ||
            standardized(a.videoObjectPath) != moviePath)
            continue;
        a.clipColorBrightness = project.colorBrightness;
        a.clipColorContrast = project.colorContrast;
        a.clipColorSaturation = project.colorSaturation;
        a.clipColorTemperature = project.colorTemperature;
        a.clipColorCurve = project.colorCurve;
        moved = true;
    }
    return moved;
}

// foldLinkedAudio must come before clearVideoObjectLinkGroups, as it finds its target by link
// group; the other way round, linked audio would stay in the lanes.
bool convert(VideoProject &project, const Environment &env) {
    clampSourceRanges(project.annotations);
    moveTemporaryHTMLClips(project.annotations, env);
    dropSelfNestedPayloads(project.annotations);
    foldLinkedAudio(project);
    clearVideoObjectLinkGroups(project.annotations);
    return moveBaseGradeToClips(project, env.movie);
}

QStringList missingSourceNames(const std::vector<Annotation> &annotations,
                               const std::function<bool(const fs::path &)> &exists) {
    QStringList names;
    // A file missing for two objects is listed twice.
    for (const Annotation &a : annotations)
        if (!a.videoObjectPath.isEmpty() && !exists(toPath(a.videoObjectPath)))
            names << toQString(toPath(a.videoObjectPath).filename());
    names.sort();
    return names;
}

// Only the leading phrase is translated. An empty list would still give the phrase and its colon.
QString missingSourcesMessage(const QStringList &names) {
    return LE(QString::fromUtf8("リンク元が見つかりません")) + QStringLiteral(": ") +
           names.join(QStringLiteral(", "));
}

} // namespace pictavo::VideoProjectRestore
