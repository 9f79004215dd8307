/*
 * Turns the annotations that play a video file into the records the object compositor takes. An
 * annotation with a smart payload also has it parsed as a project, whose annotations and framing
 * go into the record unless that project plays the same file. A payload that fails to parse is
 * logged and costs the record only its nested part, so the object itself stays in the result.
 */
#include "video/fcpxml/VideoObjectInfos.h"

#include "platform/DebugLog.h"
#include "video/model/VideoProject.h"

#include <QDir>
#include <QFileInfo>
#include <exception>

namespace pictavo {

namespace {

// Makes two spellings of one file compare equal: "/a/b/../c.mp4" becomes "/a/c.mp4". This works on
// the text of the path, so symbolic links are not followed.
QString standardPath(const QString &path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool isOwnFootage(const VideoProject &project, const QString &source) {
    const QString own = standardPath(source);
    for (const Annotation &a : project.annotations)
        if (!a.videoObjectPath.isEmpty() && standardPath(a.videoObjectPath) == own)
            return true;
    return false;
}

} // namespace

std::vector<VideoObjectInfo> videoObjectInfos(const std::vector<Annotation> &annotations) {
    std::vector<VideoObjectInfo> out;
    for (std::size_t i = 0; i < annotations.size(); ++i) {
        const Annotation &a = annotations[i];
        if (a.videoObjectPath.isEmpty())
            continue;
        VideoObjectInfo o;
        // Position in the whole annotation list, not among the objects: a video behind one shape
        // gets index 1 even as the first record.
        o.index = static_cast<std::int64_t>(i);
        o.path = a.videoObjectPath.toStdString();
        o.srcIn = a.videoSrcIn;
        o.srcOut = a.videoSrcOut;
        o.tIn = a.animTIn;
        o.tOut = a.animTOut;
        if (a.smartPayload) {
            try {
                const VideoProject project = VideoProject::fromJsonText(
                    std::string_view(a.smartPayload->constData(), a.smartPayload->size()));
                if (!isOwnFootage(project, a.videoObjectPath)) {
                    o.nested = project.annotations;
                    if (project.framing) {
                        CanvasFraming framing;
                        framing.applyFramingState(*project.framing);
                        o.framing = framing;
                    }
                }
            } catch (const std::exception &e) {
                DebugLog::log(std::string("video object payload not read: ") + e.what());
            }
        }
        out.push_back(std::move(o));
    }
    return out;
}

} // namespace pictavo
