#include "document/payload/VideoExternalState.h"

#include "document/CodingSupport.h"
#include "foundation/EncodeError.h"
#include "foundation/JsonWrite.h"
#include "platform/DebugLog.h"

namespace pictavo {

namespace {
// A removed range is [start, end] in seconds; the clip list is bounded like every list.
std::vector<std::vector<double>> readRanges(const nlohmann::json &v, std::string_view key) {
    return coding::readList<std::vector<double>>(
        v, key,
        [](const nlohmann::json &e, const std::string &k) { return coding::readNumbers(e, k); });
}

// Every key, "audioClips" first and empty: the clips are added by the caller.
nlohmann::ordered_json recordWithoutClips(const VideoExternalState &s) {
    nlohmann::ordered_json j;
    j["audioClips"] = nlohmann::ordered_json::array();
    j["trimIn"] = jsonwrite::finite(s.trimIn, "trimIn");
    j["trimOut"] = jsonwrite::finite(s.trimOut, "trimOut");
    auto ranges = nlohmann::ordered_json::array();
    for (const auto &r : s.removedRanges)
        ranges.push_back(coding::numbers(r, "removedRanges"));
    j["removedRanges"] = std::move(ranges);
    j["masterVolume"] = jsonwrite::finite(s.masterVolume, "masterVolume");
    j["baseVideoLinkGroup"] = s.baseVideoLinkGroup;
    j["reversed"] = s.reversed;
    if (s.baseHidden)
        j["baseHidden"] = *s.baseHidden;
    if (s.baseVolume)
        j["baseVolume"] = jsonwrite::finite(*s.baseVolume, "baseVolume");
    return j;
}

} // namespace

nlohmann::ordered_json VideoExternalState::toJson() const {
    nlohmann::ordered_json j = recordWithoutClips(*this);
    auto &clips = j["audioClips"];
    // Converted value by value (the keys in the stored objects' order), never through text.
    for (const auto &c : audioClips)
        clips.push_back(nlohmann::ordered_json(c));
    return j;
}

VideoExternalState VideoExternalState::fromJson(const nlohmann::json &v) {
    using namespace jsonread;
    requireObject(v, "");
    VideoExternalState s;
    s.audioClips = coding::readList<nlohmann::json>(
        required(v, "audioClips"), "audioClips", [](const nlohmann::json &e, const std::string &k) {
            requireObject(e, k);
            return e;
        });
    s.trimIn = number(required(v, "trimIn"), "trimIn");
    s.trimOut = number(required(v, "trimOut"), "trimOut");
    s.removedRanges = readRanges(required(v, "removedRanges"), "removedRanges");
    s.masterVolume = number(required(v, "masterVolume"), "masterVolume");
    s.baseVideoLinkGroup = integer(required(v, "baseVideoLinkGroup"), "baseVideoLinkGroup");
    s.reversed = boolean(required(v, "reversed"), "reversed");
    s.baseHidden = optBoolean(v, "baseHidden");
    s.baseVolume = optNumber(v, "baseVolume");
    return s;
}

std::optional<QByteArray> VideoExternalState::data() const {
    try {
        // toJson().dump(), written without the clips' ordered copies: a snapshot is taken on
        // every edit, and each clip's own text is what its copy would write (the same keys in
        // the same order).
        std::string text = recordWithoutClips(*this).dump();
        static constexpr std::string_view head = "{\"audioClips\":[]";
        std::string clips;
        for (const auto &c : audioClips) {
            if (!clips.empty())
                clips.push_back(',');
            clips += c.dump();
        }
        text.insert(head.size() - 1, clips);
        return QByteArray::fromStdString(text);
    } catch (const EncodeError &e) {
        DebugLog::log(std::string("VideoExternalState: not encodable: ") + e.what());
        return std::nullopt;
    }
}

std::optional<VideoExternalState> VideoExternalState::fromData(const QByteArray &bytes) {
    const auto j = nlohmann::json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (j.is_discarded()) {
        DebugLog::log("VideoExternalState: not JSON");
        return std::nullopt;
    }
    try {
        return fromJson(j);
    } catch (const DecodeError &e) {
        DebugLog::log(std::string("VideoExternalState: ") + e.what());
        return std::nullopt;
    }
}

} // namespace pictavo
