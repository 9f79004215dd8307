/*
 * Builds the JSON replies for audio clips: the list asks the source for its clips and numbers them
 * from 0, and each entry derives its file name, end times and display name from the clip's fields.
 */
#include "document/payload/AudioClipDict.h"

namespace pictavo::AudioClipDict {

QString lastPathComponent(const QString &path) {
    qsizetype end = path.size();
    // Stopping at one character keeps the root: "//" becomes "/", while "/a/b//" gives "b".
    while (end > 1 && path[end - 1] == u'/')
        --end;
    const QString trimmed = path.left(end);
    if (trimmed == QLatin1String("/"))
        return trimmed;
    return trimmed.mid(trimmed.lastIndexOf(u'/') + 1);
}

nlohmann::ordered_json of(const AudioClipFields &clip, std::int64_t index) {
    const QString file = lastPathComponent(clip.path);
    const QString name = clip.customName.isEmpty() ? file : clip.customName;
    nlohmann::ordered_json d;
    d["index"] = index;
    d["path"] = file.toStdString();
    d["fullPath"] = clip.path.toStdString();
    d["name"] = name.toStdString();
    d["start"] = clip.start;
    d["duration"] = clip.duration;
    // Start 10, duration 4 and srcIn 2 give end 14 and srcOut 6.
    d["end"] = clip.start + clip.duration;
    d["srcIn"] = clip.srcIn;
    d["srcOut"] = clip.srcIn + clip.duration;
    d["volume"] = clip.volume;
    d["fadeIn"] = clip.fadeIn;
    d["fadeOut"] = clip.fadeOut;
    d["muted"] = clip.muted;
    d["locked"] = clip.locked;
    d["hidden"] = clip.hidden;
    d["linkGroup"] = clip.linkGroup;
    return d;
}

std::optional<nlohmann::ordered_json> list(const AudioClipSource &source) {
    // Calling an empty std::function would throw; an installed source without clips gives an empty
    // array instead.
    if (!source.clips)
        return std::nullopt;
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    std::int64_t index = 0;
    for (const AudioClipFields &clip : source.clips())
        out.push_back(of(clip, index++));
    return out;
}

} // namespace pictavo::AudioClipDict
