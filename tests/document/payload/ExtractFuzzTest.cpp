// The fuzz entry of the editable-PNG reader over a bounded set of inputs: the seeds the
// application writes and mutations of them (flipped bytes, cut files, damaged Descriptions).

#include "../../../fuzz/payload/ExtractFuzz.h"
#include "PayloadTestSupport.h"

#include "document/payload/FramingState.h"
#include "foundation/Base64.h"

#include <gtest/gtest.h>
#include <random>

using namespace pictavo;

namespace {

int feed(const QByteArray &bytes) {
    return fuzz::extractPayload(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                                static_cast<std::size_t>(bytes.size()));
}

std::vector<QByteArray> seeds() {
    const QByteArray png = test::makePng(12, 9);
    EditablePayload p = test::payloadFor(png);
    p.setFraming(test::distinctFramingState());
    p.annotations.push_back(
        Annotation(Tool::text, QPointF(1, 1), QPointF(9, 5), Color::rgba(0, 0, 1)));
    const QByteArray editable = PNGSidecar::embedOrThrow(p, png);
    const std::string key = std::string("Description") + '\0';
    const std::string json = p.toJson().dump();
    return {
        editable,
        png,
        test::insertChunk(png, "tEXt", key + Base64::encode(QByteArray::fromStdString(json)),
                          "IEND"),
        test::insertChunk(png, "tEXt", key + Base64::encode("{\"baseImagePNG\":1}"), "IDAT"),
        test::insertChunk(png, "iTXt", key + '\1' + '\0' + '\0' + '\0' + "not zlib", "IDAT"),
        test::insertChunk(png, "zTXt", key + '\0' + "\x78\x9c\xff\xff", "IDAT"),
    };
}

} // namespace

TEST(ExtractFuzz, SeedsAndMutationsNeitherCrashNorMisread) {
    std::mt19937 rng(2024);
    for (const QByteArray &seed : seeds()) {
        EXPECT_EQ(feed(seed), 0);
        for (int i = 0; i < 150; ++i) {
            QByteArray m = seed;
            switch (rng() % 4) {
            case 0: // flip a few bytes
                for (int k = 0; k < 1 + int(rng() % 4); ++k)
                    m[int(rng() % m.size())] = char(rng());
                break;
            case 1: // cut the file short
                m.truncate(int(rng() % m.size()));
                break;
            case 2: // overwrite a length field with something huge
                if (m.size() > 40)
                    m.replace(33 + int(rng() % 8), 4, "\x7f\xff\xff\xff", 4);
                break;
            default: // duplicate a stretch
                m.insert(int(rng() % m.size()), m.mid(int(rng() % m.size()), 64));
                break;
            }
            EXPECT_EQ(feed(m), 0);
        }
    }
}
