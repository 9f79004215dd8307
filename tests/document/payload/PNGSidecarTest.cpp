/*
 * Exercises PNGSidecar from both ends: a document is embedded into an image or encoded with its
 * pixels, then extracted and compared with the one that went in. Helpers at the top build PNG
 * files chunk by chunk, so that tests can supply animation, interlacing, broken image data or
 * other text chunk forms with correct checksums. The fixture supplies a small PNG and a document
 * around it, and the expected Description text is computed separately from the document's JSON.
 * Further tests damage or truncate files, and check which error is thrown and that the
 * non-throwing embed hands its input back.
 */
#include "PayloadTestSupport.h"

#include "document/payload/FramingState.h"
#include "document/payload/PNGSidecar.h"
#include "document/payload/SidecarError.h"
#include "foundation/Base64.h"
#include "platform/DebugLog.h"
#include "platform/PngChunks.h"
#include "platform/PngText.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace pictavo;

namespace {

// The view borrows the array's bytes, so the array must outlive it and stay unmodified while the
// view is in use.
std::string_view view(const QByteArray &b) {
    return {b.constData(), static_cast<std::size_t>(b.size())};
}

// A file that does not parse gives an empty list rather than a failure. Callers that take front()
// therefore need a PNG known to parse.
std::vector<pngchunks::Chunk> chunksOf(const QByteArray &png) {
    auto chunks = pngchunks::parse(view(png));
    return chunks ? *chunks : std::vector<pngchunks::Chunk>{};
}

// Most significant byte first, the order PNG uses for its integers: 40 becomes 00 00 00 28 in hex.
// The braces build the string from four characters, so zero bytes do not end it.
std::string be32(std::uint32_t v) {
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// qCompress puts the uncompressed length in four bytes before the zlib stream. PNG chunks hold the
// bare stream, so those four are cut off.
std::string zlib(const std::string &text) {
    const QByteArray z = qCompress(QByteArray::fromStdString(text), 6);
    return z.mid(4).toStdString();
}

// A failed write is recorded as a test failure, but the function still returns, so the caller goes
// on with whatever bytes were written.
QByteArray encoded(const QImage &image, const char *format) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image))
        ADD_FAILURE() << "cannot write " << format << ": " << writer.errorString().toStdString();
    return out;
}

// An animated PNG of two frames of the same size: the first one is the default image.
QByteArray animatedPng(const QByteArray &first, const QByteArray &second) {
    const auto a = chunksOf(first);
    const auto b = chunksOf(second);
    const auto dims = PngText::dimensions(view(first)).value();
    // The fcTL fields in order: sequence number, width, height, x and y offset 0, a delay of 1/10
    // second, then dispose and blend mode 0. That is five numbers of 4 bytes and 6 more bytes, 26
    // in all.
    auto frameControl = [&](std::uint32_t seq) {
        return be32(seq) + be32(dims.first) + be32(dims.second) + be32(0) + be32(0) +
               std::string{0, 1, 0, 10, 0, 0};
    };
    std::string out("\x89PNG\r\n\x1a\n", 8);
    out.append(a.front().whole); // IHDR
    // Two frames, and a play count of 0, which means looping without end.
    pngchunks::append(out, "acTL", be32(2) + be32(0));
    // A frame control chunk ahead of the IDAT chunks makes the default image the first frame of
    // the animation.
    pngchunks::append(out, "fcTL", frameControl(0));
    for (const auto &c : a)
        if (c.type == "IDAT")
            out.append(c.whole);
    pngchunks::append(out, "fcTL", frameControl(1));
    // fdAT data begins with a sequence number from the same count as the fcTL chunks, so the
    // numbers run 0, 1, 2 through the file. The second image's compressed data follows, joined
    // into one chunk.
    std::string frameData = be32(2);
    for (const auto &c : b)
        if (c.type == "IDAT")
            frameData.append(c.data);
    pngchunks::append(out, "fdAT", frameData);
    pngchunks::append(out, "IEND", "");
    return QByteArray::fromStdString(out);
}

// `png` with its image data replaced by one IDAT chunk of `data` (with a correct checksum).
QByteArray withImageData(const QByteArray &png, const std::string &data) {
    std::string out("\x89PNG\r\n\x1a\n", 8);
    // The new chunk takes the place of the first IDAT and the later ones are dropped. Since append
    // computes the checksum, a reader can only object to the data itself.
    bool written = false;
    for (const auto &c : chunksOf(png)) {
        if (c.type != "IDAT") {
            out.append(c.whole);
        } else if (!written) {
            pngchunks::append(out, "IDAT", data);
            written = true;
        }
    }
    return QByteArray::fromStdString(out);
}

// An interlaced (Adam7) 8-bit RGBA PNG of `image`'s pixels: every row unfiltered.
QByteArray interlacedPng(const QImage &image) {
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    const int w = rgba.width(), h = rgba.height();
    // Where a pass starts in the image and how far it steps in x and y.
    struct Pass {
        int x0, y0, dx, dy;
    };
    const Pass passes[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                           {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    std::string raw;
    for (const Pass &pass : passes) {
        // A pass without columns contributes nothing, not even filter bytes. For an image 1 pixel
        // wide this skips the passes starting at x 4, 2 and 1; passes without rows end in the loop
        // below by themselves.
        if (pass.x0 >= w)
            continue;
        for (int y = pass.y0; y < h; y += pass.dy) {
            // Each row of a pass starts with its filter type, 0 for none. In a 21 x 13 image the
            // first pass takes columns 0, 8 and 16 of rows 0 and 8, so it adds 2 * (1 + 3 * 4) =
            // 26 bytes.
            raw.push_back('\0');
            for (int x = pass.x0; x < w; x += pass.dx)
                raw.append(reinterpret_cast<const char *>(rgba.constScanLine(y)) + x * 4, 4);
        }
    }
    std::string out("\x89PNG\r\n\x1a\n", 8);
    // Bit depth 8, colour type 6 (RGBA), compression 0, filter method 0, and interlace method 1
    // for Adam7.
    pngchunks::append(out, "IHDR", be32(w) + be32(h) + std::string{8, 6, 0, 0, 1});
    pngchunks::append(out, "IDAT", zlib(raw));
    pngchunks::append(out, "IEND", "");
    return QByteArray::fromStdString(out);
}

// The image data of `png`, all IDAT chunks joined.
std::string imageData(const QByteArray &png) {
    // The IDAT chunks of a PNG carry one zlib stream cut at arbitrary places, so only the joined
    // data can be edited or put into another file as a whole.
    std::string data;
    for (const auto &c : chunksOf(png))
        if (c.type == "IDAT")
            data.append(c.data);
    return data;
}

class PNGSidecarTest : public ::testing::Test {
protected:
    const QByteArray png = test::makePng(40, 30);

    // Tests pass different versions so that documents can be told apart, for example when a second
    // embed has to replace the first. The last step sends the document through JSON, since the
    // comparisons with extracted documents would otherwise fail on fields that are never written.
    EditablePayload payload(std::int64_t version = 1) const {
        EditablePayload p = test::payloadFor(png, 2);
        p.version = version;
        p.setFraming(test::distinctFramingState());
        p.annotations.push_back(
            Annotation(Tool::arrow, QPointF(1, 2), QPointF(20, 12), Color::systemRed()));
        // As it reads back: annotations drop the fields their coding never writes.
        return EditablePayload::fromJson(nlohmann::json::parse(p.toJson().dump()));
    }

    // The reference text, made in one piece from the compact JSON. Any change in the embedded
    // text, even in spacing or key order, makes a comparison with it fail.
    std::string descriptionOf(const EditablePayload &p) const {
        return Base64::encode(QByteArray::fromStdString(p.toJson().dump()));
    }
};

} // namespace

TEST_F(PNGSidecarTest, EmbedThenExtractKeepsDocumentAndImage) {
    EditablePayload withOriginal = payload(2);
    withOriginal.baseImageOriginalPNG = test::makePng(5, 4, true);
    for (const EditablePayload &p : {payload(), withOriginal}) {
        SCOPED_TRACE(p.baseImageOriginalPNG ? "with the original image" : "base image only");
        const QByteArray out = PNGSidecar::embedOrThrow(p, png);
        EXPECT_TRUE(PNGSidecar::extract(out) == p);
        EXPECT_EQ(test::rgbaPixels(out), test::rgbaPixels(png));
        // The text is the base64 of exactly what the JSON writer makes of the document.
        EXPECT_EQ(PngText::readText(view(out), "Description"), descriptionOf(p));

        // The image's own chunks are kept byte for byte; one plain Description comes first.
        std::vector<std::string> before, after;
        // Whole chunks are compared, with length, type and checksum, so recompressing the image
        // data would be noticed even if the pixels stayed the same.
        for (const auto &c : chunksOf(png))
            before.emplace_back(c.whole);
        int descriptions = 0;
        for (const auto &c : chunksOf(out)) {
            if (pngchunks::textKeyword(c) == "Description") {
                ++descriptions;
                EXPECT_EQ(c.type, "tEXt");
                EXPECT_EQ(after.size(), 1u); // right behind the header
                continue;
            }
            after.emplace_back(c.whole);
        }
        EXPECT_EQ(descriptions, 1);
        EXPECT_EQ(after, before);

        // Encoding the pixels with the document in one go gives the same document and pixels,
        // in whatever format the pixels come.
        const QImage pixels = test::rgbaPixels(png);
        for (const QImage &image : {pixels, pixels.convertToFormat(QImage::Format_ARGB32)}) {
            const QByteArray encoded = PNGSidecar::encodeOrThrow(p, image);
            EXPECT_TRUE(PNGSidecar::extract(encoded) == p);
            EXPECT_EQ(PngText::readText(view(encoded), "Description"), descriptionOf(p));
            EXPECT_EQ(test::rgbaPixels(encoded), pixels);
            // Index 0 is the header, so the document comes directly after it here too, ahead of
            // the image data.
            EXPECT_EQ(chunksOf(encoded).at(1).type, "tEXt");
        }
    }
    EXPECT_THROW(PNGSidecar::encodeOrThrow(payload(), QImage()), SidecarError);
}

TEST_F(PNGSidecarTest, DescriptionIsFoundInEveryChunkFormAndPlace) {
    const EditablePayload p = payload(5);
    const std::string text = descriptionOf(p);
    // The NUL ends the keyword in all three text chunk types. It is added as a character because
    // one written inside the literal would be lost when the string is built from it.
    const std::string key = std::string("Description") + '\0';
    struct Case {
        const char *type;
        std::string data;
        const char *before; // IEND: after the image data
    };
    // After the keyword: compression flag 0, compression method 0, the language "en" with its NUL,
    // and an empty translated keyword with its NUL.
    const std::string itxtHead = key + '\0' + '\0' + std::string("en") + '\0' + '\0';
    // Flag 1 marks the text as compressed; language and translated keyword are both empty, leaving
    // just their NULs before the zlib stream.
    const std::string itxtZ = key + '\1' + '\0' + std::string("") + '\0' + '\0' + zlib(text);
    const Case cases[] = {
        {"tEXt", key + text, "IDAT"},
        {"tEXt", key + text, "IEND"},
        {"zTXt", key + '\0' + zlib(text), "IDAT"},
        {"zTXt", key + '\0' + zlib(text), "IEND"},
        {"iTXt", itxtHead + text, "IDAT"},
        {"iTXt", itxtZ, "IEND"},
    };
    for (const auto &c : cases) {
        const QByteArray file = test::insertChunk(png, c.type, c.data, c.before);
        EXPECT_EQ(PNGSidecar::extract(file), p) << c.type << " before " << c.before;
    }
}

TEST_F(PNGSidecarTest, DocumentTextsOfOtherWritersReadAsTheJsonSays) {
    EditablePayload p = payload(6);
    p.baseImageOriginalPNG = test::makePng(7, 5, true); // noise: its base64 holds '/' and '+'
    const std::string compact = p.toJson().dump();
    const std::string image = Base64::encode(p.baseImagePNG);
    const std::string original = Base64::encode(*p.baseImageOriginalPNG);
    // Replaces the first occurrence only. A missing `from` is recorded as a failure, since the
    // case would otherwise run on unchanged text and test nothing.
    auto replaced = [&](std::string text, const std::string &from, const std::string &to) {
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    std::string slashes; // "\/" for every '/', as some writers put it
    for (const char c : original)
        slashes += c == '/' ? std::string("\\/") : std::string(1, c);
    // ordered_json keeps keys in the order they are inserted, so walking the document backwards
    // really reverses the text. A plain json object would sort the keys again.
    nlohmann::ordered_json reordered;
    const auto ordered = p.toJson();
    for (auto it = ordered.rbegin(); it != ordered.rend(); ++it)
        reordered[it.key()] = it.value();
    nlohmann::ordered_json nested = ordered;
    // The key below the top level holds a number and must not be taken for the document's own
    // image.
    nested["unknown"] = {{"baseImagePNG", 5}};

    struct Case {
        const char *name;
        std::string json;
        bool read;
    };
    // Where a repeated key is still readable, the decoys go right behind the opening brace, so the
    // document's own values come later and win. The raw tab is refused because JSON allows no
    // unescaped control characters in strings, and a string without its closing quote runs on into
    // the text behind it.
    const Case cases[] = {
        {"compact", compact, true},
        {"indented", ordered.dump(2), true},
        {"keys in reverse order", reordered.dump(), true},
        {"escaped slashes", replaced(compact, original, slashes), true},
        {"an unknown object with the same key", nested.dump(), true},
        {"key repeated, the last one a string",
         replaced(compact, "{", "{\"baseImagePNG\":12,\"baseImageOriginalPNG\":\"@@\","), true},
        {"key repeated, the last one a number", replaced(compact, "}", "},\"baseImagePNG\":7}"),
         false},
        {"a control character in the image", replaced(compact, image, image + "\t"), false},
        {"a quote cut from the image", replaced(compact, image + "\"", image), false},
        {"garbage behind the object", compact + " x", false},
        {"an array", "[" + compact + "]", false},
    };
    const std::string key = std::string("Description") + '\0';
    for (const auto &c : cases) {
        const QByteArray file = test::insertChunk(
            png, "tEXt", key + Base64::encode(QByteArray::fromStdString(c.json)), "IDAT");
        const auto back = PNGSidecar::extract(file);
        EXPECT_EQ(back.has_value(), c.read) << c.name;
        if (c.read && back) {
            EXPECT_TRUE(*back == p) << c.name;
        }
    }
}

TEST_F(PNGSidecarTest, EdgeCasesOfEmbedding) {
    QImage photo(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb(x * 4, y * 5, 128));
    const QByteArray jpeg = encoded(photo, "JPEG");
    const QByteArray second = test::makePng(40, 30, false, 7);
    // Carries a document of version 3, while the loop embeds version 9; extracting has to give the
    // latter.
    const QByteArray withOther = PNGSidecar::embedOrThrow(payload(3), png);
    // A comment chunk whose checksum is wrong: not spliced, but still decodable.
    QByteArray damaged = test::insertChunk(png, "tEXt", std::string("Comment\0hi", 10), "IDAT");
    // Signature (8 bytes) and IHDR (25) end at 33, the comment's length and type take 8 more and
    // its data 10, so byte 51 is the first of its checksum. This needs the comment to sit right
    // behind IHDR, with no other chunk in `png` before the image data.
    damaged[33 + 8 + 10] = char(damaged[33 + 8 + 10] ^ 0x55);
    QImage palette(13, 11, QImage::Format_Indexed8);
    palette.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(30, 200, 30)});
    for (int y = 0; y < palette.height(); ++y)
        for (int x = 0; x < palette.width(); ++x)
            palette.setPixel(x, y, (x * y) % 3);
    const QByteArray interlaced = interlacedPng(photo.copy(0, 0, 21, 13));

    struct Case {
        const char *name;
        QByteArray input;
        bool embedded;
        QImage pixels; // expected image of the output
    };
    const Case cases[] = {
        {"not an image", QByteArray("just some text"), false, {}},
        {"empty", QByteArray(), false, {}},
        {"JPEG in, PNG out", jpeg, true, test::rgbaPixels(jpeg)},
        {"animated PNG: first frame only", animatedPng(png, second), true, test::rgbaPixels(png)},
        {"second embed wins", withOther, true, test::rgbaPixels(png)},
        {"palette PNG", encoded(palette, "PNG"), true,
         palette.convertToFormat(QImage::Format_RGBA8888)},
        {"interlaced PNG", interlaced, true,
         photo.copy(0, 0, 21, 13).convertToFormat(QImage::Format_RGBA8888)},
        {"PNG with a damaged chunk: decoded and written anew", damaged, true,
         test::rgbaPixels(png)},
    };
    const EditablePayload p = payload(9);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray out = PNGSidecar::embed(p, c.input);
        // The two entry points differ on input that is no image: embed returns it untouched,
        // embedOrThrow throws.
        if (!c.embedded) {
            EXPECT_EQ(out, c.input);
            EXPECT_THROW(PNGSidecar::embedOrThrow(p, c.input), SidecarError);
            continue;
        }
        ASSERT_TRUE(PngText::hasPngSignature(view(out)));
        EXPECT_EQ(PNGSidecar::extract(out), p);
        // Two null images compare equal, so without this check an expected image that failed to
        // decode could hide an output that fails as well.
        EXPECT_FALSE(c.pixels.isNull());
        EXPECT_EQ(test::rgbaPixels(out), c.pixels);
        for (const auto &chunk : chunksOf(out))
            EXPECT_FALSE(pngchunks::isAnimationChunk(chunk)) << chunk.type;
    }
}

TEST_F(PNGSidecarTest, EdgeCasesOfExtracting) {
    nlohmann::json noBase = payload().toJson();
    noBase.erase("baseImagePNG");
    const std::string key = std::string("Description") + '\0';
    struct Case {
        const char *name;
        QByteArray input;
    };
    // None of these holds a readable document, and extract has to return nothing rather than
    // throw. In the truncated PNG the text starts at byte 53 (8 for the signature, 25 for IHDR, 8
    // for length and type, 12 for the keyword with its NUL), so 200 bytes end inside it.
    const Case cases[] = {
        {"plain PNG", png},
        {"prose Description",
         test::insertChunk(png, "tEXt", key + "A screenshot of my desktop.", "IDAT")},
        {"base64 with a line break",
         test::insertChunk(png, "tEXt", key + descriptionOf(payload()).insert(76, "\n"), "IDAT")},
        {"base64 of JSON without baseImagePNG",
         test::insertChunk(png, "tEXt",
                           key + Base64::encode(QByteArray::fromStdString(noBase.dump())), "IDAT")},
        {"base64 of a JSON array",
         test::insertChunk(png, "tEXt", key + Base64::encode(QByteArray("[1,2]")), "IDAT")},
        {"JPEG", encoded(QImage(8, 8, QImage::Format_RGB32), "JPEG")},
        {"not an image", QByteArray("GIF89a but not really")},
        {"truncated PNG", PNGSidecar::embedOrThrow(payload(), png).left(200)},
        {"PNG claiming 100000 x 100000", test::claimingPng(100000, 100000)},
    };
    for (const auto &c : cases)
        EXPECT_FALSE(PNGSidecar::extract(c.input)) << c.name;
}

TEST_F(PNGSidecarTest, DocumentIsReadWhereverItsChunkIsIntact) {
    const EditablePayload p = payload(4);
    const QByteArray editable = PNGSidecar::embedOrThrow(p, png);
    const auto chunks = chunksOf(editable);
    std::size_t idat = 0; // offset of the first image data chunk
    for (const auto &c : chunks) {
        if (c.type == "IDAT")
            break;
        idat += c.whole.size();
    }
    // The signature is not a chunk, so the sum of chunk sizes lacks its 8 bytes.
    idat += 8;
    const QByteArray atEnd = test::insertChunk(
        png, "tEXt", "Description" + std::string(1, '\0') + descriptionOf(p), "IEND");
    struct Case {
        const char *name;
        QByteArray input;
    };
    // IEND is 12 bytes long: length, type and checksum of 4 each and no data. Removing 12 bytes
    // takes away exactly that chunk, while removing 5 leaves 7 and cuts inside its type. The last
    // entry ends in a chunk that announces 7 bytes of data and has none.
    const Case cases[] = {
        {"cut inside the image data", editable.left(int(idat) + 20)},
        {"cut right after the document", editable.left(int(idat))},
        {"cut inside IEND", editable.left(editable.size() - 5)},
        {"garbage after IEND", editable + QByteArray(300, '\x5a')},
        {"garbage instead of IEND", editable.left(editable.size() - 12) + "trailing bytes!!"},
        {"document after the image data, garbage instead of IEND",
         atEnd.left(atEnd.size() - 12) + QByteArray("\0\0\0\7junk", 8)},
    };
    for (const auto &c : cases)
        EXPECT_TRUE(PNGSidecar::extract(c.input) == p) << c.name;

    // A document chunk whose checksum fails is not read, and the log says why.
    QByteArray damaged = editable;
    // The 4 bytes before the first IDAT are the checksum of the document chunk, so 6 back is the
    // last but one byte of its text. Changing the text and not the checksum makes the two
    // disagree.
    damaged[int(idat) - 6] = char(damaged[int(idat) - 6] ^ 0x20);
    // Remembering the length limits the search below to what this extract logs, so messages of
    // earlier cases cannot satisfy it.
    const std::size_t logged = DebugLog::tail().size();
    EXPECT_FALSE(PNGSidecar::extract(damaged));
    const std::string log = DebugLog::tail().substr(logged);
    EXPECT_NE(log.find("\"Description\""), std::string::npos) << log;
    EXPECT_NE(log.find("checksum"), std::string::npos) << log;
}

TEST_F(PNGSidecarTest, DocumentWhoseImageDoesNotDecodeKeepsItsAnnotations) {
    EditablePayload p = payload();
    // Only the copy inside the document is broken; the PNG that carries it is intact. Extracting
    // must hand the bytes back as they are, and the error comes only when decodeImage is asked for
    // the picture.
    p.baseImagePNG = QByteArray("GIF89a, cut short");
    const QByteArray file = PNGSidecar::embedOrThrow(p, png);
    const auto back = PNGSidecar::extract(file);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->annotations.size(), 1u);
    EXPECT_EQ(back->baseImagePNG, p.baseImagePNG);
    EXPECT_THROW(PNGSidecar::decodeImage(back->baseImagePNG), SidecarError);
}

TEST_F(PNGSidecarTest, FailuresAreReportedAndKeepTheInput) {
    // A GIF whose screen and image claim 65535 x 65535 pixels (4.3 billion).
    QByteArray gif("GIF89a", 6);
    const char screen[] = {char(0xff), char(0xff), char(0xff), char(0xff), 0, 0, 0};
    const char image[] = {',',        0, 0, 0, 0,    char(0xff), char(0xff), char(0xff),
                          char(0xff), 0, 2, 2, 0x4c, 0x01,       0,          ';'};
    // The arrays contain zero bytes and have no terminator, so the lengths are passed explicitly.
    gif.append(screen, sizeof screen);
    gif.append(image, sizeof image);

    // Image data with correct chunk checksums that does not decode.
    const std::string data = imageData(png);
    std::string badBlock = data;
    // Bytes 0 and 1 are the zlib header, so byte 2 starts the first deflate block. Its low three
    // bits are the final flag and the two type bits; 0x07 sets all three, giving type 3.
    badBlock[2] = char(0x07); // a deflate block of the reserved type
    std::string badAdler = data;
    // The zlib stream ends with the Adler-32 of the uncompressed data. Flipping one bit there
    // leaves the deflate data decodable, so only a reader that compares the sum notices.
    badAdler.back() = char(badAdler.back() ^ 0x01);
    // Both streams are complete in themselves but hold 20 and 31 rows, where the header of `png`
    // announces 30.
    const std::string fewerRows = imageData(test::makePng(40, 20));
    const std::string moreRows = imageData(test::makePng(40, 31));

    EditablePayload notFinite = payload();
    // JSON has no notation for NaN, so this document cannot be written in a form that reads back
    // the same.
    notFinite.bgBlur = NAN;
    EditablePayload noSize = payload();
    noSize.basePointWidth = 0;

    struct Case {
        const char *name;
        EditablePayload payload;
        QByteArray image;
        SidecarError::Reason reason;
    };
    const Case cases[] = {
        {"bytes of no image", payload(), QByteArray("%PDF-1.4"), SidecarError::Reason::notAnImage},
        {"PNG claiming 0 x 0", payload(), test::claimingPng(0, 0),
         SidecarError::Reason::notAnImage},
        {"PNG claiming 0 x 30", payload(), test::claimingPng(0, 30),
         SidecarError::Reason::notAnImage},
        {"PNG claiming 40 x 0", payload(), test::claimingPng(40, 0),
         SidecarError::Reason::notAnImage},
        {"image data not deflate", payload(), withImageData(png, badBlock),
         SidecarError::Reason::notAnImage},
        {"image data failing its Adler-32", payload(), withImageData(png, badAdler),
         SidecarError::Reason::notAnImage},
        {"image data of fewer rows", payload(), withImageData(png, fewerRows),
         SidecarError::Reason::notAnImage},
        {"image data of more rows", payload(), withImageData(png, moreRows),
         SidecarError::Reason::notAnImage},
        {"image data cut short", payload(), withImageData(png, data.substr(0, data.size() / 2)),
         SidecarError::Reason::notAnImage},
        {"PNG claiming 100000 x 100000", payload(), test::claimingPng(100000, 100000),
         SidecarError::Reason::imageTooLarge},
        {"GIF claiming 65535 x 65535", payload(), gif, SidecarError::Reason::imageTooLarge},
        {"non-finite number", notFinite, png, SidecarError::Reason::payloadNotWritable},
        {"point size 0", noSize, png, SidecarError::Reason::payloadNotWritable},
    };
    for (const auto &c : cases) {
        try {
            PNGSidecar::embedOrThrow(c.payload, c.image);
            ADD_FAILURE() << c.name << ": embedded";
        } catch (const SidecarError &e) {
            // The reason matters as much as the throw: a size of 0 counts as no image, while
            // 100000 x 100000, or 10 billion pixels, counts as too large.
            EXPECT_EQ(e.reason(), c.reason) << c.name;
            EXPECT_FALSE(e.localizedDescription().isEmpty());
        }
        // The same failure through embed gives back the input byte for byte.
        EXPECT_EQ(PNGSidecar::embed(c.payload, c.image), c.image) << c.name;
    }
}

TEST_F(PNGSidecarTest, SixteenBitImageIsKeptExactly) {
    QImage deep(16, 16, QImage::Format_RGBA64);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            deep.setPixelColor(x, y, QColor::fromRgba64(x * 4001, y * 3001, 65535 - x * 97, 65535));
    const QByteArray source = encoded(deep, "PNG");
    // Makes sure that the source really was written with 16 bits per channel; with 8 the
    // comparison at the end would say nothing about depth.
    ASSERT_EQ(chunksOf(source).front().data[8], 16); // bit depth
    const QByteArray out = PNGSidecar::embedOrThrow(payload(), source);
    QImage back;
    ASSERT_TRUE(back.loadFromData(out));
    EXPECT_EQ(back.convertToFormat(QImage::Format_RGBA64), deep);
}
