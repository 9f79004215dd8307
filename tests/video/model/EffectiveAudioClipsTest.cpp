// The one list of clips the movie exports mix: final volumes under solo, mute and the master
// volume, and the sound of the canvas's video objects as clips of their own.
#include "video/model/EffectiveAudioClips.h"

#include <gtest/gtest.h>

using namespace pictavo;

namespace {

// Fills most fields with values a plain clip does not have, such as row height 44 against the 20
// expected of an object's clip, so a field that compute() dropped or reset would fail the
// whole-clip comparison. The expected clip comes from this helper too, so a value changed here
// changes on both sides.
AudioClip audio(const char *path, double volume, bool muted = false) {
    AudioClip c;
    c.path = path;
    c.start = 1.5;
    c.duration = 4;
    c.srcIn = 0.25;
    c.volume = volume;
    c.fadeIn = 0.5;
    c.fadeOut = 0.75;
    c.muted = muted;
    c.customName = "named";
    c.locked = true;
    c.hidden = true;
    c.rowH = 44;
    c.linkGroup = 9;
    return c;
}

// A video object with its sound on: /movies/<name>.mov, exported as /audio/<name>.m4a.
Annotation object(const char *name, double volume = 0.5) {
    // With the fixture's master of 0.8 the default volume comes out as 0.5 × 0.8 = 0.4, and the
    // times 3 and 7 give a clip that starts at 3 and lasts 4. The name must match one of the
    // fixture's source keys, or the object yields no clip.
    Annotation a(Tool::object, {0, 0}, {160, 90}, Color::rgba(0, 0, 0, 1));
    a.videoObjectPath = QString("/movies/%1.mov").arg(name);
    a.videoSrcIn = 2;
    a.clipAudioOn = true;
    a.clipAudioVolume = volume;
    a.clipAudioFadeIn = 0.2;
    a.clipAudioFadeOut = 0.3;
    a.animTIn = 3;
    a.animTOut = 7;
    return a;
}

// The input points at the fixture's own vector, so a test may assign annotations after
// construction and compute() still sees them. A copied fixture would go on pointing at the
// original's vector, so every case builds its own.
struct Fixture {
    std::vector<Annotation> annotations;
    EffectiveAudioClips in;
    Fixture() {
        in.masterVolume = 0.8;
        in.trackDuration = 12;
        in.clipAudioSources = {{"/movies/a.mov", "/audio/a.m4a"},
                               {"/movies/b.mov", "/audio/b.m4a"},
                               {"/movies/gone.mov", "/audio/gone.m4a"}};
        // Answers without touching the disk, so results do not depend on the machine. The third
        // source is listed yet reported absent, which tells a missing file apart from a movie with
        // no export.
        in.fileExists = [](const QString &p) { return p != "/audio/gone.m4a"; };
        in.annotations = &annotations;
    }
    // The order is that of compute(): the clips first, then the objects.
    std::vector<double> volumes() const {
        std::vector<double> v;
        for (const AudioClip &c : in.compute())
            v.push_back(c.volume);
        return v;
    }
};

} // namespace

TEST(EffectiveAudioClips, VolumesUnderSoloMuteAndTheMaster) {
    // Without solo the clips give 1 × 0.8 = 0.8 and 0.5 × 0.8 = 0.4, the objects 0.4 and 0.8. Solo
    // spans both kinds, so a soloed object silences the clips as well. Mute wins over solo: with
    // clip 1 both soloed and muted, all four are 0.
    const struct {
        const char *name;
        // Indices into the clips; an object's solo is a flag on its annotation instead.
        std::set<int> soloed;
        bool objectSolo, objectMuted, secondClipMuted;
        std::vector<double> volumes; // clip 0, clip 1, object a, object b
    } cases[] = {
        {"no solo: volume × master", {}, false, false, false, {0.8, 0.4, 0.4, 0.8}},
        {"a muted clip", {}, false, false, true, {0.8, 0, 0.4, 0.8}},
        {"one soloed clip silences the rest", {0}, false, false, false, {0.8, 0, 0, 0}},
        {"a muted soloed clip stays silent", {1}, false, false, true, {0, 0, 0, 0}},
        {"a soloed object keeps its volume", {}, true, false, false, {0, 0, 0.4, 0}},
        {"a soloed clip beside a soloed object", {0}, true, false, false, {0.8, 0, 0.4, 0}},
        {"a muted object", {}, false, true, false, {0.8, 0.4, 0, 0.8}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.in.clips = {audio("/audio/x.wav", 1), audio("/audio/y.wav", 0.5, c.secondClipMuted)};
        f.in.soloedClips = c.soloed;
        f.annotations = {object("a"), object("b", 1)};
        f.annotations[0].clipAudioSolo = c.objectSolo;
        f.annotations[0].clipAudioMuted = c.objectMuted;
        const auto v = f.volumes();
        // A silenced entry stays in the list at volume 0 rather than being dropped, so there are
        // four in every case. The assertion also guards the indexing below.
        ASSERT_EQ(v.size(), c.volumes.size());
        for (std::size_t i = 0; i < v.size(); ++i)
            EXPECT_DOUBLE_EQ(v[i], c.volumes[i]) << i;
    }
}

TEST(EffectiveAudioClips, ClipsKeepTheirFieldsAndObjectsBecomePlainClips) {
    Fixture f;
    f.in.clips = {audio("/audio/x.wav", 1)};
    f.annotations = {object("a")};
    const auto out = f.in.compute();
    ASSERT_EQ(out.size(), 2u);
    AudioClip expected = audio("/audio/x.wav", 0.8);
    EXPECT_EQ(out[0], expected) << "only the volume changes";

    const AudioClip &o = out[1];
    EXPECT_EQ(o.path, "/audio/a.m4a");
    EXPECT_DOUBLE_EQ(o.start, 3);
    EXPECT_DOUBLE_EQ(o.duration, 4);
    EXPECT_DOUBLE_EQ(o.srcIn, 2);
    EXPECT_DOUBLE_EQ(o.volume, 0.4);
    EXPECT_DOUBLE_EQ(o.fadeIn, 0.2);
    EXPECT_DOUBLE_EQ(o.fadeOut, 0.3);
    EXPECT_FALSE(o.muted || o.locked || o.hidden);
    EXPECT_EQ(o.customName, "");
    EXPECT_DOUBLE_EQ(o.rowH, 20);
    EXPECT_EQ(o.linkGroup, 0);
}

TEST(EffectiveAudioClips, ObjectLengthsAndObjectsLeftOut) {
    // The object starts at 3. An end of -1 means the track's end, so 12 - 3 = 9; an end of 3.02
    // leaves 0.02, raised to 0.05; with no track the end is 0 and the length -3, raised to 0.05 as
    // well. A source time of 0 is valid, and only the negative one leaves the object out.
    const struct {
        const char *name;
        // Takes the fixture as well, because the track's length belongs to the input and not to
        // the annotation.
        std::function<void(Annotation &, Fixture &)> change;
        std::optional<double> duration; // none: no clip
    } cases[] = {
        {"to the track's end", [](Annotation &a, Fixture &) { a.animTOut = -1; }, 9},
        {"at least 0.05 s", [](Annotation &a, Fixture &) { a.animTOut = 3.02; }, 0.05},
        {"no track: the end is 0",
         [](Annotation &a, Fixture &f) {
             a.animTOut = -1;
             f.in.trackDuration.reset();
         },
         0.05},
        {"sound off", [](Annotation &a, Fixture &) { a.clipAudioOn = false; }, std::nullopt},
        {"hidden row", [](Annotation &a, Fixture &) { a.timelineHidden = true; }, std::nullopt},
        {"no source time", [](Annotation &a, Fixture &) { a.videoSrcIn = -1; }, std::nullopt},
        {"source time 0", [](Annotation &a, Fixture &) { a.videoSrcIn = 0; }, 4},
        {"no movie path", [](Annotation &a, Fixture &) { a.videoObjectPath.clear(); },
         std::nullopt},
        {"no exported audio",
         [](Annotation &a, Fixture &) { a.videoObjectPath = "/movies/other.mov"; }, std::nullopt},
        {"the audio file is gone",
         [](Annotation &a, Fixture &) { a.videoObjectPath = "/movies/gone.mov"; }, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.annotations = {object("a")};
        c.change(f.annotations[0], f);
        const auto out = f.in.compute();
        ASSERT_EQ(out.size(), c.duration ? 1u : 0u);
        if (c.duration) {
            EXPECT_DOUBLE_EQ(out[0].duration, *c.duration);
        }
    }
}

TEST(EffectiveAudioClips, ObjectsFollowTheClipsAndARealFileIsLookedFor) {
    Fixture f;
    // An empty function makes compute() ask the disk itself.
    f.in.fileExists = nullptr; // the file system: /audio/a.m4a does not exist
    f.in.clips = {audio("/audio/x.wav", 1)};
    f.annotations = {object("a")};
    EXPECT_EQ(f.in.compute().size(), 1u);
    // This source file stands in for an exported sound, since only its existence matters here. It
    // must still be at its compile-time path when the test runs.
    f.in.clipAudioSources["/movies/a.mov"] = __FILE__;
    const auto out = f.in.compute();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].path, "/audio/x.wav");
    EXPECT_EQ(out[1].path, __FILE__);
    // Without annotations only the clips count.
    f.in.annotations = nullptr;
    EXPECT_EQ(f.in.compute().size(), 1u);
}
