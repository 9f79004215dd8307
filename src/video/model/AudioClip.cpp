/*
 * Writes an audio clip to JSON, reads it back and finds the name to show for it. Several members
 * are written only when they differ from a fixed value, and the reader gives a missing key the
 * member's default, so a round trip relies on the two being equal.
 */
#include "video/model/AudioClip.h"

#include "video/model/ProjectCoding.h"

namespace pictavo {

using projectcoding::OJson;

QString AudioClip::name() const {
    if (!customName.isEmpty())
        return customName;
    // "drums/loop.wav" gives "loop.wav". Without a slash lastIndexOf returns -1, so mid starts at
    // 0 and the whole path is the name.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

OJson AudioClip::toJson() const {
    using projectcoding::number;
    OJson o = OJson::object();
    o["path"] = path.toStdString();
    o["start"] = number(start, "start");
    o["duration"] = number(duration, "duration");
    if (srcIn != 0)
        o["srcIn"] = number(srcIn, "srcIn");
    o["volume"] = number(volume, "volume");
    o["fadeIn"] = number(fadeIn, "fadeIn");
    o["fadeOut"] = number(fadeOut, "fadeOut");
    o["muted"] = muted;
    if (!customName.isEmpty())
        o["customName"] = customName.toStdString();
    if (locked)
        o["locked"] = true;
    if (hidden)
        o["hidden"] = true;
    // A height of 20 is left out, so changing the default of rowH would also change clips already
    // saved at 20.
    if (rowH != 20)
        o["rowH"] = number(rowH, "rowH");
    if (linkGroup != 0)
        o["linkGroup"] = linkGroup;
    return o;
}

AudioClip AudioClip::fromJson(const nlohmann::json &v) {
    using namespace jsonread;
    requireObject(v, "");
    AudioClip c;
    // The path is the one key read through required; the others may be absent.
    c.path = text(required(v, "path"), "path");
    c.start = optNumber(v, "start").value_or(c.start);
    c.duration = optNumber(v, "duration").value_or(c.duration);
    c.srcIn = optNumber(v, "srcIn").value_or(c.srcIn);
    c.volume = optNumber(v, "volume").value_or(c.volume);
    c.fadeIn = optNumber(v, "fadeIn").value_or(c.fadeIn);
    c.fadeOut = optNumber(v, "fadeOut").value_or(c.fadeOut);
    c.muted = optBoolean(v, "muted").value_or(c.muted);
    if (const auto *n = find(v, "customName"))
        c.customName = text(*n, "customName");
    c.locked = optBoolean(v, "locked").value_or(c.locked);
    c.hidden = optBoolean(v, "hidden").value_or(c.hidden);
    c.rowH = optNumber(v, "rowH").value_or(c.rowH);
    c.linkGroup = optInteger(v, "linkGroup").value_or(c.linkGroup);
    return c;
}

} // namespace pictavo
