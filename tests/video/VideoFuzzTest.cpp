// The fuzz entries of the project reader and the GIF decoder over a bounded set of inputs: files
// the application writes and ImageMagick's GIFs, and mutations of them (flipped bytes, cut
// files, repeated pieces).
#include "../../fuzz/video/VideoFuzz.h"

#include "sources/MediaFixtures.h"

#include <QFile>
#include <random>

using namespace pictavo;

namespace {

using Feed = int (*)(const std::uint8_t *, std::size_t);

// Feeds the seed as it is, then count variants, each made from a fresh copy so that changes do not
// pile up. An entry has to return 0 for broken input as well as good. The generator is shared by
// reference, so later seeds continue its sequence, and its fixed start value makes a run
// repeatable.
void feedMutations(Feed feed, const QByteArray &seed, std::mt19937 &rng, int count) {
    auto run = [&](const QByteArray &bytes) {
        return feed(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                    std::size_t(bytes.size()));
    };
    EXPECT_EQ(run(seed), 0);
    // An empty seed is fed once and then skipped, since the remainders below would divide by its
    // size of zero.
    for (int i = 0; i < count && !seed.isEmpty(); ++i) {
        QByteArray m = seed;
        switch (rng() % 4) {
        case 0: // flip a few bytes
            // The limit is drawn again on each pass, so one to four bytes are written, with small
            // numbers more likely.
            for (int k = 0; k < 1 + int(rng() % 4); ++k)
                m[int(rng() % m.size())] = char(rng());
            break;
        case 1: // cut short
            // The new length runs from 0 to size - 1, so the copy always gets shorter and may
            // become empty.
            m.truncate(int(rng() % m.size()));
            break;
        case 2: // a piece repeated
        {
            const int at = int(rng() % m.size());
            const int n = 1 + int(rng() % 16);
            // Near the end the piece is clipped to the bytes left; at most 16 * 8 = 128 bytes are
            // added.
            m.insert(at, m.mid(at, n).repeated(1 + int(rng() % 8)));
            break;
        }
        default: // a 16-bit field set to its largest value
            // The offset stops at size - 2 so that the second byte still fits. The two-byte seed
            // "{}" fails this test and is fed unchanged.
            if (m.size() > 2) {
                const int at = int(rng() % (m.size() - 1));
                m[at] = char(0xff);
                m[at + 1] = char(0xff);
            }
            break;
        }
        EXPECT_EQ(run(m), 0);
    }
}

// A file that cannot be opened gives an empty array, which the GIF test rejects before feeding
// anything.
QByteArray fileBytes(const std::filesystem::path &p) {
    QFile f(QString::fromStdString(p.string()));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(VideoFuzz, ProjectReaderSeedsAndMutations) {
    // Filling many parts of the project puts their entries into the JSON, so mutations reach the
    // code that reads them and not just the defaults.
    VideoProject p;
    p.trimOut = 3;
    p.annotations.push_back(Annotation(Tool::arrow, {1, 2}, {3, 4}, Color::rgba(1, 0, 0, 1)));
    AudioClip a;
    a.path = "/x/a.m4a";
    a.customName = "Voice";
    p.audioClips = {a};
    p.removedRanges = {{1, 2}};
    p.transitions = {{0, VideoTransitionType::zoom, 0.5}};
    VideoClip still;
    still.freeze = 1;
    p.clips = {still, VideoClip{}};
    p.colorCurve = {{0, 0}, {1, 1}};
    p.blankBase = {640, 360, 2, 1, 1, 1, 1};
    p.framing = FramingState{};
    std::mt19937 rng(18201);
    // Next to the full project stand an empty object, which names no field, and a small
    // hand-written transition.
    for (const std::string &seed : {p.toJsonText(), std::string("{}"),
                                    std::string(R"({"transitions":[{"boundary":0,)"
                                                R"("type":"Fade","duration":1}]})")})
        feedMutations(fuzz::decodeProject, QByteArray::fromStdString(seed), rng, 300);
}

TEST(VideoFuzz, GifDecoderSeedsAndMutations) {
    std::mt19937 rng(18205);
    for (const char *name : {"gif-None.gif", "gif-Background.gif", "gif-Previous.gif"}) {
        const QByteArray seed = fileBytes(test::mediaFixture(name));
        ASSERT_FALSE(seed.isEmpty()) << name;
        feedMutations(fuzz::loadGif, seed, rng, 300);
    }
}
