#include "document/payload/PNGSidecarJson.h"

#include "document/payload/EditablePayload.h"
#include "document/payload/SidecarError.h"
#include "foundation/Base64.h"
#include "foundation/EncodeError.h"

#include <algorithm>
#include <cstring>
#include <nlohmann/json.hpp>
#include <vector>

namespace pictavo::sidecarjson {

namespace {

using Reason = SidecarError::Reason;

// The two fields that hold images: most of a document's text is their base64.
constexpr std::string_view kImageKeys[] = {"baseImagePNG", "baseImageOriginalPNG"};

// Where the value of one member of a JSON object lies: for a string, its content between the
// quotes; for any other value, the whole value.
struct Member {
    std::string_view key;
    std::size_t begin = 0;
    std::size_t end = 0;
    bool plainString = false;
};

bool isJsonSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

void skipSpace(std::string_view t, std::size_t &i) {
    while (i < t.size() && isJsonSpace(t[i]))
        ++i;
}

// True when `s` holds printable ASCII and no backslash: JSON reads such a string as it stands.
bool standsAsIs(std::string_view s) {
    unsigned bad = 0;
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        bad |= unsigned(c < 0x20) | unsigned(c > 0x7e) | unsigned(c == '\\');
    }
    return bad == 0;
}

// Moves `i` from an opening quote past the closing one; `plain` tells whether the string
// stands as it is (standsAsIs). False when the text ends first.
bool skipString(std::string_view t, std::size_t &i, bool &plain) {
    const std::size_t start = ++i;
    for (std::size_t from = start;;) {
        const void *q = std::memchr(t.data() + from, '"', t.size() - from);
        if (!q)
            return false;
        const std::size_t quote = static_cast<const char *>(q) - t.data();
        std::size_t backslashes = 0;
        while (quote - backslashes > start && t[quote - backslashes - 1] == '\\')
            ++backslashes;
        if (backslashes % 2 == 0) {
            plain = standsAsIs(t.substr(start, quote - start));
            i = quote + 1;
            return true;
        }
        from = quote + 1;
    }
}

// Moves `i` past one value that is not a string.
bool skipValue(std::string_view t, std::size_t &i) {
    if (t[i] != '{' && t[i] != '[') { // a number or a literal
        const std::size_t start = i;
        while (i < t.size() && !isJsonSpace(t[i]) && t[i] != ',' && t[i] != '}' && t[i] != ']')
            ++i;
        return i > start;
    }
    int depth = 0;
    while (i < t.size()) {
        const char c = t[i];
        if (c == '"') {
            bool plain = false;
            if (!skipString(t, i, plain))
                return false;
            continue;
        }
        ++i;
        if (c == '{' || c == '[') {
            ++depth;
        } else if ((c == '}' || c == ']') && --depth == 0) {
            return true;
        }
    }
    return false;
}

// The members of the JSON object `t`, found without decoding their values: strings are
// skipped by looking for their closing quote, which runs at memory speed over the megabytes of
// an image's base64. None when `t` does not look like one object whose keys stand as they are;
// the JSON parser has the last word on its validity.
std::optional<std::vector<Member>> objectMembers(std::string_view t) {
    std::vector<Member> members;
    std::size_t i = 0;
    skipSpace(t, i);
    if (i == t.size() || t[i++] != '{')
        return std::nullopt;
    skipSpace(t, i);
    if (i < t.size() && t[i] == '}') {
        ++i;
    } else {
        while (true) {
            bool plain = false;
            if (i == t.size() || t[i] != '"')
                return std::nullopt;
            const std::size_t keyStart = i + 1;
            if (!skipString(t, i, plain) || !plain)
                return std::nullopt;
            Member m{t.substr(keyStart, i - 1 - keyStart)};
            skipSpace(t, i);
            if (i == t.size() || t[i++] != ':')
                return std::nullopt;
            skipSpace(t, i);
            if (i == t.size())
                return std::nullopt;
            m.begin = i;
            if (t[i] == '"') {
                if (!skipString(t, i, m.plainString))
                    return std::nullopt;
                m.begin += 1;
                m.end = i - 1;
            } else {
                if (!skipValue(t, i))
                    return std::nullopt;
                m.end = i;
            }
            members.push_back(m);
            skipSpace(t, i);
            if (i < t.size() && t[i] == ',') {
                ++i;
                skipSpace(t, i);
                continue;
            }
            if (i < t.size() && t[i] == '}') {
                ++i;
                break;
            }
            return std::nullopt;
        }
    }
    skipSpace(t, i);
    if (i != t.size())
        return std::nullopt;
    return members;
}

// The image members of an object's members: those whose value is a string that stands as it is
// and whose key appears once (a JSON parser keeps only one of repeated keys).
std::vector<Member> imageMembers(const std::vector<Member> &members) {
    std::vector<Member> found;
    for (const std::string_view key : kImageKeys) {
        const Member *only = nullptr;
        int count = 0;
        for (const Member &m : members)
            if (m.key == key) {
                only = &m;
                ++count;
            }
        if (count == 1 && only->plainString)
            found.push_back(*only);
    }
    std::sort(found.begin(), found.end(),
              [](const Member &a, const Member &b) { return a.begin < b.begin; });
    return found;
}

} // namespace

DescriptionText::DescriptionText(const EditablePayload &payload) {
    // The JSON writer would check the images' base64 a character at a time, and it is most of
    // the text: the rest is written without the images, and their base64 goes into the empty
    // strings left for them as the text is made.
    EditablePayload shell = payload;
    shell.baseImagePNG.clear();
    if (shell.baseImageOriginalPNG)
        shell.baseImageOriginalPNG->clear();
    try {
        json_ = shell.toJsonText();
    } catch (const EncodeError &e) {
        throw SidecarError(Reason::payloadNotWritable, e.what());
    }
    const auto members = objectMembers(json_);
    const auto images = members ? imageMembers(*members) : std::vector<Member>{};
    if (images.size() != (payload.baseImageOriginalPNG ? 2u : 1u)) {
        json_ = payload.toJsonText(); // not the shape expected: the writer does it all
        parts_.push_back({0, json_.size(), {}});
        jsonSize_ = json_.size();
        return;
    }
    std::size_t at = 0;
    for (const Member &m : images) {
        parts_.push_back({at, m.begin, {}});
        parts_.push_back(
            {m.begin, m.begin,
             m.key == kImageKeys[0] ? payload.baseImagePNG : *payload.baseImageOriginalPNG});
        at = m.end;
    }
    parts_.push_back({at, json_.size(), {}});
    for (const Part &part : parts_)
        jsonSize_ += part.end - part.begin + (part.image.size() + 2) / 3 * 4;
}

std::size_t DescriptionText::size() const {
    return (jsonSize_ + 2) / 3 * 4;
}

void DescriptionText::write(const std::function<void(std::string_view)> &sink) const {
    // The JSON is gathered in blocks whose length is a multiple of 3, so that each block's base64
    // stands alone; images are added a slice of base64 at a time.
    constexpr std::size_t kBlock = 3 * 16384;
    constexpr std::size_t kImageSlice = 3 * 12288;
    std::string pending;
    pending.reserve(2 * kBlock);
    auto flush = [&](bool last) {
        const std::size_t n = last ? pending.size() : pending.size() / 3 * 3;
        if (n == 0)
            return;
        sink(Base64::encode(QByteArray::fromRawData(pending.data(), static_cast<qsizetype>(n))));
        pending.erase(0, n);
    };
    auto add = [&](std::string_view json) {
        while (!json.empty()) {
            const std::size_t n = std::min(json.size(), kBlock);
            pending.append(json.substr(0, n));
            json.remove_prefix(n);
            if (pending.size() >= kBlock)
                flush(false);
        }
    };
    for (const Part &part : parts_) {
        add(std::string_view(json_).substr(part.begin, part.end - part.begin));
        for (qsizetype at = 0; at < part.image.size(); at += kImageSlice)
            add(Base64::encode(
                QByteArray::fromRawData(part.image.constData() + at,
                                        std::min<qsizetype>(kImageSlice, part.image.size() - at))));
    }
    flush(true);
}

std::string DescriptionText::whole() const {
    std::string text;
    text.reserve(size());
    write([&](std::string_view piece) { text.append(piece); });
    return text;
}

// The JSON value of a document's text; discarded when it is not JSON. The image strings are
// cut out before parsing (the parser would go through them a character at a time) and put back
// as they are, which is what parsing them would give: they hold printable ASCII and no escape.
nlohmann::json parseDocument(std::string_view text) {
    const auto members = objectMembers(text);
    const auto images = members ? imageMembers(*members) : std::vector<Member>{};
    if (images.empty())
        return nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    std::string rest;
    std::size_t at = 0;
    for (const Member &m : images) {
        rest.append(text.substr(at, m.begin - at));
        at = m.end;
    }
    rest.append(text.substr(at));
    nlohmann::json j = nlohmann::json::parse(rest, nullptr, false);
    if (j.is_object())
        for (const Member &m : images)
            j[std::string(m.key)] = std::string(text.substr(m.begin, m.end - m.begin));
    return j;
}

} // namespace pictavo::sidecarjson
