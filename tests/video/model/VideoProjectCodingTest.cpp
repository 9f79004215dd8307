// The video project document: what the writer leaves out and in which order it writes the rest
// (read back with jq and checked against a JSON Schema of the file), the round trip of every
// field, and the reader's defaults, refusals and the one tolerance (an unknown transition).
#include "video/model/VideoProject.h"

#include "ProjectSchema.h"
#include "foundation/DecodeError.h"
#include "foundation/EncodeError.h"
#include "platform/DebugLog.h"

#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <nlohmann/json.hpp>

using namespace pictavo;
using nlohmann::json;

namespace {

// Every field away from its default.
VideoProject fullProject() {
    // The full round-trip test compares the text written before and after reading. A value equal
    // to what the reader supplies for an absent key would hide a field the reader forgot, so a new
    // field needs a non-default value here and its key in kProjectKeys.
    VideoProject p;
    p.annotations.push_back(Annotation(Tool::arrow, {1, 2}, {30, 40}, Color::rgba(1, 0, 0, 1)));
    p.annotations.push_back(Annotation(Tool::rect, {5, 5}, {50, 60}, Color::rgba(0, 0, 1, 1)));
    p.trimIn = 0.5;
    p.trimOut = 12.25;
    AudioClip a;
    a.path = "/x/Voice 01.m4a";
    a.start = 1;
    a.duration = 3.5;
    a.srcIn = 0.25;
    a.volume = 0.8;
    a.fadeIn = 0.1;
    a.fadeOut = 0.2;
    a.muted = true;
    a.customName = "Narration";
    a.locked = true;
    a.hidden = true;
    a.rowH = 32;
    a.linkGroup = 7;
    p.audioClips = {a};
    p.removedRanges = {{2, 3}, {5, 6.5}};
    p.masterVolume = 0.9;
    // Link groups are signed integers: a negative one has to survive the round trip as well as the
    // 7 of the audio clip.
    p.baseVideoLinkGroup = -3;
    p.transitions = {{0, VideoTransitionType::wipeUp, 0.5}, {1, VideoTransitionType::rotate, 1}};
    p.reversed = true;
    p.cardLayerIndex = 2;
    p.baseMuted = true;
    p.baseVolume = 1.5;
    p.colorBrightness = 0.1;
    p.colorContrast = 1.2;
    p.colorSaturation = 0.7;
    p.colorTemperature = -0.3;
    VideoClip still;
    still.trimIn = 1;
    still.trimOut = 4;
    still.removedRanges = {{2, 2.5}};
    still.reversed = true;
    still.speed = 2;
    still.freeze = 3;
    still.freezeDuration = 2.5;
    // The second clip sets only its trim. Its other values (no cuts, forward, speed 1, no freeze,
    // freeze duration 1) are the defaults, so the test can expect just two keys for it beside the
    // seven of the still.
    p.clips = {still, VideoClip{6, 9, {}, false, 1, std::nullopt, 1}};
    p.baseVolumeEnvelope = {{0, 1}, {2, 0.5}};
    // Positional: width, height, duration in seconds, then red, green, blue and alpha. Here that
    // is 1280x720 for 5 s in an opaque colour.
    p.blankBase = {1280, 720, 5, 0.2, 0.4, 0.6, 1};
    p.colorCurve = {{0, 0}, {0.5, 0.7}, {1, 1}};
    FramingState f;
    f.padding = 40;
    p.framing = f;
    p.baseHidden = true;
    return p;
}

// The 22 keys in the order the file lists them.
const std::vector<std::string> kProjectKeys = {
    "annotations",        "trimIn",        "trimOut",
    "audioClips",         "removedRanges", "masterVolume",
    "baseVideoLinkGroup", "transitions",   "reversed",
    "cardLayerIndex",     "baseMuted",     "baseVolume",
    "colorBrightness",    "colorContrast", "colorSaturation",
    "colorTemperature",   "clips",         "baseVolumeEnvelope",
    "blankBase",          "colorCurve",    "framing",
    "baseHidden"};

// Runs a tool over a file; its standard output, or the error text with "FAILED".
QString projectTool(const QString &program, const QStringList &args) {
    QProcess p;
    // The arguments go to the program as a list with no shell between, so jq filters and paths
    // need no quoting.
    p.start(program, args);
    // A program that cannot be started, one still running after 30 s, a crash and a non-zero exit
    // all end in the same "FAILED" text, so a missing jq fails the expectations and does not hang
    // the test.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return "FAILED " + QString::fromUtf8(p.readAllStandardError()).right(800);
    // jq ends its output with a newline; trimming it lets callers compare with a bare literal.
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Writes `text` to a file in `dir` and returns its path.
QString writeText(const QTemporaryDir &dir, const QString &name, const std::string &text) {
    const QString path = dir.filePath(name);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // another process opens the file.
    std::ofstream(path.toStdString(), std::ios::binary) << text;
    return path;
}

// The keys of the top-level object as jq reads them from the file, in file order.
std::vector<std::string> jqKeys(const QString &file, const QString &filter = "keys_unsorted") {
    // jq's keys_unsorted keeps the order of the file. nlohmann::json sorts object keys by default,
    // so parsing the document with it could not show the order the writer used.
    const QString out = projectTool("jq", {"-c", filter, file});
    // With exceptions off, a "FAILED" text parses to a discarded value. That is no array, so the
    // caller gets an empty list and a failed comparison instead of an exception.
    const json keys = json::parse(out.toStdString(), nullptr, false);
    return keys.is_array() ? keys.get<std::vector<std::string>>() : std::vector<std::string>{};
}

} // namespace

// Annotations and the trim are written even when empty or zero; every other key is left out at its
// neutral value. The reader must therefore supply the same neutral values, or a saved project
// would change on reading.
TEST(VideoProjectCoding, NeutralProjectWritesOnlyItsAnnotationsAndTrim) {
    QTemporaryDir dir;
    VideoProject p;
    // Both volumes are set by hand, so the expected key list rests on the value 1 and not on what
    // the struct starts with.
    p.masterVolume = 1;
    p.baseVolume = 1;
    const QString file = writeText(dir, "neutral.json", p.toJsonText());
    EXPECT_EQ(jqKeys(file), (std::vector<std::string>{"annotations", "trimIn", "trimOut"}));
    EXPECT_EQ(test::projectSchemaErrors(file), QString());
    // Reading it back restores the neutral values.
    const VideoProject back = VideoProject::fromJsonText(p.toJsonText());
    EXPECT_EQ(back.masterVolume, 1);
    EXPECT_EQ(back.baseVolume, 1);
    EXPECT_EQ(back.colorContrast, 1);
    EXPECT_EQ(back.colorSaturation, 1);
    EXPECT_FALSE(back.framing.has_value());
}

TEST(VideoProjectCoding, FullProjectWritesEveryKeyInFileOrderAndReadsBackTheSameEdit) {
    QTemporaryDir dir;
    const VideoProject p = fullProject();
    const std::string text = p.toJsonText();
    const QString file = writeText(dir, "full.json", text);
    // The vectors are compared in sequence, so a key that is missing, extra or merely moved fails.
    EXPECT_EQ(jqKeys(file), kProjectKeys);
    EXPECT_EQ(jqKeys(file, ".clips[0] | keys_unsorted"),
              (std::vector<std::string>{"trimIn", "trimOut", "removedRanges", "reversed", "speed",
                                        "freeze", "freezeDuration"}));
    // A clip leaves out its defaults just as the project does: speed 1 and a freeze duration of 1
    // are not written.
    EXPECT_EQ(jqKeys(file, ".clips[1] | keys_unsorted"),
              (std::vector<std::string>{"trimIn", "trimOut"}));
    EXPECT_EQ(jqKeys(file, ".audioClips[0] | keys_unsorted"),
              (std::vector<std::string>{"path", "start", "duration", "srcIn", "volume", "fadeIn",
                                        "fadeOut", "muted", "customName", "locked", "hidden",
                                        "rowH", "linkGroup"}));
    EXPECT_EQ(jqKeys(file, ".transitions[0] | keys_unsorted"),
              (std::vector<std::string>{"boundary", "type", "duration"}));
    // Types are stored by raw name, not by number, so the position of a kind in the enum does not
    // matter to files.
    EXPECT_EQ(projectTool("jq", {"-c", ".transitions | map(.type)", file}),
              "[\"wipeUp\",\"rotate\"]");
    EXPECT_EQ(test::projectSchemaErrors(file), QString());

    const VideoProject back = VideoProject::fromJsonText(text);
    // This has to be an ASSERT: the loop below indexes both lists by the size of one.
    ASSERT_EQ(back.annotations.size(), p.annotations.size());
    // Annotations are compared through their own JSON text, so a mismatch prints both texts for
    // the one that differs.
    for (std::size_t i = 0; i < p.annotations.size(); ++i)
        EXPECT_EQ(back.annotations[i].toJsonText(), p.annotations[i].toJsonText());
    EXPECT_EQ(back.audioClips, p.audioClips);
    EXPECT_EQ(back.clips, p.clips);
    EXPECT_EQ(back.transitions, p.transitions);
    EXPECT_EQ(back.framing, p.framing);
    // Every field, by the text it writes: nothing was lost or changed on the way.
    EXPECT_EQ(back.toJsonText(), text);
}

// A false flag is expressed by leaving its key out, in the project as well as inside audio clips
// and clips. The reader takes an absent flag as false.
TEST(VideoProjectCoding, BooleansAreNeverWrittenFalse) {
    VideoProject p;
    p.reversed = false;
    p.baseMuted = false;
    p.baseHidden = false;
    AudioClip a;
    a.path = "/a.m4a";
    p.audioClips = {a};
    p.clips = {VideoClip{}};
    const json j = json::parse(p.toJsonText());
    for (const char *key : {"reversed", "baseMuted", "baseHidden"})
        EXPECT_FALSE(j.contains(key)) << key;
    EXPECT_FALSE(j["audioClips"][0].contains("locked"));
    EXPECT_FALSE(j["audioClips"][0].contains("hidden"));
    EXPECT_FALSE(j["clips"][0].contains("reversed"));
    // A blank base whose colour is transparent writes three numbers.
    p.blankBase = VideoProject::blankBaseOf({1920, 1080}, 5, Color::rgba(1, 0, 0, 0));
    // The red of the transparent colour is not kept: (1,0,0,0) is written as three numbers, and
    // three numbers read back as (0,0,0,0). The numbers compare by value, so 1920 and 1920.0 are
    // equal here.
    EXPECT_EQ(json::parse(p.toJsonText())["blankBase"], json::parse("[1920.0,1080.0,5.0]"));
}

// JSON has no token for NaN or infinity, and a plain nlohmann dump puts null in their place. A
// null trimIn reads as 0, so such a write would lose the value silently; the writer throws
// EncodeError instead and yields no text at all.
TEST(VideoProjectCoding, NumberJsonCannotHoldFailsTheWholeWrite) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<std::pair<const char *, VideoProject>> cases;
    // Each case starts from a fresh project with one bad number, so the key in the error can only
    // come from that change.
    auto add = [&](const char *key, auto change) {
        VideoProject p;
        change(p);
        cases.emplace_back(key, p);
    };
    add("masterVolume", [&](VideoProject &p) { p.masterVolume = nan; });
    add("trimOut", [&](VideoProject &p) { p.trimOut = inf; });
    // A number inside a nested list is reported under the key that holds the list, without an
    // index.
    add("removedRanges", [&](VideoProject &p) { p.removedRanges = {{0, nan}}; });
    // For a member of an object the error names the innermost key alone, "duration" and not
    // "transitions[0].duration". DecodeError differs: it gives the whole path.
    add("duration", [&](VideoProject &p) {
        p.transitions = {{0, VideoTransitionType::fade, inf}};
    });
    // The sixth value is the freeze. It is optional, and a NaN in it counts as present, so it must
    // fail and not be dropped as if absent.
    add("freeze", [&](VideoProject &p) { p.clips = {VideoClip{0, 1, {}, false, 1, nan, 1}}; });
    for (const auto &[key, p] : cases) {
        try {
            (void)p.toJsonText();
            ADD_FAILURE() << key << " was written";
        } catch (const EncodeError &e) {
            EXPECT_EQ(e.key(), key);
        }
    }
}

TEST(VideoProjectCoding, ReaderDefaultsAndRefusals) {
    // An empty object is a valid project: no key is required at the top level. Required keys exist
    // only inside entries, such as an audio clip's path or a transition's boundary.
    const VideoProject empty = VideoProject::fromJsonText("{}");
    EXPECT_TRUE(empty.annotations.empty());
    EXPECT_EQ(empty.trimIn, 0);
    EXPECT_EQ(empty.trimOut, 0);
    // Volumes, contrast and saturation are factors whose neutral value is 1. Were they read as 0
    // when absent, an old or minimal file would come out silent and grey.
    EXPECT_EQ(empty.masterVolume, 1);
    EXPECT_EQ(empty.baseVolume, 1);
    EXPECT_EQ(empty.colorContrast, 1);
    EXPECT_EQ(empty.colorSaturation, 1);
    EXPECT_FALSE(empty.framing.has_value());
    EXPECT_FALSE(empty.baseHidden);
    EXPECT_FALSE(empty.isBlank());

    // Documents that fail whole, with the key the error names.
    const struct {
        const char *text;
        // The start of the path the error must name, with the index of the entry, as in
        // removedRanges[0][1] for the second number of the first range.
        const char *key;
    } refused[] = {
        {R"({"audioClips":[{"volume":1}]})", "audioClips[0].path"},
        {R"({"transitions":[{"boundary":0.5,"type":"fade","duration":1}]})",
         "transitions[0].boundary"},
        {R"({"transitions":[{"type":"fade","duration":1}]})", "transitions[0].boundary"},
        {R"({"transitions":[{"boundary":0,"type":3,"duration":1}]})", "transitions[0].type"},
        {R"({"trimIn":"1"})", "trimIn"},
        {R"({"cardLayerIndex":1.5})", "cardLayerIndex"},
        {R"({"baseVideoLinkGroup":true})", "baseVideoLinkGroup"},
        {R"({"reversed":1})", "reversed"},
        {R"({"removedRanges":[[1,"2"]]})", "removedRanges[0][1]"},
        {R"({"removedRanges":{"a":1}})", "removedRanges"},
        {R"({"clips":[{"freeze":"now"}]})", "clips[0].freeze"},
        {R"({"audioClips":[{"path":"/a","linkGroup":2.5}]})", "audioClips[0].linkGroup"},
        {R"({"framing":{"padding":"wide"}})", "framing.padding"},
        {R"({"annotations":[{"tool":"arrow"}]})", "annotations[0]"},
        {R"([1,2])", ""},
    };
    for (const auto &c : refused) {
        try {
            (void)VideoProject::fromJsonText(c.text);
            ADD_FAILURE() << c.text << " was read";
        } catch (const DecodeError &e) {
            // rfind from position 0 tests for a prefix. "annotations[0]" thus also accepts a
            // deeper path reported by the annotation's own decoder, and the empty key of the
            // top-level array accepts whatever path is given.
            EXPECT_EQ(e.key().rfind(c.key, 0), 0u) << c.text << " named " << e.key();
        }
    }
}

TEST(VideoProjectCoding, OptionalKeysReadTheirDefaultsAndIntegralNumbersPassForIntegers) {
    // Three tolerances in one document: 3.0 has no fraction and passes for the integer 3 (1.5 is
    // refused above), null reads like an absent key, and an unknown key is skipped with all it
    // contains.
    const VideoProject p = VideoProject::fromJsonText(
        R"({"audioClips":[{"path":"/x/Voice 01.m4a"}],"clips":[{"freeze":2}],
            "cardLayerIndex":3.0,"trimIn":null,"unknownKey":{"anything":[1]}})");
    ASSERT_EQ(p.audioClips.size(), 1u);
    EXPECT_EQ(p.audioClips[0].volume, 1);
    EXPECT_EQ(p.audioClips[0].rowH, 20);
    EXPECT_FALSE(p.audioClips[0].muted);
    // Without a customName the clip goes by the last part of its path, extension included.
    EXPECT_EQ(p.audioClips[0].name(), "Voice 01.m4a");
    ASSERT_EQ(p.clips.size(), 1u);
    // The presence of a freeze time is what makes a clip a still; no separate flag is stored.
    EXPECT_TRUE(p.clips[0].isStill());
    EXPECT_EQ(p.clips[0].freezeDuration, 1); // a still lasts 1 s
    EXPECT_EQ(p.clips[0].speed, 1);
    EXPECT_EQ(p.cardLayerIndex, 3);
    EXPECT_EQ(p.trimIn, 0);
}

// A transition's type is one of the names exactly: a name that differs only in case, a kind
// this build does not know or a forged text fail the whole document, never just that
// transition (the tolerant name parser is for what a person types, not for files).
TEST(VideoProjectCoding, ATransitionOfUnknownTypeFailsTheDocument) {
    // "Fade", "DISSOLVE" and the empty text are names the tolerant parser would take, so reading
    // files through it would let them pass here.
    for (const char *type : {"Fade", "DISSOLVE", "heartWipe\nforged line", "", " fade"}) {
        // The bad entry comes second, after a valid one, so the error must carry index 1. dump()
        // quotes the name and escapes its line break, which keeps the document valid JSON: the
        // refusal is about the name, not the syntax.
        const std::string text =
            R"({"removedRanges":[[1,2],[3,4]],"trimOut":9,"transitions":[)"
            R"({"boundary":1,"type":"dissolve","duration":0.5},{"boundary":0,"type":)" +
            nlohmann::json(type).dump() + R"(,"duration":1}]})";
        try {
            (void)VideoProject::fromJsonText(text);
            ADD_FAILURE() << type << " was read";
        } catch (const DecodeError &e) {
            EXPECT_EQ(e.key(), "transitions[1].type") << type;
            EXPECT_EQ(e.reason(), DecodeError::Reason::invalidValue) << type;
        }
    }
    // Every raw name reads, and the same texts through the tolerant parser still find a kind.
    for (const char *type :
         {"none", "fade", "dissolve", "wipeLeft", "wipeRight", "wipeUp", "wipeDown", "slideLeft",
          "slideRight", "slideUp", "slideDown", "zoom", "rotate"}) {
        // Reading the raw name and asking for it again must give the same text, which ties the
        // reader to the table the names come from.
        const VideoProject p =
            VideoProject::fromJsonText(R"({"transitions":[{"boundary":0,"type":")" +
                                       std::string(type) + R"(","duration":1}]})");
        ASSERT_EQ(p.transitions.size(), 1u) << type;
        EXPECT_EQ(VideoTransitionTypeInfo::rawValue(p.transitions[0].type), type);
    }
    EXPECT_EQ(VideoTransitionTypeInfo::parse(QStringLiteral("Fade")), VideoTransitionType::fade);
}

// Three numbers (width, height, duration) are the least that make a project blank, and the colour
// counts only when all four parts follow. [1920,1080] is therefore not blank, while
// [1920,1080,5,1,0] is blank with a transparent colour, its incomplete 1,0 ignored.
TEST(VideoProjectCoding, BlankBaseDescriptor) {
    const struct {
        const char *text;
        bool blank;
        Color color;
    } cases[] = {
        {"[1920,1080]", false, Color::rgba(0, 0, 0, 0)},
        {"[1920,1080,5]", true, Color::rgba(0, 0, 0, 0)},
        {"[1920,1080,5,1,0,0,1]", true, Color::rgba(1, 0, 0, 1)},
        {"[1920,1080,5,1,0]", true, Color::rgba(0, 0, 0, 0)},
    };
    for (const auto &c : cases) {
        const VideoProject p =
            VideoProject::fromJsonText(std::string(R"({"blankBase":)") + c.text + "}");
        EXPECT_EQ(p.isBlank(), c.blank) << c.text;
        EXPECT_EQ(p.blankColor(), c.color) << c.text;
        // Size and duration are expected only of a blank project; nothing is asserted about them
        // for the two-number case.
        if (c.blank) {
            EXPECT_EQ(p.blankSize(), QSizeF(1920, 1080));
            EXPECT_EQ(p.blankDuration(), 5);
        }
    }
    EXPECT_EQ(VideoProject::blankBaseOf({640, 360}, 2.5, Color::rgba(1, 0, 0, 1)),
              (std::vector<double>{640, 360, 2.5, 1, 0, 0, 1}));
    EXPECT_EQ(VideoProject::blankBaseOf({640, 360}, 2.5, Color::rgba(1, 0, 0, 0)),
              (std::vector<double>{640, 360, 2.5}));
    // A colour part that is not finite drops the whole colour. The three numbers left can be
    // written, where a NaN in the list would make the entire save fail.
    EXPECT_EQ(VideoProject::blankBaseOf({640, 360}, 2.5, Color::rgba(NAN, 0, 0, 1)),
              (std::vector<double>{640, 360, 2.5}));
}

// The freeze is optional and 0 is a real time in the source. A clip frozen at 0 s is a still, one
// without a freeze plays, so the two must not compare equal.
TEST(VideoProjectCoding, ClipEqualityTellsAbsentFreezeFromPresent) {
    VideoClip a, b;
    EXPECT_EQ(a, b);
    b.freeze = 0;
    EXPECT_NE(a, b);
    a.freeze = 0;
    EXPECT_EQ(a, b);
}

// The removed ranges may come in any order: {6,7} before {2,3} still gives pieces in time order.
// The result has at least one piece, so a caller need not handle an empty list.
TEST(VideoProjectCoding, KeptSegmentsSkipTheRemovedRangesInsideTheTrim) {
    const struct {
        double trimIn, trimOut;
        // Traced for the trim 2 to 8: {0,3} is cut to {2,3} and {7,12} to {7,8}, {4,5} and {4.5,6}
        // join to {4,6}, and {1} has no end and is skipped. What remains is {3,4} and {6,7}.
        std::vector<std::vector<double>> removed;
        std::vector<std::pair<double, double>> kept;
    } cases[] = {
        {0, 10, {}, {{0, 10}}},
        {0, 10, {{6, 7}, {2, 3}}, {{0, 2}, {3, 6}, {7, 10}}},
        // Clipped to the trim, overlapping ranges merged, short entries ignored.
        {2, 8, {{0, 3}, {7, 12}, {4, 5}, {4.5, 6}, {1}, {1, 2, 3}}, {{3, 4}, {6, 7}}},
        // Never empty: all removed keeps the trim, an empty trim keeps 0.01 s.
        {0, 4, {{0, 4}}, {{0, 4}}},
        {0, 1, {{0.25, 0.5}}, {{0, 0.25}, {0.5, 1}}},
        {2, 2, {}, {{2, 2.01}}},
        // A sliver of a microsecond or less is rounding, not a segment.
        {0, 1, {{0.0000005, 0.5}}, {{0.5, 1}}},
    };
    for (const auto &c : cases) {
        VideoClip clip;
        clip.trimIn = c.trimIn;
        clip.trimOut = c.trimOut;
        clip.removedRanges = c.removed;
        // The doubles are compared exactly, so bounds must be passed on as given, without rounding
        // them to frames or decimals.
        EXPECT_EQ(clip.keptSegments(), c.kept);
    }
}
