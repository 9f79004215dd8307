// The package as a whole: which annotation becomes what, the files in their folder, progress,
// the log, media discovery, cancelling and exporting twice into one folder.
#include "video/fcpxml/ResolveExport.h"

#include "FcpxmlChecks.h"
#include "canvas/CanvasView.h"
#include "platform/DebugLog.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace pictavo;
namespace fs = std::filesystem;

namespace {

// Has no keys, fade, loop or movie, so nothing in it changes over its span and the package stores
// it as a PNG still.
Annotation box(double tIn, double tOut) {
    Annotation a(Tool::rect, {20, 20}, {80, 60}, Color::rgba(1, 0, 0));
    a.animTIn = tIn;
    a.animTOut = tOut;
    return a;
}

// The 0.2 s fade-in is the one difference from box, and it is enough to turn the decoration from a
// PNG still into a MOV.
Annotation fading(double tIn, double tOut) {
    Annotation a = box(tIn, tOut);
    a.animFadeIn = 0.2;
    return a;
}

// What it becomes depends on t: with words in it the annotation goes to captions.srt, with an
// empty string it is drawn as a numbered decoration.
Annotation text(const QString &t, double tIn, double tOut) {
    Annotation a(Tool::text, {30, 30}, {90, 50}, Color::rgba(1, 1, 1));
    a.text = t;
    a.animTIn = tIn;
    a.animTOut = tOut;
    return a;
}

// A file that can't be opened gives the marker "<missing>" instead of an empty string, so a
// comparison fails with a readable reason and a lost file is not mistaken for an empty one.
QString readAll(const fs::path &p) {
    QFile f(QString::fromStdString(p.string()));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString("<missing>");
}

// Each test gets a fresh folder, canvas, track and progress list. Tests change the track and the
// document first and then call run, which exports whatever state they hold at that moment.
struct ResolveExportPackage : ::testing::Test {
    QTemporaryDir dir;
    CanvasView canvas{
        CapturedImage{test::solidShot(192, 108, QColor(90, 90, 90)), QSizeF(192, 108), false}};
    ResolveExport::Track track;
    fs::path movie = test::mediaFixture("bt709.mp4");
    fs::path sound = test::mediaFixture("sine.m4a");
    // Holds the reported values in the order they came. run only appends, so a test that exports
    // twice finds both series one after the other.
    std::vector<double> progress;

    // The trim end equals the length of the movie, 3 s, so without further changes the whole base
    // video is exported.
    void SetUp() override {
        track.url = movie;
        track.timeline.duration = 3;
        track.timeline.trimOut = 3;
        // A bare canvas: no background of its own and no card framing.
        CanvasFraming &f = canvas.document().framing;
        f.bgPadding = 0;
        f.bgCorner = 0;
        f.bgShadowsOn = false;
    }
    // Only joins the path and creates nothing: making the package folder is left to the export.
    fs::path folder(const char *name) const { return fs::path(dir.path().toStdString()) / name; }
    // Exports into the given folder and returns the path of the document. Cancelled and Fail pass
    // through to the test, and values reported before the throw stay in progress.
    fs::path run(const fs::path &into, std::vector<AudioClip> audio = {},
                 std::function<bool()> cancelled = {}) {
        return ResolveExport::export_(
            track, canvas, audio, into, [&](double p) { progress.push_back(p); }, cancelled);
    }
    std::vector<std::string> files(const fs::path &into) const { return test::filesIn(into); }
};

} // namespace

// Eight annotations in, and each ends as a caption, a clip, a numbered decoration or nothing.
// Decoration numbers follow the order of the list and count only those that are written, so
// reordering the list changes the expected file names.
TEST_F(ResolveExportPackage, AnnotationsBecomeClipsCaptionsAndNumberedDecorations) {
    canvas.document().framing.bgKind = BGKind::solid;
    canvas.document().framing.bgPadding = 20;
    Annotation hidden = box(0, 1);
    hidden.timelineHidden = true;
    Annotation playing(Tool::object, {10, 10}, {100, 70}, Color::rgba(0, 0, 0));
    playing.videoObjectPath = QString::fromStdString(movie.string());
    playing.animTOut = 0.5; // videoSrcIn below 0: not a clip, a movie decoration
    // Copied from the decoration, so only the source start of 0.2 s and the later end set it
    // apart. The valid source start makes it a clip on the timeline instead of a rendered overlay.
    Annotation clip = playing;
    clip.videoSrcIn = 0.2;
    clip.animTOut = 2;
    canvas.document().setAnnotations({
        text("Hello", 0.5, 2), // caption
        text("", 0, 1),        // an empty text is a decoration: deco_01.png
        fading(0, 1),          // deco_02.mov
        hidden,                // nowhere
        box(2.5, 2.51),        // too short: dropped, takes no number
        box(1, 2),             // deco_03.png
        playing,               // deco_04.mov
        clip,                  // clip
    });
    AudioClip song;
    song.path = QString::fromStdString(sound.string());
    song.duration = 1;
    const fs::path into = folder("Trip FCPXML");
    const fs::path doc = run(into, {song});

    // The document takes its name from the folder it lies in, and so does the project element
    // checked below.
    EXPECT_EQ(doc, into / "Trip FCPXML.fcpxml");
    EXPECT_EQ(files(into), (std::vector<std::string>{
                               "README.txt", "Trip FCPXML.fcpxml", "background.png", "captions.srt",
                               "deco_01.png", "deco_02.mov", "deco_03.png", "deco_04.mov"}));
    // From here to the end of the test this name hides the helper that builds text annotations, so
    // they have to be made above this line.
    const QString text = readAll(doc);
    EXPECT_EQ(test::xmllintComplaints(text), "");
    EXPECT_TRUE(text.contains("<project name=\"Trip FCPXML\">"));
    // The clip's movie is also the base video's: one asset, inspected once.
    EXPECT_EQ(text.count(QRegularExpression("<asset id=\"a[0-9]")), 2);
    // Times count in 3000ths of a second: 3 s is 9000/3000s. The tag closes right after hasVideo,
    // which also proves that a movie without sound gets no hasAudio attribute.
    EXPECT_TRUE(text.contains("<asset id=\"a1\" name=\"bt709.mp4\" start=\"0s\" "
                              "duration=\"9000/3000s\" hasVideo=\"1\">"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("<asset id=\"a2\" name=\"sine.m4a\" start=\"0s\" "
                              "duration=\"3000/3000s\" hasVideo=\"0\" hasAudio=\"1\""))
        << text.toStdString();
    // The clip sits where the framed canvas draws it: moved by the card's place and scale.
    const BGLayout lay = canvas.document().layout();
    // Does by hand what the export must do: the annotation runs from (10, 10) to (100, 70), so it
    // is 90 x 60 before the card's scale and is shifted by the card's top left corner.
    const QRectF placed(lay.image.topLeft() + QPointF(10, 10) * lay.contentScale,
                        QSizeF(90, 60) * lay.contentScale);
    const QSizeF frame(ResolveExport::frameSide(lay.canvas.width()),
                       ResolveExport::frameSide(lay.canvas.height()));
    // Position is the offset of the centres in percent of the frame, with y pointing up, hence the
    // swapped subtraction in the second value. Scale is measured against the movie's own 1280 x
    // 720, not against the frame.
    EXPECT_TRUE(text.contains(
        QString::asprintf("<adjust-transform position=\"%.2f %.2f\" scale=\"%.4f %.4f\"/>",
                          (placed.center().x() - frame.width() / 2) / frame.width() * 100,
                          (frame.height() / 2 - placed.center().y()) / frame.height() * 100,
                          placed.width() / 1280, placed.height() / 720)))
        << text.toStdString();
    // Without a real shift by the padding, the transform above would also match an export that
    // ignored the framing.
    EXPECT_GT(lay.image.left(), 10); // the framing moved it
    EXPECT_EQ(readAll(into / "captions.srt"), "1\n00:00:00,500 --> 00:00:02,000\nHello\n");
    EXPECT_EQ(readAll(into / "README.txt"), ResolveExport::readme("Trip FCPXML"));

    const QSizeF size = canvas.document().layout().canvas;
    const QString W = QString::number(ResolveExport::frameSide(size.width()));
    const QString H = QString::number(ResolveExport::frameSide(size.height()));
    const QString log = QString::fromStdString(DebugLog::tail());
    EXPECT_TRUE(log.contains("export: fcpxml start " + W + "x" + H + " dur=3.0s"))
        << log.right(600).toStdString();
    // Five overlays here but four decorations in the line below: the box of 0.01 s is still
    // counted as a part and is dropped only when the decorations are made. The hidden box is in
    // neither number.
    EXPECT_TRUE(log.contains("export: fcpxml parts clips=1 captions=1 overlays=5"));
    EXPECT_TRUE(log.contains("export: fcpxml done → Trip FCPXML (decos=4, bg=true)"));

    // Four values at least, so that the loop below has one or more to look at between the two
    // fixed first steps and the final 1.0.
    ASSERT_GE(progress.size(), 4u);
    EXPECT_EQ(progress[0], 0.02);
    EXPECT_EQ(progress[1], 0.1);
    EXPECT_EQ(progress.back(), 1.0);
    // The values between 0.1 and the final 1.0 may repeat but never fall, and they stop at 0.95 so
    // that the bar is not full before the package is finished.
    for (std::size_t i = 2; i + 1 < progress.size(); ++i) {
        EXPECT_GE(progress[i], progress[i - 1]);
        EXPECT_LE(progress[i], 0.95);
    }
    // The canvas has all of its annotations back.
    EXPECT_EQ(canvas.document().annotations().size(), 8u);
}

// The package is written under a passing name and then moved into place (and a user may move
// it again): every reference of its document still finds its file from wherever it now lies,
// the package's own files relative to it, the media at their absolute paths.
TEST_F(ResolveExportPackage, EveryReferenceResolvesAfterThePackageIsMoved) {
    canvas.document().framing.bgKind = BGKind::solid;
    canvas.document().framing.bgPadding = 20;
    // One still, one movie and one caption, so that both kinds of decoration file are among the
    // references.
    canvas.document().setAnnotations({box(0, 1), fading(1, 2), text("Hi", 0, 1)});
    AudioClip song;
    song.path = QString::fromStdString(sound.string());
    song.duration = 1;
    const fs::path staging = folder(".Trip FCPXML.4242.part");
    const fs::path written = run(staging, {song});
    const fs::path finished = folder("Trip FCPXML");
    fs::rename(staging, finished);
    // The rename changes the folder but not the document's own file name, so the name is taken
    // from what run returned and not built from the new folder.
    const fs::path doc = finished / written.filename();
    const QString text = readAll(doc);
    ASSERT_NE(text, "<missing>");
    EXPECT_EQ(test::xmllintComplaints(text), "");

    // The slash at the end matters: without it QUrl would replace the last path segment, and
    // "background.png" would resolve to a file beside the package instead of inside it.
    const QUrl base = QUrl::fromLocalFile(QString::fromStdString(finished.string()) + "/");
    std::vector<std::string> packageFiles;
    int media = 0;
    const QRegularExpression src("src=\"([^\"]*)\"");
    for (auto it = src.globalMatch(text); it.hasNext();) {
        QString ref = it.next().captured(1);
        // The ampersand has to come last. If it were replaced first, an escaped "&amp;lt;" would
        // turn into "&lt;" and then wrongly into "<".
        ref.replace("&quot;", "\"").replace("&gt;", ">").replace("&lt;", "<").replace("&amp;", "&");
        // Strict parsing refuses a character that should have been percent-encoded, such as a bare
        // space, where the tolerant mode would quietly repair it.
        const QUrl url = QUrl::fromEncoded(ref.toUtf8(), QUrl::StrictMode);
        ASSERT_TRUE(url.isValid()) << ref.toStdString();
        EXPECT_FALSE(ref.contains(".part"))
            << "names the folder it was written in: " << ref.toStdString();
        const fs::path file = base.resolved(url).toLocalFile().toStdString();
        EXPECT_TRUE(fs::is_regular_file(file)) << ref.toStdString() << " → " << file;
        // A relative reference belongs to the package and moves with it; an absolute one points at
        // media outside.
        if (url.isRelative())
            packageFiles.push_back(file.lexically_relative(finished).string());
        else
            ++media;
    }
    // In the order the document names them. captions.srt and README.txt lie in the folder too, but
    // no src refers to them.
    EXPECT_EQ(packageFiles,
              (std::vector<std::string>{"background.png", "deco_01.png", "deco_02.mov"}));
    EXPECT_EQ(media, 2); // the base movie and the song
}

TEST_F(ResolveExportPackage, AnExtensionIsNotPartOfTheNameAndTheLengthIsAtLeastATenth) {
    // With the base hidden and no tail or annotations, nothing gives the timeline a length,
    // although the trims still span 3 s.
    track.timeline.baseHidden = true;
    const fs::path doc = run(folder("Trip.pkg"));
    EXPECT_EQ(doc, folder("Trip.pkg") / "Trip.fcpxml");
    EXPECT_EQ(files(folder("Trip.pkg")), (std::vector<std::string>{"README.txt", "Trip.fcpxml"}));
    const QString text = readAll(doc);
    EXPECT_TRUE(text.contains("<project name=\"Trip\">"));
    // 300/3000s is 0.1 s, or three frames of 1/30 s: the minimum length of the sequence.
    EXPECT_TRUE(text.contains("<sequence format=\"r1\" duration=\"300/3000s\""));
    EXPECT_EQ(text.count("<asset "), 0); // a hidden base is no part of the timeline
    const QString log = QString::fromStdString(DebugLog::tail());
    EXPECT_TRUE(log.contains("export: fcpxml parts clips=0 captions=0 overlays=0"));
    EXPECT_TRUE(log.contains("(decos=0, bg=false)"));
    // With nothing to render, no value lies between the two opening steps and the end.
    EXPECT_EQ(progress, (std::vector<double>{0.02, 0.1, 1.0}));
}

// Annotations are written in order: the caption and the still first, then three movies. The stop
// therefore falls at a known place, with the first movie finished and the second begun.
TEST_F(ResolveExportPackage, CancellingInTheSecondMovieKeepsWhatWasWrittenAndNoDocument) {
    canvas.document().setAnnotations(
        {text("Hi", 0, 1), box(0, 1), fading(0, 0.5), fading(0.5, 1), fading(1, 1.5)});
    int asked = 0;
    EXPECT_THROW(run(folder("Cut"), {}, [&] { return ++asked > 20; }), ResolveExport::Cancelled);
    // Each movie of 0.5 s asks 15 times: the 21st question is in the second one.
    EXPECT_EQ(files(folder("Cut")),
              (std::vector<std::string>{"captions.srt", "deco_01.png", "deco_02.mov"}));
    // The last value is also the largest, so progress did not step back on the way to the cancel.
    EXPECT_EQ(progress.back(), *std::max_element(progress.begin(), progress.end()));
    EXPECT_LT(progress.back(), 1.0);
    EXPECT_EQ(canvas.document().annotations().size(), 5u);
}

// The second export has one box fewer. Its document and captions replace the old ones, while the
// still left over from the first export stays on disk without being referred to.
TEST_F(ResolveExportPackage, ExportingAgainReplacesTheTextsAndLeavesOtherFiles) {
    const fs::path into = folder("Again");
    canvas.document().setAnnotations({text("first", 0, 1), box(0, 1), box(1, 2), box(2, 3)});
    run(into);
    // Checked before the second run, since the later check on this file would prove nothing if it
    // had never been there.
    ASSERT_TRUE(fs::exists(into / "deco_03.png"));
    canvas.document().setAnnotations({text("second", 0, 1), box(0, 1), box(1, 2)});
    run(into);
    EXPECT_EQ(readAll(into / "captions.srt"), "1\n00:00:00,000 --> 00:00:01,000\nsecond\n");
    EXPECT_TRUE(fs::exists(into / "deco_03.png"));
    const QString doc = readAll(into / "Again.fcpxml");
    EXPECT_TRUE(doc.contains("deco_02.png"));
    EXPECT_FALSE(doc.contains("deco_03.png"));
}

TEST_F(ResolveExportPackage, AFolderThatCannotBeMadeIsAnErrorAndNothingIsWritten) {
    // A plain file occupies the path where the folder should go, so the folder can't be created.
    const fs::path blocker = folder("Taken");
    QFile f(QString::fromStdString(blocker.string()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    // Caught by hand because the message is examined as well: it has to name the path that failed.
    // ADD_FAILURE covers the case that nothing is thrown.
    try {
        run(blocker);
        ADD_FAILURE() << "no error";
    } catch (const ResolveExport::Fail &e) {
        EXPECT_TRUE(e.localizedDescription().contains("Taken")) << e.what();
    }
    EXPECT_EQ(readAll(blocker), "x");
    // The folder comes before the first progress report, so a failure there leaves the list empty.
    EXPECT_TRUE(progress.empty());
    // A parent that is a file fails in the same way as a target that is one.
    EXPECT_THROW(run(blocker / "inside"), ResolveExport::Fail);
}

TEST(ResolveExportMedia, FilesAreProbedForLengthPictureAndSound) {
    const MediaFacts movie = MediaFacts::probe(test::mediaFixture("bt709.mp4"));
    // Both are optional and are dereferenced below, so the test must stop here if either is
    // absent.
    ASSERT_TRUE(movie.duration && movie.size);
    EXPECT_NEAR(*movie.duration, 3.0, 0.05);
    EXPECT_EQ(*movie.size, QSizeF(1280, 720));
    EXPECT_FALSE(movie.hasAudio);
    // The size is the one shown after the rotation is applied: upright, with width and height
    // swapped against a 1280 x 720 picture.
    EXPECT_EQ(MediaFacts::probe(test::mediaFixture("rotated.mp4")).size, QSizeF(720, 1280));
    const MediaFacts sound = MediaFacts::probe(test::mediaFixture("sine.m4a"));
    EXPECT_FALSE(sound.size);
    EXPECT_TRUE(sound.hasAudio);
    const MediaFacts missing = MediaFacts::probe("/nonexistent/a.mov");
    EXPECT_FALSE(missing.duration || missing.size || missing.hasAudio);
    // A pipe is never opened: reading it would wait for a writer for ever.
    QTemporaryDir dir;
    const std::string fifo = dir.filePath("pipe.mov").toStdString();
    // Must succeed, or the probe below would merely see a missing file and pass for the wrong
    // reason.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(MediaFacts::probe(fifo).duration);
}

// 7.5 stands for the length of the export. It takes the place of a duration that is NaN, infinite
// or absent, while a real length of 2 s is kept as it is.
TEST(ResolveExportMedia, ALengthThatIsNoNumberCountsAsTheExports) {
    for (const double bad : {NAN, INFINITY}) {
        MediaFacts facts;
        facts.duration = bad;
        EXPECT_EQ(ResolveExport::assetInfo("a1", "/m.mov", facts, 7.5).dur, 7.5);
    }
    EXPECT_EQ(ResolveExport::assetInfo("a1", "/m.mov", MediaFacts{}, 7.5).dur, 7.5);
    MediaFacts good;
    good.duration = 2;
    EXPECT_EQ(ResolveExport::assetInfo("a1", "/m.mov", good, 7.5).dur, 2);
}
