/*
 * Interprets the blank base's list of numbers and maps the whole project to and from JSON. The
 * blank getters read blankBase by position after checking its length, and blankBaseOf() builds the
 * same layout. toJson() and fromJson() mirror each other key by key: a new member needs a line in
 * both, and the default tested on writing must equal its initialiser, or an omitted value comes
 * back changed.
 */
#include "video/model/VideoProject.h"

#include "video/model/ProjectCoding.h"

#include <cmath>

namespace pictavo {

using projectcoding::OJson;

QSizeF VideoProject::blankSize() const {
    // isBlank() guarantees at least three entries, which makes indexes 0 to 2 valid here and in
    // blankDuration().
    if (!isBlank())
        return {0, 0};
    return {blankBase[0], blankBase[1]};
}

double VideoProject::blankDuration() const {
    return isBlank() ? blankBase[2] : 0;
}

Color VideoProject::blankColor() const {
    // Indexes 3 to 6 need seven entries. A list of three to six numbers is still a blank base,
    // only a transparent one.
    if (blankBase.size() < 7)
        return Color::rgba(0, 0, 0, 0);
    return Color::rgba(blankBase[3], blankBase[4], blankBase[5], blankBase[6]);
}

std::vector<double> VideoProject::blankBaseOf(QSizeF size, double durationSafe,
                                              const Color &color) {
    std::vector<double> out{size.width(), size.height(), durationSafe};
    // A non-finite component kept in the list would make numbers() throw later and stop the whole
    // project from being written.
    const bool convertible = std::isfinite(color.red) && std::isfinite(color.green) &&
                             std::isfinite(color.blue) && std::isfinite(color.alpha);
    // Size 1920 × 1080, 5 s and colour (1, 0, 0, 1) give [1920, 1080, 5, 1, 0, 0, 1]; with alpha 0
    // the list ends after the 5.
    if (convertible && color.alpha > 0)
        out.insert(out.end(), {color.red, color.green, color.blue, color.alpha});
    return out;
}

OJson VideoProject::toJson() const {
    using projectcoding::number;
    using projectcoding::numberLists;
    // An ordered object keeps insertion order, so the order of the assignments below is the order
    // of the keys in the text.
    OJson o = OJson::object();
    OJson list = OJson::array();
    for (const auto &a : annotations)
        list.push_back(a.toJson());
    // Written even when empty, unlike the other lists.
    o["annotations"] = std::move(list);
    o["trimIn"] = number(trimIn, "trimIn");
    o["trimOut"] = number(trimOut, "trimOut");
    if (!audioClips.empty()) {
        OJson clipsJson = OJson::array();
        for (const auto &c : audioClips)
            clipsJson.push_back(c.toJson());
        o["audioClips"] = std::move(clipsJson);
    }
    // Written as held: neither sorted nor merged, so malformed entries survive a round trip as
    // long as their numbers are finite.
    if (!removedRanges.empty())
        o["removedRanges"] = numberLists(removedRanges, "removedRanges");
    // An exact comparison will do, since only the default itself may be skipped. NaN differs from
    // 1 as well, so it reaches number() and is refused instead of being silently dropped.
    if (masterVolume != 1)
        o["masterVolume"] = number(masterVolume, "masterVolume");
    // The integer members need no finite check and are assigned directly.
    if (baseVideoLinkGroup != 0)
        o["baseVideoLinkGroup"] = baseVideoLinkGroup;
    if (!transitions.empty()) {
        OJson t = OJson::array();
        for (const auto &tr : transitions)
            t.push_back(tr.toJson());
        o["transitions"] = std::move(t);
    }
    if (reversed)
        o["reversed"] = true;
    if (cardLayerIndex != 0)
        o["cardLayerIndex"] = cardLayerIndex;
    if (baseMuted)
        o["baseMuted"] = true;
    if (baseVolume != 1)
        o["baseVolume"] = number(baseVolume, "baseVolume");
    if (colorBrightness != 0)
        o["colorBrightness"] = number(colorBrightness, "colorBrightness");
    if (colorContrast != 1)
        o["colorContrast"] = number(colorContrast, "colorContrast");
    if (colorSaturation != 1)
        o["colorSaturation"] = number(colorSaturation, "colorSaturation");
    if (colorTemperature != 0)
        o["colorTemperature"] = number(colorTemperature, "colorTemperature");
    if (!clips.empty()) {
        OJson c = OJson::array();
        for (const auto &clip : clips)
            c.push_back(clip.toJson());
        o["clips"] = std::move(c);
    }
    if (!baseVolumeEnvelope.empty())
        o["baseVolumeEnvelope"] = numberLists(baseVolumeEnvelope, "baseVolumeEnvelope");
    // Tested for emptiness, not with isBlank(), so a list too short to be a blank base is
    // preserved too.
    if (!blankBase.empty())
        o["blankBase"] = projectcoding::numbers(blankBase, "blankBase");
    if (!colorCurve.empty())
        o["colorCurve"] = numberLists(colorCurve, "colorCurve");
    // Written whenever present, even if its content equals a default FramingState; absent and
    // default stay distinct.
    if (framing)
        o["framing"] = framing->toJson();
    if (baseHidden)
        o["baseHidden"] = true;
    return o;
}

std::string VideoProject::toJsonText() const {
    // Without an indent dump() gives a single line. It throws nlohmann's own exception for a
    // string that is not valid UTF-8, so callers have that to handle besides EncodeError.
    return toJson().dump();
}

VideoProject VideoProject::fromJson(const nlohmann::json &v) {
    using namespace jsonread;
    using projectcoding::readList;
    using projectcoding::readNumberLists;
    requireObject(v, "");
    // Missing keys keep the initialisers of this local. An exception from any reader below
    // abandons it, so no half-read project gets out.
    VideoProject p;
    if (const auto *a = find(v, "annotations"))
        p.annotations = Annotation::listFromJson(*a, "annotations");
    // Falling back to the member's own value keeps each default in one place, the struct.
    p.trimIn = optNumber(v, "trimIn").value_or(p.trimIn);
    p.trimOut = optNumber(v, "trimOut").value_or(p.trimOut);
    // readList() adds the position to errors: a clip without "path" at index 1 is reported from
    // audioClips[1].
    if (const auto *a = find(v, "audioClips"))
        p.audioClips = readList<AudioClip>(*a, "audioClips", AudioClip::fromJson);
    if (const auto *r = find(v, "removedRanges"))
        p.removedRanges = readNumberLists(*r, "removedRanges");
    p.masterVolume = optNumber(v, "masterVolume").value_or(p.masterVolume);
    p.baseVideoLinkGroup = optInteger(v, "baseVideoLinkGroup").value_or(p.baseVideoLinkGroup);
    if (const auto *t = find(v, "transitions"))
        p.transitions = readList<VideoTransition>(*t, "transitions", VideoTransition::fromJson);
    p.reversed = optBoolean(v, "reversed").value_or(p.reversed);
    p.cardLayerIndex = optInteger(v, "cardLayerIndex").value_or(p.cardLayerIndex);
    p.baseMuted = optBoolean(v, "baseMuted").value_or(p.baseMuted);
    p.baseVolume = optNumber(v, "baseVolume").value_or(p.baseVolume);
    p.colorBrightness = optNumber(v, "colorBrightness").value_or(p.colorBrightness);
    p.colorContrast = optNumber(v, "colorContrast").value_or(p.colorContrast);
    p.colorSaturation = optNumber(v, "colorSaturation").value_or(p.colorSaturation);
    p.colorTemperature = optNumber(v, "colorTemperature").value_or(p.colorTemperature);
    if (const auto *c = find(v, "clips"))
        p.clips = readList<VideoClip>(*c, "clips", VideoClip::fromJson);
    if (const auto *e = find(v, "baseVolumeEnvelope"))
        p.baseVolumeEnvelope = readNumberLists(*e, "baseVolumeEnvelope");
    if (const auto *b = find(v, "blankBase"))
        p.blankBase = projectcoding::readNumbers(*b, "blankBase");
    if (const auto *c = find(v, "colorCurve"))
        p.colorCurve = readNumberLists(*c, "colorCurve");
    if (const auto *f = find(v, "framing"))
        p.framing = nested("framing", [&] { return FramingState::fromJson(*f); });
    p.baseHidden = optBoolean(v, "baseHidden").value_or(p.baseHidden);
    return p;
}

VideoProject VideoProject::fromJsonText(std::string_view text) {
    // A syntax error leaves as nlohmann's type; VideoProjectStore::decode() is the entry that
    // turns it into a VideoProjectError.
    return fromJson(nlohmann::json::parse(text));
}

} // namespace pictavo
