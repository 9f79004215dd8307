// The interchange package of a movie opened in the editor as a user opens one: each sound of
// the edit is in the document once, and every file the document names is there.
#include "EditorControlFixture.h"
#include "TestMovie.h"
#include "canvas/CanvasView.h"
#include "editor/video/VideoMode.h"
#include "editor/window/AnnotationEditor.h"
#include "video/fcpxml/ResolveExport.h"
#include "video/playback/VideoTrack.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace pictavo;
using nlohmann::json;

namespace {

using FcpxmlOfAnOpenedMovie = test::EditorControlFixture;

TEST_F(FcpxmlOfAnOpenedMovie, TheMoviesSoundIsInTheDocumentOnce) {
    const QString clip = dir.filePath("trip.mp4");
    if (!test::makeTestMovie(clip, 2))
        GTEST_SKIP() << "ffmpeg is missing";
    ASSERT_EQ(async({{"cmd", "openVideo"}, {"path", clip.toStdString()}})["ok"], true);
    AnnotationEditor *editor = AnnotationEditor::debugCurrent();
    ASSERT_TRUE(editor && editor->isVideoMode());
    VideoTrack *track = editor->videoMode().track();
    ASSERT_TRUE(track);
    const std::filesystem::path into = dir.filePath("Trip FCPXML").toStdString();
    const std::filesystem::path doc =
        ResolveExport::export_(ResolveExport::trackOf(*track), *editor->canvas(),
                               editor->videoMode().state().audioClips, into, {}, {});
    QFile f(QString::fromStdString(doc.string()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // Every element that plays the movie, and whether its sound is heard there.
    const QRegularExpression uses("<asset-clip ref=\"a1\"[^>]*>(\\s*<adjust-[^>]*>)*");
    int heard = 0;
    for (auto it = uses.globalMatch(text); it.hasNext();)
        if (!it.next().captured(0).contains("amount=\"-96dB\""))
            ++heard;
    EXPECT_EQ(heard, 1) << text.toStdString();
}

} // namespace
