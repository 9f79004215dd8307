#include "DispatcherFixture.h"

#include "control/commands/VideoObjectCommands.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <sys/stat.h>

namespace pictavo::test {
namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

class VideoObjectCommandsTest : public DispatcherFixture {
protected:
    VideoObjectCommandsTest() : DispatcherFixture(2) {
        movie = dir.filePath("clip.mov").toStdString();
        QFile f(QString::fromStdString(movie));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(1234, 'x'));
    }
    QTemporaryDir dir;
    std::string movie;
};

TEST_F(VideoObjectCommandsTest, AddVideoObjectCentresStacksAndReportsTheFile) {
    const json placed = send({{"cmd", "addVideoObject"}, {"path", movie}});
    ASSERT_EQ(placed["ok"], true) << placed;
    EXPECT_EQ(placed["index"], 2);
    EXPECT_EQ(placed["hasVideoObjects"], true);
    EXPECT_EQ(placed["id"], editor->ids.debugUID(2));
    EXPECT_EQ(at(2).start, QPointF(120, 155));
    EXPECT_EQ(at(2).end, QPointF(280, 245));

    // "below" 0 with the card at 0: above the card, the first annotation.
    doc().framing.cardLayerIndex = 0;
    const json below = send({{"cmd", "addVideoObject"}, {"path", movie}, {"below", 0}});
    EXPECT_EQ(below["index"], 0) << below;
    EXPECT_EQ(below["id"], editor->ids.debugUID(0));
    EXPECT_EQ(at(0).videoObjectPath.toStdString(), movie);

    EXPECT_EQ(send({{"cmd", "addVideoObject"}, {"path", "/none.mov"}}),
              json({{"ok", false}, {"error", "could not load video: /none.mov"}}));
}

// The size and date are the file system's, the date in seconds since 1970 with its fraction.
TEST_F(VideoObjectCommandsTest, FileFactsAreTheFileSystemsAndLeftOutForAMissingFile) {
    const json facts = VideoObjectCommands::withFileFacts(json::object(), movie);
    struct stat st {};
    ASSERT_EQ(::stat(movie.c_str(), &st), 0);
    EXPECT_EQ(facts["srcBytes"], 1234);
    EXPECT_NEAR(facts["srcMTime"].get<double>(),
                double(st.st_mtim.tv_sec) + double(st.st_mtim.tv_nsec) / 1e9, 1e-3);
    EXPECT_EQ(VideoObjectCommands::withFileFacts(json::object(), "/none/x.mov"), json::object());
}

TEST_F(VideoObjectCommandsTest, ReplaceChecksThePathBeforeTheIndex) {
    EXPECT_EQ(send({{"cmd", "replaceVideoObject"}, {"path", ""}}),
              json({{"ok", false}, {"error", "missing path"}}));
    EXPECT_EQ(send({{"cmd", "replaceVideoObject"}, {"path", 3}}),
              json({{"ok", false}, {"error", "missing path"}}));
    EXPECT_EQ(send({{"cmd", "replaceVideoObject"}, {"path", "/none.mov"}, {"index", 0}}),
              json({{"ok", false}, {"error", "file not found: /none.mov"}}));
    const char *bad = "bad index, not a video object, or unreadable video";
    EXPECT_EQ(send({{"cmd", "replaceVideoObject"}, {"path", movie}})["error"], bad);
    EXPECT_EQ(send({{"cmd", "replaceVideoObject"}, {"path", movie}, {"index", 0}})["error"], bad);
    send({{"cmd", "addVideoObject"}, {"path", movie}});
    const json replaced = send({{"cmd", "replaceVideoObject"}, {"path", movie}, {"index", 2}});
    EXPECT_EQ(replaced["ok"], true) << replaced;
    EXPECT_EQ(replaced["srcBytes"], 1234);
    EXPECT_EQ(replaced["id"], editor->ids.debugUID(2));
}

TEST_F(VideoObjectCommandsTest, ImageVideoStatusStartsEmptyAndKeepsTheOutcome) {
    EXPECT_EQ(send({{"cmd", "imageVideoStatus"}}), json({{"ok", true}, {"done", false}}));
    EXPECT_EQ(send({{"cmd", "exportImageAsVideo"}}), json({{"ok", true}, {"started", true}}));
    EXPECT_EQ(send({{"cmd", "imageVideoStatus"}}),
              json({{"ok", false}, {"error", "no video object"}, {"done", true}}));
    // A new export empties the status first; a "done" of the outcome itself stays.
    send({{"cmd", "addVideoObject"}, {"path", movie}});
    send({{"cmd", "exportImageAsVideo"}});
    EXPECT_EQ(send({{"cmd", "imageVideoStatus"}})["done"], false);
    host.exports.imageOutcome = json{{"ok", true}, {"path", "/m/a.mov"}, {"done", "kept"}};
    host.editors.clear();
    EXPECT_EQ(send({{"cmd", "imageVideoStatus"}}),
              json({{"ok", true}, {"path", "/m/a.mov"}, {"done", "kept"}}));
}

TEST_F(VideoObjectCommandsTest, ColourKeysAreEachOptionalAndTheCurveKeepsPairs) {
    editor->videoMode = true;
    EXPECT_EQ(send({{"cmd", "setVideoColor"}, {"contrast", 5}, {"brightness", 0.3}}),
              json({{"ok", true}}));
    EXPECT_EQ(editor->color.contrast, 2);
    send({{"cmd", "setVideoColor"}, {"saturation", 0.5}, {"temperature", "warm"}});
    EXPECT_EQ(editor->color.brightness, 0.3);
    EXPECT_EQ(editor->color.saturation, 0.5);
    EXPECT_EQ(editor->color.temperature, 0);
    send({{"cmd", "setVideoColor"}, {"curve", {{0, 0}, {0.5}, {0.5, 0.7}, {1, "x"}}}});
    EXPECT_EQ(editor->color.curve, (std::vector<std::pair<double, double>>{{0, 0}, {0.5, 0.7}}));
    send({{"cmd", "setVideoAspect"}, {"ratio", "wide"}});
    send({{"cmd", "setVideoAspect"}, {"ratio", 1.5}});
    EXPECT_EQ(editor->aspects, (std::vector<double>{0, 1.5}));
}

TEST_F(VideoObjectCommandsTest, SnapshotChecksTheTimeAndNamesEachFileAnew) {
    editor->videoMode = true;
    editor->snapshotFolder = dir.path();
    EXPECT_EQ(send({{"cmd", "videoSnapshot"}, {"t", "1"}}),
              json({{"ok", false}, {"error", "t: expected a number (got 1)"}}));
    EXPECT_EQ(send({{"cmd", "videoSnapshot"}, {"t", true}})["error"],
              "t: expected a number (got true)");
    EXPECT_EQ(editor->objectRefreshes, 0);
    EXPECT_EQ(QDir(dir.path()).entryList({"*.png"}).size(), 0);

    const json first = send({{"cmd", "videoSnapshot"}, {"t", 2.5}});
    ASSERT_EQ(first["ok"], true) << first;
    EXPECT_EQ(first["t"], 2.5);
    const QSizeF card = doc().layout().canvas;
    EXPECT_EQ(first["canvasW"], card.width());
    EXPECT_EQ(first["canvasH"], card.height());
    EXPECT_FALSE(first.contains("transparent"));
    EXPECT_EQ(editor->objectRefreshes, 1);
    editor->snapshotTransparent = true;
    const json second = send({{"cmd", "videoSnapshot"}, {"foo", 1}});
    EXPECT_NE(second["path"], first["path"]);
    EXPECT_EQ(second["transparent"], true);
    EXPECT_TRUE(second["note"].get<std::string>().starts_with("PNG contains transparent"));
    EXPECT_EQ(second["ignoredKeys"], json({"foo"}));
    EXPECT_EQ(editor->objectRefreshes, 1); // neither t nor force
    send({{"cmd", "videoSnapshot"}, {"force", true}});
    EXPECT_EQ(editor->objectRefreshes, 2);
    EXPECT_EQ(QImage(QString::fromStdString(first["path"])).size(), card.toSize());

    editor->videoMode = false;
    EXPECT_EQ(send({{"cmd", "videoSnapshot"}}),
              json({{"ok", false}, {"error", "snapshot failed"}}));
}

} // namespace
} // namespace pictavo::test
