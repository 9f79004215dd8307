// The interchange document, byte for byte where its layout matters, and every document the
// tests build checked by xmllint against the format's content models.
#include "video/fcpxml/ResolveExport.h"

#include "FcpxmlChecks.h"

#include <gtest/gtest.h>

using namespace pictavo;

namespace {

// The baseline each test starts from: a 10 s timeline on a 1920 × 1080 canvas with no media, so a
// test sets just what it is about. Times in the document count 1/3000 s, and one frame is 100 of
// those (30 fps), so the 10 s appear as 30000/3000s.
ResolveExport::DocumentInput emptyInput() {
    ResolveExport::DocumentInput in;
    in.width = 1920;
    in.height = 1080;
    in.dur = 10;
    in.projectName = "Trip FCPXML";
    in.folder = "/tmp/pkg/Trip FCPXML";
    return in;
}

// Builds the document and runs xmllint on it in the same step, so a test that goes through here
// also checks validity. The check is an EXPECT because a gtest ASSERT can't be used in a function
// that returns a value; the text comes back even when xmllint complains, and the caller's own
// checks still run.
QString validDocument(const ResolveExport::DocumentInput &in) {
    const QString doc = ResolveExport::document(in);
    EXPECT_EQ(test::xmllintComplaints(doc), "") << doc.toStdString();
    return doc;
}

// A video clip filling the whole 1920 × 1080 canvas and playing from the start of its source. A
// `tOut` of -1 leaves the end open: the clip then runs to the end of the timeline, as in the
// golden test, where a clip from 1 s on a 10 s timeline lasts 27000/3000s.
Annotation clipAt(const QString &path, double tIn, double tOut) {
    Annotation a(Tool::object, {0, 0}, {1920, 1080}, Color::rgba(0, 0, 0));
    a.videoObjectPath = path;
    a.videoSrcIn = 0;
    a.animTIn = tIn;
    a.animTOut = tOut;
    return a;
}

// The default bounds have their middle at (860 + 100, 490 + 50) = (960, 540), the centre of the
// canvas, so a caption sits at position 0.00 0.00 unless a test moves it. The place is read from
// these bounds and not from the annotation's own 10 × 10 box.
ResolveExport::Caption captionAt(const QString &text, double tIn, double tOut,
                                 QRectF bounds = {860, 490, 200, 100}) {
    Annotation a(Tool::text, {0, 0}, {10, 10}, Color::rgba(1, 1, 1));
    a.text = text;
    a.animTIn = tIn;
    a.animTOut = tOut;
    // Below the 0.3 at which a title turns bold, so the bold attribute appears just in the tests
    // that raise the weight.
    a.fontWeight = 0;
    return {a, 0, bounds};
}

// Clips don't name an asset by id: the document finds it by `path`, so the path given here must
// equal the one on the clip, the audio clip or the base track. The 5 s become duration
// 15000/3000s.
ResolveExport::AssetInfo asset(const QString &id, const QString &path, bool video, bool audio) {
    ResolveExport::AssetInfo a;
    a.id = id;
    a.path = path;
    a.dur = 5;
    // The size is what marks an asset as having a picture. Left at its default, the asset is
    // written with hasVideo="0" and its clips get no scale.
    if (video)
        a.size = QSizeF(1920, 1080);
    a.hasAudio = audio;
    return a;
}

// Decoration 1 becomes id aD01 and file deco_01.png, or deco_01.mov when `dynamic`. The two kinds
// are written differently: a still is an asset of duration 0s shown by a video element, a movie is
// an asset as long as its t1 - t0 shown by an asset-clip.
ResolveExport::Deco deco(int n, double t0, double t1, bool dynamic) {
    ResolveExport::Deco d{QString::asprintf("aD%02d", n),
                          Annotation(Tool::rect, {0, 0}, {1, 1}, Color::rgba(1, 0, 0)),
                          t0,
                          t1,
                          QString::asprintf(dynamic ? "deco_%02d.mov" : "deco_%02d.png", n),
                          dynamic};
    return d;
}

// The lane attribute of every line that has one, in document order.
QStringList lanesOf(const QString &doc) {
    // Relies on the document putting each element on a line of its own, as just the first lane of
    // a line is read. The result tells which lane numbers are used and in what order, not which
    // element holds them.
    QStringList out;
    for (const QString &line : doc.split('\n')) {
        // The searched text is 7 characters long, hence the + 7 below: the value starts right
        // after the opening quote and ends before the next one, so lane="-1" gives -1.
        const int at = line.indexOf(" lane=\"");
        if (at >= 0)
            out << line.mid(at + 7, line.indexOf('"', at + 7) - at - 7);
    }
    return out;
}

} // namespace

// Pins the fixed frame of the document. The title effect is listed even when there are no
// captions, and the gap spans the whole 10 s because everything else in a timeline hangs inside
// it.
TEST(ResolveExportDocument, EmptyTimelineIsTheFormatTheEffectAndAnEmptyGap) {
    EXPECT_EQ(validDocument(emptyInput()),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<!DOCTYPE fcpxml>\n"
              "<fcpxml version=\"1.10\">\n"
              "  <resources>\n"
              "    <format id=\"r1\" frameDuration=\"100/3000s\" width=\"1920\" height=\"1080\"/>\n"
              "    <effect id=\"te\" name=\"Text\" uid=\".../Titles.localized/Basic "
              "Text.localized/Text.localized/Text.moti\"/>\n"
              "  </resources>\n"
              "  <library>\n"
              "    <event name=\"Pictavo\">\n"
              "      <project name=\"Trip FCPXML\">\n"
              "        <sequence format=\"r1\" duration=\"30000/3000s\" tcStart=\"0s\" "
              "audioLayout=\"stereo\" audioRate=\"48k\">\n"
              "          <spine>\n"
              "      <gap name=\"Pictavo\" offset=\"0s\" start=\"0s\" duration=\"30000/3000s\">\n"
              "      </gap>\n"
              "          </spine>\n"
              "        </sequence>\n"
              "      </project>\n"
              "    </event>\n"
              "  </library>\n"
              "</fcpxml>\n");
}

// One of each kind of element together, with values chosen so that each conversion shows up as a
// number in the expected text. A change to the layout, the attribute order or the number of
// decimals has to be made in these strings too.
TEST(ResolveExportDocument, FullTimelineGolden) {
    ResolveExport::DocumentInput in = emptyInput();
    in.assets = {asset("a1", "/media/clip.mov", true, true),
                 asset("a2", "/media/song.m4a", false, true)};
    // Longer than the timeline on purpose: the asset keeps its full 180000/3000s, while the song's
    // clip is cut to the 30000/3000s of the sequence.
    in.assets[1].dur = 60;
    in.background = true;
    Annotation clip = clipAt("/media/clip.mov", 1, -1);
    // The corners are given in reverse, so the box must be normalised first: x 960 to 1920, y 0 to
    // 540. Half the canvas each way gives scale 0.5. Its centre (1440, 270) lies 480 right of and
    // 270 above the middle, which is 25 % of the width and 25 % of the height, with up counted as
    // positive.
    clip.start = {1920, 540};
    clip.end = {960, 0};
    clip.videoSrcIn = 0.5;
    clip.trackName = "Intro";
    clip.opacity = 0.5;
    clip.clipAudioOn = true;
    // Volume is a linear factor and is written in decibels: 20 · log10(0.5) is about -6.0dB.
    clip.clipAudioVolume = 0.5;
    in.clips = {clip};
    in.decos = {deco(1, 1, 3, false), deco(2, 2, 4, true)};
    ResolveExport::Caption c = captionAt("Hi", 0.5, 2);
    c.a.color = Color::rgba(1, 0.5, 0);
    c.a.fontSize = 48;
    c.a.textAlign = 1;
    c.a.fontWeight = 0.4;
    c.a.hasTextShadow = true;
    in.captions = {c};
    AudioClip song;
    song.path = "/media/song.m4a";
    song.duration = 60;
    song.customName = "Song";
    in.audioClips = {song};
    const QString doc = validDocument(in);
    const QString expectedResources =
        "    <asset id=\"a1\" name=\"clip.mov\" start=\"0s\" duration=\"15000/3000s\" "
        "hasVideo=\"1\" hasAudio=\"1\" audioSources=\"1\" audioChannels=\"2\">\n"
        "      <media-rep kind=\"original-media\" src=\"file:///media/clip.mov\"/>\n"
        "    </asset>\n"
        "    <asset id=\"a2\" name=\"song.m4a\" start=\"0s\" duration=\"180000/3000s\" "
        "hasVideo=\"0\" hasAudio=\"1\" audioSources=\"1\" audioChannels=\"2\">\n"
        "      <media-rep kind=\"original-media\" src=\"file:///media/song.m4a\"/>\n"
        "    </asset>\n"
        "    <asset id=\"aBg\" name=\"background\" start=\"0s\" duration=\"0s\" hasVideo=\"1\" "
        "videoSources=\"1\">\n"
        "      <media-rep kind=\"original-media\" "
        "src=\"background.png\"/>\n"
        "    </asset>\n"
        "    <asset id=\"aD01\" name=\"deco_01.png\" start=\"0s\" duration=\"0s\" hasVideo=\"1\" "
        "videoSources=\"1\">\n"
        "      <media-rep kind=\"original-media\" "
        "src=\"deco_01.png\"/>\n"
        "    </asset>\n"
        "    <asset id=\"aD02\" name=\"deco_02.mov\" start=\"0s\" duration=\"6000/3000s\" "
        "hasVideo=\"1\">\n"
        "      <media-rep kind=\"original-media\" "
        "src=\"deco_02.mov\"/>\n"
        "    </asset>\n"
        "  </resources>\n";
    // Compared as one block, so the order of the assets counts and nothing may slip in between
    // them: given assets first, then the background, then the decorations.
    EXPECT_TRUE(doc.contains(expectedResources)) << doc.toStdString();
    const QString expectedLanes =
        "      <gap name=\"Pictavo\" offset=\"0s\" start=\"0s\" duration=\"30000/3000s\">\n"
        "        <video ref=\"aBg\" lane=\"1\" offset=\"0s\" start=\"0s\" "
        "duration=\"30000/3000s\" name=\"background\"/>\n"
        "        <asset-clip ref=\"a1\" lane=\"2\" offset=\"3000/3000s\" start=\"1500/3000s\" "
        "duration=\"27000/3000s\" name=\"Intro\">\n"
        "          <adjust-transform position=\"25.00 25.00\" scale=\"0.5000 0.5000\"/>\n"
        "          <adjust-blend amount=\"0.500\"/>\n"
        "          <adjust-volume amount=\"-6.0dB\"/>\n"
        "        </asset-clip>\n"
        "        <video ref=\"aD01\" lane=\"3\" offset=\"3000/3000s\" start=\"0s\" "
        "duration=\"6000/3000s\" name=\"deco_01.png\"/>\n"
        "        <asset-clip ref=\"aD02\" lane=\"4\" offset=\"6000/3000s\" start=\"0s\" "
        "duration=\"6000/3000s\" name=\"deco_02.mov\"/>\n"
        "        <title ref=\"te\" lane=\"5\" offset=\"1500/3000s\" start=\"3600s\" "
        "duration=\"4500/3000s\" name=\"Hi\">\n"
        "          <text>\n"
        "            <text-style ref=\"ts1\">Hi</text-style>\n"
        "          </text>\n"
        "          <text-style-def id=\"ts1\">\n"
        "            <text-style font=\"Helvetica Neue\" fontSize=\"48\" fontColor=\"1.000 0.500 "
        "0.000 1\" alignment=\"center\" bold=\"1\" shadowColor=\"0 0 0 0.85\" "
        "shadowOffset=\"2 -2\" shadowBlurRadius=\"6\"/>\n"
        "          </text-style-def>\n"
        "          <adjust-transform position=\"0.00 0.00\"/>\n"
        "        </title>\n"
        "        <asset-clip ref=\"a2\" lane=\"-1\" offset=\"0/3000s\" start=\"0/3000s\" "
        "duration=\"30000/3000s\" name=\"Song\" audioRole=\"music\">\n"
        "        </asset-clip>\n"
        "      </gap>\n";
    // Lanes count up from the background (1) through clip, decorations and title (5), while sound
    // goes down from -1.
    EXPECT_TRUE(doc.contains(expectedLanes)) << doc.toStdString();
}

TEST(ResolveExportDocument, NamesAndUrlsAreEscapedAndForbiddenCharactersDropped) {
    ResolveExport::DocumentInput in = emptyInput();
    in.assets = {asset("a1", "/Users/a/My & Co <1>.mov", true, false)};
    in.clips = {clipAt("/Users/a/My & Co <1>.mov", 0, -1)};
    // 0x07 here and 0x1B below are control characters that XML 1.0 forbids even as character
    // references, so escaping can't save them; they have to be left out or xmllint rejects the
    // document.
    in.clips[0].trackName = QString("bad") + QChar(0x07) + "name";
    in.projectName = QString("P") + QChar(0x1B) + "\"x\"";
    const QString doc = validDocument(in);
    EXPECT_TRUE(doc.contains("name=\"My &amp; Co &lt;1&gt;.mov\""));
    // Two escapes in a fixed order: the path is percent-encoded as a URL first (space to %20, < to
    // %3C), then escaped as XML. The & is legal in a URL path and survives the first step, so it
    // turns into &amp;amp; only in the second.
    EXPECT_TRUE(doc.contains("src=\"file:///Users/a/My%20&amp;%20Co%20%3C1%3E.mov\""))
        << doc.toStdString();
    EXPECT_TRUE(doc.contains("name=\"badname\">"));
    EXPECT_TRUE(doc.contains("<project name=\"P&quot;x&quot;\">"));
}

TEST(ResolveExportDocument, TitlesTakeTheirNameFontAlignmentSizeWeightAndPlace) {
    // Each case changes one caption and names a piece of text the document must then contain.
    // Where that piece ends in "/>", it also proves that no further attribute, such as bold or a
    // shadow, follows.
    const struct {
        const char *what;
        std::function<void(ResolveExport::Caption &)> set;
        const char *expected;
    } cases[] = {
        {"quoted text", [](auto &c) { c.a.text = "Say \"hi\"\nnext"; },
         "name=\"Say &quot;hi&quot; next\">"},
        {"text kept whole", [](auto &c) { c.a.text = "Say \"hi\"\nnext"; },
         "<text-style ref=\"ts1\">Say &quot;hi&quot;\nnext</text-style>"},
        {"long name", [](auto &c) { c.a.text = "abcdefghijklmnopqrstuvwxyz"; },
         "name=\"abcdefghijklmnopqrstuvwx\">"},
        {"built-in design", [](auto &c) { c.a.fontFamily = "__rounded__"; },
         "font=\"Helvetica Neue\""},
        {"family", [](auto &c) { c.a.fontFamily = "Noto & Sans"; }, "font=\"Noto &amp; Sans\""},
        {"align 7", [](auto &c) { c.a.textAlign = 7; }, "alignment=\"right\""},
        {"align -1", [](auto &c) { c.a.textAlign = -1; }, "alignment=\"left\""},
        {"size 31.9",
         [](auto &c) {
             // The size is cut to a whole number, not rounded: 31.9 is written as 31. The blur is
             // 4 here and at size 32, and grows to 6 at size 48.
             c.a.fontSize = 31.9;
             c.a.hasTextShadow = true;
         },
         "fontSize=\"31\" fontColor=\"1.000 1.000 1.000 1\" alignment=\"left\" "
         "shadowColor=\"0 0 0 0.85\" shadowOffset=\"2 -2\" shadowBlurRadius=\"4\""},
        {"size 48",
         [](auto &c) {
             c.a.fontSize = 48;
             // A strength above zero brings the shadow on by itself, without `hasTextShadow`.
             c.a.shadowStrength = 0.5;
         },
         "fontSize=\"48\" fontColor=\"1.000 1.000 1.000 1\" alignment=\"left\" "
         "shadowColor=\"0 0 0 0.85\" shadowOffset=\"2 -2\" shadowBlurRadius=\"6\""},
        {"size 32",
         [](auto &c) {
             c.a.fontSize = 32;
             c.a.hasTextShadow = true;
         },
         "shadowBlurRadius=\"4\""},
        {"weight 0.3", [](auto &c) { c.a.fontWeight = 0.3; }, "alignment=\"left\" bold=\"1\"/>"},
        {"weight 0.29", [](auto &c) { c.a.fontWeight = 0.29; }, "alignment=\"left\"/>"},
        {"italic", [](auto &c) { c.a.isItalic = true; }, "alignment=\"left\" italic=\"1\"/>"},
        {"shadows switched off",
         [](auto &c) {
             c.a.shadowStrength = 0.5;
             // This switch wins over the strength set above: no shadow attribute is written.
             c.a.shadowsOn = false;
         },
         "alignment=\"left\"/>"},
        {"centred", [](auto &) {}, "<adjust-transform position=\"0.00 0.00\"/>"},
        {"corner", [](auto &c) { c.bounds = QRectF(0, 0, 192, 108); },
         "<adjust-transform position=\"-45.00 45.00\"/>"},
    };
    // Input and caption are built anew for each case, so no setting leaks into the next.
    for (const auto &c : cases) {
        ResolveExport::DocumentInput in = emptyInput();
        ResolveExport::Caption caption = captionAt("Hello", 1, 3);
        c.set(caption);
        in.captions = {caption};
        const QString doc = validDocument(in);
        EXPECT_TRUE(doc.contains(c.expected)) << c.what << "\n" << doc.toStdString();
    }
}

TEST(ResolveExportDocument, ShortTitlesAreSkippedAndKeepTheirStyleNumber) {
    ResolveExport::DocumentInput in = emptyInput();
    // The middle caption lasts 0.01 s, less than half of a 1/30 s frame, so no title is written
    // for it. Style numbers follow the place in this list, not the count of titles written, which
    // is why ts3 comes after ts1.
    in.captions = {captionAt("zero", 1, 3), captionAt("one", 4, 4.01), captionAt("two", 5, 6)};
    const QString doc = validDocument(in);
    EXPECT_TRUE(doc.contains("ref=\"ts1\">zero<"));
    EXPECT_TRUE(doc.contains("ref=\"ts3\">two<"));
    // Searches the whole document, so neither the fixed text nor the project name may contain
    // these letters.
    EXPECT_FALSE(doc.contains("one"));
    EXPECT_FALSE(doc.contains("ts2"));
}

TEST(ResolveExportDocument, LanesStackBackgroundBaseClipsDecorationsAndTitles) {
    ResolveExport::DocumentInput in = emptyInput();
    in.assets = {asset("a1", "/m/a.mov", true, false), asset("a2", "/m/base.mov", true, false)};
    // Both clips show the same asset, and each still takes a lane of its own: 1 and 2, then the
    // decoration on 3 and the title on 4.
    in.clips = {clipAt("/m/a.mov", 0, 5), clipAt("/m/a.mov", 2, 6)};
    in.decos = {deco(1, 0, 1, false)};
    in.captions = {captionAt("t", 0, 2)};
    EXPECT_EQ(lanesOf(validDocument(in)), QStringList({"1", "2", "3", "4"}));

    // With the base on, it takes lane 1 and everything above moves up by one. Its asset is found
    // through the track's url, here a2.
    in.baseVideo = true;
    in.track.url = "/m/base.mov";
    in.track.timeline.trimIn = 1;
    // The trim leaves 0.05 s, which is under the minimum, so the duration comes out as 300/3000s
    // instead of 150/3000s.
    in.track.timeline.trimOut = 1.05;
    const QString withBase = validDocument(in);
    EXPECT_EQ(lanesOf(withBase), QStringList({"1", "2", "3", "4", "5"}));
    // The base runs at least 0.1 s from its trim.
    EXPECT_TRUE(
        withBase.contains("<asset-clip ref=\"a2\" lane=\"1\" offset=\"0s\" "
                          "start=\"3000/3000s\" duration=\"300/3000s\" name=\"base.mov\"/>"))
        << withBase.toStdString();

    // Without the clips there are four elements left: background, base, decoration and title.
    in.clips.clear();
    in.background = true;
    EXPECT_EQ(lanesOf(validDocument(in)), QStringList({"1", "2", "3", "4"}));

    // A clip too short to show still holds its lane for what comes above.
    in = emptyInput();
    in.assets = {asset("a1", "/m/a.mov", true, false)};
    // The second clip lasts 0.01 s and is not written, yet lane 2 stays reserved and the
    // decoration lands on 3.
    in.clips = {clipAt("/m/a.mov", 0, 5), clipAt("/m/a.mov", 1, 1.01)};
    in.decos = {deco(1, 0, 1, true)};
    EXPECT_EQ(lanesOf(validDocument(in)), QStringList({"1", "3"}));
}

TEST(ResolveExportDocument, AudioClipsGoBelowWithTheirVolumes) {
    ResolveExport::DocumentInput in = emptyInput();
    in.assets = {asset("a1", "/m/s.m4a", false, true), asset("a2", "/m/mute.mov", true, false)};
    const auto audio = [](double volume, bool muted = false, QString path = "/m/s.m4a") {
        AudioClip c;
        c.path = path;
        c.duration = 3;
        c.volume = volume;
        c.muted = muted;
        return c;
    };
    // Three of the seven are written. The muted one, the one at 0.001, the one whose asset has no
    // sound and the one with no asset at all are dropped, and unlike short video clips they hold
    // no lane, so the numbers run on without a hole.
    in.audioClips = {audio(1),
                     audio(1, true),
                     audio(0.995),
                     audio(0.5),
                     audio(0.001),
                     audio(1, false, "/m/mute.mov"),
                     audio(1, false, "/m/unknown.wav")};
    const QString doc = validDocument(in);
    EXPECT_EQ(lanesOf(doc), QStringList({"-1", "-2", "-3"}));
    // Just the clip at 0.5 gets a volume line; 0.995 is close enough to 1 to count as unchanged.
    EXPECT_EQ(doc.count("<adjust-volume"), 1);
    EXPECT_TRUE(doc.contains("lane=\"-3\" offset=\"0/3000s\" start=\"0/3000s\" "
                             "duration=\"9000/3000s\" name=\"s.m4a\" audioRole=\"music\">\n"
                             "          <adjust-volume amount=\"-6.0dB\"/>\n"))
        << doc.toStdString();
}

TEST(ResolveExportDocument, ClipSoundIsMutedSetOrLeftAloneByItsAsset) {
    // A clip's sound can't just be left out, as it comes along with the asset: off or muted is
    // written as -96dB. An asset without sound gets no volume line even when the clip is muted,
    // and 1.005 counts as unchanged.
    const struct {
        bool assetAudio, on, muted;
        double volume;
        const char *line; // empty: no volume line
    } cases[] = {
        {true, false, false, 1, "<adjust-volume amount=\"-96dB\"/>"},
        {true, true, true, 1, "<adjust-volume amount=\"-96dB\"/>"},
        {true, true, false, 1.005, ""},
        {true, true, false, 2, "<adjust-volume amount=\"6.0dB\"/>"},
        {false, true, true, 1, ""},
    };
    for (const auto &c : cases) {
        ResolveExport::DocumentInput in = emptyInput();
        // No picture, so the asset has no size to work out a scale from.
        in.assets = {asset("a1", "/m/a.mov", false, c.assetAudio)};
        Annotation clip = clipAt("/m/a.mov", 0, 2);
        clip.clipAudioOn = c.on;
        clip.clipAudioMuted = c.muted;
        clip.clipAudioVolume = c.volume;
        in.clips = {clip};
        const QString doc = validDocument(in);
        if (*c.line)
            EXPECT_TRUE(doc.contains(c.line)) << doc.toStdString();
        else
            EXPECT_FALSE(doc.contains("adjust-volume")) << doc.toStdString();
        // Without a picture the asset says so and the clip gets no scale.
        EXPECT_TRUE(doc.contains("hasVideo=\"0\""));
        EXPECT_FALSE(doc.contains("scale="));
    }
}
