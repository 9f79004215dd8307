// The dissolve, the wipes and the slides beside ffmpeg's xfade filter on two real pictures (a
// testsrc2 frame going out, a colour frame coming in): xfade's fade, wipe and slide transitions
// draw the same blends. xfade's progress runs from 1 down to 0 and is read off the frame time,
// so a 1 s transition at 4 fps gives our progress 0.25, 0.5 and 0.75 on frames 1, 2 and 3.
#include "video/export/VideoTransitionCompositor.h"

#include "../../platform/EncodedImageReaders.h"

#include <QDir>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pictavo;
using T = VideoTransitionType;

namespace {

bool xfadeRun(const QStringList &args) {
    QProcess p;
    p.start("ffmpeg", QStringList{"-v", "error", "-y"} + args);
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The line where the two pictures meet, in pixels from the left (a column) or the top (a row):
// xfade truncates it to a whole pixel and takes the pixel on it from the other picture than the
// painter does, so the one column or row at the edge may differ and is left out.
struct Edge {
    bool column = true;
    double at = -10;
};

Edge movingEdge(T type, double p, QSize size) {
    const double w = size.width(), h = size.height();
    switch (type) {
    case T::wipeLeft:
    case T::slideLeft:
        return {true, w * (1 - p)};
    case T::wipeRight:
    case T::slideRight:
        return {true, w * p};
    case T::wipeUp:
    case T::slideUp:
        return {false, h * (1 - p)};
    case T::wipeDown:
    case T::slideDown:
        return {false, h * p};
    default:
        return {};
    }
}

double psnrBesideEdge(QImage a, QImage b, Edge edge) {
    for (QImage *image : {&a, &b}) {
        QPainter p(image);
        const int at = int(edge.at) - 1;
        p.fillRect(edge.column ? QRect(at, 0, 3, image->height()) : QRect(0, at, image->width(), 3),
                   Qt::black);
    }
    return test::psnr(a, b);
}

TEST(VideoTransitionXfade, DissolveWipesAndSlidesDrawWhatXfadeDraws) {
    if (QStandardPaths::findExecutable("ffmpeg").isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed";
    QTemporaryDir dir;
    const QString outgoing = dir.filePath("a.png"), incoming = dir.filePath("b.png");
    ASSERT_TRUE(xfadeRun({"-f", "lavfi", "-i", "testsrc2=s=320x240", "-frames:v", "1", outgoing}));
    ASSERT_TRUE(xfadeRun({"-f", "lavfi", "-i",
                          "color=c=0x1e3ce6:s=320x240,drawbox=x=0:y=0:w=80:h=60:c=yellow:t=fill",
                          "-frames:v", "1", incoming}));
    const QImage from(outgoing), to(incoming);
    ASSERT_FALSE(from.isNull());
    ASSERT_FALSE(to.isNull());

    struct Case {
        const char *xfade;
        T type;
        double minimumPsnr;
    };
    const Case cases[] = {
        {"fade", T::dissolve, 40},         {"wipeleft", T::wipeLeft, 30},
        {"wiperight", T::wipeRight, 30},   {"wipeup", T::wipeUp, 30},
        {"wipedown", T::wipeDown, 30},     {"slideleft", T::slideLeft, 30},
        {"slideright", T::slideRight, 30}, {"slideup", T::slideUp, 30},
        {"slidedown", T::slideDown, 30},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.xfade);
        const QString frames = dir.filePath(QString(c.xfade) + "-%d.png");
        ASSERT_TRUE(
            xfadeRun({"-loop", "1", "-r", "4", "-i", outgoing, "-loop", "1", "-r", "4", "-i",
                      incoming, "-filter_complex",
                      QString("[0]format=gbrp[a];[1]format=gbrp[b];[a][b]xfade=transition=%1:"
                              "duration=1:offset=0,format=rgb24")
                          .arg(c.xfade),
                      "-frames:v", "4", frames}));
        for (int k = 1; k <= 3; ++k) {
            const double progress = k / 4.0;
            SCOPED_TRACE(progress);
            const QImage theirs(QString(frames).replace("%d", QString::number(k + 1)));
            ASSERT_FALSE(theirs.isNull());
            const auto ours = VideoTransitionCompositor::compose(from, to, c.type, progress);
            ASSERT_TRUE(ours);
            const Edge edge = movingEdge(c.type, progress, from.size());
            EXPECT_GE(psnrBesideEdge(*ours, theirs, edge), c.minimumPsnr);
            // And they differ from the pictures they blend: the comparison can fail.
            EXPECT_LT(psnrBesideEdge(*ours, from, edge), 20);
        }
    }
}

} // namespace
