/*
 * Swaps the document inside a PNG for a draft and back by rewriting its text chunks, leaving the
 * image data as it is. Stashing saves the current Description chunk as text in a second entry,
 * embeds the draft, then writes that entry into the result. Unstashing decodes the entry, drops it
 * together with the draft's Description and puts the saved chunk back. Entries count only when
 * their checksum matches.
 */
#include "editor/document/DraftStashPng.h"

#include "document/payload/PNGSidecar.h"
#include "foundation/Base64.h"
#include "platform/PngChunks.h"
#include "platform/PngText.h"

#include <string>
#include <string_view>

namespace pictavo::DraftStashPng {

namespace {

// The kept entry's text: "none", or the chunk type, a colon and the chunk's bytes in base64.
constexpr std::string_view kDraftKeptNothing = "none";

// A view without a copy: the byte array must outlive it.
std::string_view draftStashBytes(const QByteArray &b) {
    return {b.constData(), std::size_t(b.size())};
}

bool isDraftKeptEntry(const pngchunks::Chunk &c) {
    return c.type == "tEXt" && pngchunks::textKeyword(c) == keyword;
}

bool isDraftDescription(const pngchunks::Chunk &c) {
    return pngchunks::textKeyword(c) == PNGSidecar::keyword;
}

// The text of the kept entry (after its keyword and NUL).
std::string_view draftKeptText(const pngchunks::Chunk &c) {
    // Only for chunks that passed isDraftKeptEntry. The keyword has 20 characters, so the text
    // starts at offset 21, after the NUL.
    return c.data.substr(std::string_view(keyword).size() + 1);
}

// The chunk type is stored too, because tEXt, zTXt and iTXt lay out their bytes differently. A
// Description with a wrong checksum is skipped.
std::string draftKeptTextFor(const std::vector<pngchunks::Chunk> &chunks) {
    for (const auto &c : chunks)
        if (isDraftDescription(c) && pngchunks::crcMatches(c))
            return std::string(c.type) + ":" +
                   Base64::encode(QByteArray(c.data.data(), qsizetype(c.data.size())));
    return std::string(kDraftKeptNothing);
}

// `chunks` written out with `insert` (whole chunks) placed before the first image data chunk
// and the chunks `drop` names left out.
template <class Drop>
QByteArray rebuildDraftPng(const std::vector<pngchunks::Chunk> &chunks, const std::string &insert,
                           Drop drop) {
    std::string out("\x89PNG\r\n\x1a\n", 8);
    bool inserted = false;
    for (const auto &c : chunks) {
        if (drop(c))
            continue;
        // A PNG may split its image data over several IDAT chunks; the flag keeps the insertion to
        // the first.
        if (!inserted && c.type == "IDAT") {
            out += insert;
            inserted = true;
        }
        out.append(c.whole);
    }
    return QByteArray::fromStdString(out);
}

} // namespace

QByteArray stash(const QByteArray &file, const EditablePayload &draft) {
    // The earlier document has to be read before embedding, since afterwards the Description holds
    // the draft.
    const auto before = pngchunks::parse(draftStashBytes(file));
    std::string kept = std::string(kDraftKeptNothing);
    if (before) {
        bool found = false;
        for (const auto &c : *before)
            if (isDraftKeptEntry(c) && pngchunks::crcMatches(c)) {
                kept = std::string(draftKeptText(c));
                found = true;
                break;
            }
        if (!found)
            kept = draftKeptTextFor(*before);
    }
    const QByteArray embedded = PNGSidecar::embedOrThrow(draft, file);
    const auto after = pngchunks::parse(draftStashBytes(embedded));
    if (!after)
        return embedded; // cannot happen: embedding writes a sound PNG
    std::string entry(keyword);
    // The NUL separates keyword and text in a tEXt chunk; it is pushed singly because appending a
    // C string would stop at it.
    entry.push_back('\0');
    entry += kept;
    std::string chunk;
    pngchunks::append(chunk, "tEXt", entry);
    // Old kept entries are dropped even when damaged, so that only the new one remains.
    return rebuildDraftPng(*after, chunk,
                           [](const pngchunks::Chunk &c) { return isDraftKeptEntry(c); });
}

bool hasKeptDocument(const QByteArray &file) {
    const auto chunks = pngchunks::parse(draftStashBytes(file));
    if (!chunks)
        return false;
    // An entry saying "none" counts too: unstash can then restore the file to having no document.
    for (const auto &c : *chunks)
        if (isDraftKeptEntry(c) && pngchunks::crcMatches(c))
            return true;
    return false;
}

std::optional<QByteArray> unstash(const QByteArray &file) {
    const auto chunks = pngchunks::parse(draftStashBytes(file));
    if (!chunks)
        return std::nullopt;
    std::optional<std::string_view> text;
    for (const auto &c : *chunks)
        if (isDraftKeptEntry(c) && pngchunks::crcMatches(c)) {
            text = draftKeptText(c);
            break;
        }
    if (!text)
        return std::nullopt;
    std::string insert;
    if (*text != kDraftKeptNothing) {
        const std::size_t colon = text->find(':');
        // Chunk types have four letters, as in "tEXt:" followed by base64, so the colon must be at
        // index 4. A missing colon gives npos and fails the same test.
        if (colon != 4)
            return std::nullopt;
        const std::string_view type = text->substr(0, 4);
        if (type != "tEXt" && type != "zTXt" && type != "iTXt")
            return std::nullopt;
        const auto data = Base64::decode(text->substr(5), PngText::maxTextBytes + 80);
        if (!data)
            return std::nullopt;
        pngchunks::append(insert, type, draftStashBytes(*data));
    }
    // The filter sees only the chunks already in the file, so the restored Description in `insert`
    // is not dropped with the draft's.
    return rebuildDraftPng(*chunks, insert, [](const pngchunks::Chunk &c) {
        return isDraftKeptEntry(c) || isDraftDescription(c);
    });
}

} // namespace pictavo::DraftStashPng
