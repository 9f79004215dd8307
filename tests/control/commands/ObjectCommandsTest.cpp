/*
 * Sends object commands as JSON through a real dispatcher to a fake editor, then checks both the
 * reply and what became of the document's annotations, selection and undo stack. Some tests call
 * the underlying operations directly, where the return value or the edit revision matters.
 * Annotations are prepared by replacing one of the six rectangles, which leaves no undo step, so a
 * stack that has grown shows what the command did. The background tests add media services and a
 * capture callback that record their calls; those services are global and are reset after each
 * test. The model list is asked for with no editor open.
 */
#include "FakeCommandHost.h"
#include "canvas/automation/ObjectOps.h"
#include "canvas/interaction/MattingServices.h"
#include "control/commands/CommandLog.h"
#include "control/commands/Dispatcher.h"
#include "control/commands/SessionCommandDates.h"

#include <gtest/gtest.h>

namespace pictavo {
namespace {

using json = nlohmann::json;

// Six rectangles (FakeEditor's) behind a real dispatcher.
class ObjectCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        editor = &host.open("/work/docs/shot.png", 6);
        // The dispatcher is built only now because it is given the members below. The last
        // argument stands in for a handler and answers ok to whatever reaches it.
        dispatcher.emplace(host, log, dates, [](const json &, const std::string &) {
            return json{{"ok", true}};
        });
    }
    // The request goes through its text form, so parsing is part of what is tested.
    json send(const json &request) { return dispatcher->handle(request.dump()); }
    CanvasDocument &doc() { return editor->view.document(); }
    // A reference into the document: take a copy before a command or put() if the old value is
    // still needed.
    const Annotation &at(std::size_t i) { return doc().annotations()[i]; }
    void put(std::size_t i, Annotation a) { doc().replaceAnnotation(i, std::move(a)); }

    test::FakeCommandHost host;
    test::FakeEditor *editor = nullptr;
    CommandLog log{[] { return 0.0; }};
    SessionCommandDates dates{[] { return 0.0; }};
    // Declared after the host, log and dates it is built with, so it is destroyed before them.
    std::optional<Dispatcher> dispatcher;
};

TEST_F(ObjectCommandsTest, ClipsTakeAMaskNumberAndReleaseIt) {
    // Missing numbers count as 0, which asks for annotation 0 to be clipped by itself.
    EXPECT_EQ(send({{"cmd", "clipToObject"}}),
              (json{{"ok", false},
                    {"error", "index 0: cannot be clipped to maskIndex 0 (annoSummary lists the "
                              "indices and kinds)"}}));
    EXPECT_EQ(send({{"cmd", "clipToObject"}, {"index", 2}, {"maskIndex", 5}}),
              (json{{"ok", true}}));
    // The link is a shared number rather than an index: the mask gets the first free one, 1, and
    // the clipped annotation stores the same.
    EXPECT_EQ(at(5).maskUID, 1);
    EXPECT_EQ(at(2).clipMaskUID, 1);
    EXPECT_EQ(doc().selection(), (std::set<std::int64_t>{2}));
    EXPECT_TRUE(doc().undoStack.empty());
    EXPECT_EQ(send({{"cmd", "releaseClip"}, {"index", 2}}), (json{{"ok", true}}));
    // With its last clipped annotation released, the mask gives its number back, and a second
    // release finds nothing to undo.
    EXPECT_EQ(at(5).maskUID, 0);
    EXPECT_EQ(send({{"cmd", "releaseClip"}, {"index", 2}}),
              (json{{"ok", false},
                    {"error", "index 2: no annotation there, or it is not clipped (annoSummary "
                              "lists the indices and kinds)"}}));
}

TEST_F(ObjectCommandsTest, AClipClosingACycleIsRefused) {
    // 1 clipped by 0, 2 clipped by 1: clipping 0 to 2 (or to 1) would lead back to 0.
    ASSERT_TRUE(ObjectOps::debugClipToObject(editor->view, 1, 0));
    ASSERT_TRUE(ObjectOps::debugClipToObject(editor->view, 2, 1));
    // An unchanged revision proves that a refusal happens before anything is written, not by
    // reverting an edit.
    const auto revision = doc().editRevision();
    EXPECT_FALSE(ObjectOps::debugClipToObject(editor->view, 0, 2));
    EXPECT_FALSE(ObjectOps::debugClipToObject(editor->view, 0, 1));
    EXPECT_EQ(doc().editRevision(), revision);
    EXPECT_EQ(at(0).clipMaskUID, 0);
}

TEST_F(ObjectCommandsTest, MaskShapeRoundsSmallCorners) {
    Annotation object(Tool::object, QPointF(0, 0), QPointF(200, 100), Color::rgba(0, 0, 0));
    object.cornerRadius = 0;
    put(0, object);
    object.cornerRadius = 10;
    put(1, object);
    EXPECT_EQ(send({{"cmd", "setMaskShape"}, {"index", 0}, {"shape", 1}}), (json{{"ok", true}}));
    // A radius of 0 is raised to 12, yet the 10 below is kept although it is smaller than 12: the
    // new value is not a plain minimum.
    EXPECT_DOUBLE_EQ(at(0).cornerRadius, 12);
    send({{"cmd", "setMaskShape"}, {"index", 1}, {"shape", 1}});
    EXPECT_DOUBLE_EQ(at(1).cornerRadius, 10);
}

TEST_F(ObjectCommandsTest, ColourTexts) {
    struct Case {
        std::string text;
        Color color;
    };
    // Unreadable hex digits and the unknown name "blue" are no failure: the call succeeds and
    // paints black. As "#GGGGGG" follows green, black there proves the colour was written and not
    // left alone.
    const Case cases[] = {{"#00FF00", Color::rgba(0, 1, 0)},
                          {"#GGGGGG", Color::rgba(0, 0, 0)},
                          {"blue", Color::rgba(0, 0, 0)},
                          {"white", Color::rgba(1, 1, 1)},
                          {"red", Color::systemRed()}};
    for (const Case &c : cases) {
        EXPECT_TRUE(ObjectOps::debugSetColor(editor->view, 0, c.text));
        EXPECT_EQ(at(0).color, c.color) << c.text;
    }
    // Index 6 is one past the last of the six; only the bad index makes the call fail.
    EXPECT_FALSE(ObjectOps::debugSetColor(editor->view, 6, "red"));
}

TEST_F(ObjectCommandsTest, CurveShapeTogglesAndRefusesWithItsTexts) {
    Annotation poly(Tool::polygon, QPointF(0, 0), QPointF(10, 10), Color::rgba(0, 0, 0));
    poly.shapeAnchors = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // One tangent per anchor, all zero, describes straight sides. This is the state the second
    // toggle must bring back.
    poly.shapeTangents.assign(4, QPointF());
    put(0, poly);
    put(1, Annotation(Tool::arrow, QPointF(0, 0), QPointF(5, 5), Color::rgba(0, 0, 0)));
    EXPECT_EQ(send({{"cmd", "curveShape"}, {"index", 0}}), (json{{"ok", true}, {"index", 0}}));
    // Copied, because the next toggle overwrites the document's tangents.
    const std::vector<QPointF> smooth = at(0).shapeTangents;
    // A smooth tangent is a sixth of the way from the previous anchor to the next. For anchor 0
    // these are (0, 10) and (10, 0), giving (10, -10) / 6, about (1.67, -1.67).
    EXPECT_EQ(smooth[0], (QPointF(10, 0) - QPointF(0, 10)) / 6);
    send({{"cmd", "curveShape"}, {"index", 0}});
    EXPECT_EQ(at(0).shapeTangents, std::vector<QPointF>(4, QPointF()));
    send({{"cmd", "curveShape"}, {"index", 0}});
    EXPECT_EQ(at(0).shapeTangents, smooth);

    // An index given as text is not converted; it counts as missing.
    EXPECT_EQ(send({{"cmd", "curveShape"}, {"index", "2"}})["error"], "missing index (or id)");
    EXPECT_EQ(send({{"cmd", "curveShape"}, {"index", 9}})["error"],
              "bad index 9 (annotation count 6)");
    EXPECT_EQ(send({{"cmd", "curveShape"}, {"index", 1}})["error"],
              "index 1 (arrow) cannot be curved \u2014 applies to shapes/polygons");
    // Neither the toggles nor the refusals add an undo step.
    EXPECT_TRUE(doc().undoStack.empty());
}

TEST_F(ObjectCommandsTest, AnchorsDumpListsEightAndReportsRange) {
    Annotation poly(Tool::polygon, QPointF(0, 0), QPointF(12, 1), Color::rgba(0, 0, 0));
    // A zigzag from (0.5, 0) to (11.5, 1), with more points than the dump lists. The halves make
    // the rounding visible.
    for (int i = 0; i < 12; ++i)
        poly.shapeAnchors.emplace_back(i + 0.5, i % 2);
    poly.shapeTangents.assign(12, QPointF());
    put(0, poly);
    const json dump = send({{"cmd", "anchorsDump"}, {"index", 0}});
    // The count covers every anchor even though the list stops at eight.
    EXPECT_EQ(dump["anchorsN"], 12);
    EXPECT_EQ(dump["anchors"].size(), 8u);
    EXPECT_EQ(dump["anchors"][0], json({1, 0})); // 0.5 rounds away from zero
    EXPECT_EQ(dump["hasCustom"], true);
    // An index out of range is reported in "err" while "ok" stays true, so a caller has to look at
    // both.
    EXPECT_EQ(send({{"cmd", "anchorsDump"}, {"index", 99}}),
              (json{{"err", "range"}, {"ok", true}}));
    // Without "dy" the anchor moves sideways only: 11.5 + 5 = 16.5. As it is the rightmost one,
    // the annotation's end must follow it.
    EXPECT_TRUE(send({{"cmd", "moveAnchor"}, {"index", 0}, {"k", 11}, {"dx", 5}})["ok"]);
    EXPECT_DOUBLE_EQ(at(0).shapeAnchors[11].x(), 16.5);
    EXPECT_DOUBLE_EQ(at(0).end.x(), 16.5);
    // Anchors count from 0, so 12 is one past the last.
    EXPECT_FALSE(send({{"cmd", "moveAnchor"}, {"index", 0}, {"k", 12}})["ok"]);
}

TEST_F(ObjectCommandsTest, SilhouetteNeedsAnImageObjectAndIsOneStep) {
    EXPECT_EQ(send({{"cmd", "setSilhouette"}, {"index", 0}}),
              (json{{"ok", false},
                    {"error", "index 0: no annotation there, or a silhouette does not apply to "
                              "it (annoSummary lists the indices and kinds)"}}));
    EXPECT_TRUE(doc().undoStack.empty());
    Annotation object(Tool::object, QPointF(0, 0), QPointF(20, 20), Color::rgba(0, 0, 0));
    // These bytes are no decodable picture; the command asks only that image data is present.
    object.imagePNG = QByteArray("png");
    put(0, object);
    EXPECT_EQ(send({{"cmd", "setSilhouette"},
                    {"index", 0},
                    {"source", "alpha"},
                    {"gradient", {{1, 0, 0}, {0, 0, 1}}}}),
              (json{{"ok", true}}));
    // Switching on, source and gradient together make a single undo step.
    EXPECT_EQ(doc().undoStack.size(), 1u);
    EXPECT_TRUE(at(0).silhouetteEnabled);
    EXPECT_EQ(at(0).silhouetteSource, 1);
    ASSERT_EQ(at(0).silhouetteGradientStops.size(), 2u);
    // Stops without positions are spread from 0 to 1, so the second of two lands on 1.
    EXPECT_EQ(at(0).silhouetteGradientStops[1].loc, 1);
}

TEST_F(ObjectCommandsTest, LinkInfoAndAutoContrast) {
    EXPECT_EQ(send({{"cmd", "linkInfo"}, {"index", 7}}),
              (json{{"ok", false}, {"error", "bad index 7"}}));
    EXPECT_EQ(send({{"cmd", "linkInfo"}, {"index", 0}})["imageBytes"], 0);
    // Leaving out "on" means switching it on.
    EXPECT_TRUE(send({{"cmd", "setAutoContrast"}, {"index", 0}})["ok"]);
    EXPECT_TRUE(at(0).autoContrastText);
    send({{"cmd", "setAutoContrast"}, {"index", 0}, {"on", false}});
    EXPECT_FALSE(at(0).autoContrastText);
}

// The base photo and image objects through fake media services: the cut-out inverts the
// picture, the upscale names its factor.
class BackgroundCommandsTest : public ObjectCommandsTest {
protected:
    void SetUp() override {
        // Must come first: the lines below use the editor it opens.
        ObjectCommandsTest::SetUp();
        MattingServices s;
        s.cutOutImage = [this](const QImage &image, const std::string &model,
                               bool invert) -> std::optional<QImage> {
            // Recorded before the subject check, so a cut-out that finds nothing still leaves an
            // entry. The "!" marks an inverted request.
            calls.push_back(model + (invert ? "!" : ""));
            if (noSubject)
                return std::nullopt;
            QImage out = image.convertToFormat(QImage::Format_ARGB32);
            out.invertPixels();
            return out;
        };
        s.upscale = [this](const QByteArray &png, double scale,
                           double sharpen) -> std::optional<QByteArray> {
            calls.push_back("up " + std::to_string(scale) + " " + std::to_string(sharpen));
            // The result is readable in a comparison but is no longer a picture, so a test has to
            // put real pixels back before the next upscale.
            return "up<" + png + ">";
        };
        mattingServices() = std::move(s);
        editor->view.onReplaceCapture = [this](const CapturedImage &c) { replaced.push_back(c); };
        Annotation picture(Tool::object, QPointF(10, 10), QPointF(60, 50), Color::rgba(0, 0, 0));
        QImage pixels(40, 30, QImage::Format_ARGB32);
        pixels.fill(Qt::red);
        picture.imagePNG = *CapturedImage(pixels, QSizeF(40, 30)).data("png");
        put(5, picture);
    }
    // The services are global and capture this fixture, so they must not outlive it.
    void TearDown() override { mattingServices() = MattingServices{}; }

    std::vector<std::string> calls;
    std::vector<CapturedImage> replaced;
    bool noSubject = false;
};

TEST_F(BackgroundCommandsTest, RemoveBgReplacesTheBasePhotoUnlessThereIsNone) {
    const json r = send({{"cmd", "removeBg"}});
    EXPECT_EQ(r, (json{{"ok", true},
                       {"note", "base photo background removed (non-destructive; restore with "
                                "restoreObjectBg / undo)"}}));
    ASSERT_EQ(replaced.size(), 1u);
    // Without a model in the request "vision" is used, not inverted.
    EXPECT_EQ(calls, std::vector<std::string>{"vision"});
    // The replacement carries the untouched photo along, which is what makes a later restore
    // possible.
    EXPECT_EQ(replaced[0].editable->baseImageOriginalPNG,
              editor->view.document().image().data("png"));
    // The fake inverts colours, so black means a white pixel went in.
    EXPECT_EQ(replaced[0].cgImage.pixelColor(0, 0), QColor(Qt::black));

    noSubject = true;
    EXPECT_EQ(send({{"cmd", "removeBg"}})["error"],
              "background removal found no foreground subject in the base photo (Vision mask "
              "empty) \xE2\x80\x94 try setMatting {index, model} on an image object, or a "
              "different model");
    // No subject is still being reported, but the kind of canvas decides the error first.
    editor->kind = "video";
    EXPECT_EQ(send({{"cmd", "removeBg"}})["error"],
              "removeBg works on the screenshot base of an image canvas, not on video "
              "\xE2\x80\x94 for video/image objects use removeObjectBg {index} / setMatting "
              "{index, model}");
    editor->kind = "blank";
    EXPECT_EQ(send({{"cmd", "removeBg"}})["error"],
              "no base photo to mask on this canvas (blank canvas) \xE2\x80\x94 for image "
              "objects use removeObjectBg {index} / setMatting {index, model}");
    // None of the three refusals replaced the capture.
    EXPECT_EQ(replaced.size(), 1u);
}

TEST_F(BackgroundCommandsTest, UpscaleAndRestoreTakeAnIndex) {
    // A refusal is {"ok": false}, which the replies then explain.
    EXPECT_EQ(send({{"cmd", "upscaleObject"}})["ok"], false);
    EXPECT_EQ(send({{"cmd", "restoreObjectBg"}})["ok"], false);
    const QByteArray png = *at(5).imagePNG;
    EXPECT_EQ(send({{"cmd", "upscaleObject"}, {"index", 5}}), (json{{"ok", true}}));
    EXPECT_EQ(at(5).imagePNG, "up<" + png + ">");
    // The defaults are a factor of 2 and a sharpening of 0.45, printed by to_string with six
    // decimals.
    EXPECT_EQ(calls, std::vector<std::string>{"up 2.000000 0.450000"});
    // The factor is held to 1 … 8, and a side past 16384 pixels is refused.
    put(5, [&] {
        // Restores the real picture, since the first upscale left the fake's text in its place.
        Annotation a = at(5);
        a.imagePNG = png;
        return a;
    }());
    EXPECT_EQ(send({{"cmd", "upscaleObject"}, {"index", 5}, {"scale", 100}}), (json{{"ok", true}}));
    EXPECT_EQ(calls.back(), "up 8.000000 0.450000");
    // 3000 pixels times 6 is 18000, past the limit of 16384, although the factor itself is
    // allowed.
    QImage wide(3000, 10, QImage::Format_ARGB32);
    wide.fill(Qt::red);
    Annotation a = at(5);
    a.imagePNG = *CapturedImage(wide, QSizeF(3000, 10)).data("png");
    put(5, a);
    EXPECT_EQ(send({{"cmd", "upscaleObject"}, {"index", 5}, {"scale", 6}})["ok"], false);
    // Still the two earlier calls: the size is checked before the service is asked.
    EXPECT_EQ(calls.size(), 2u);

    // A restore needs an original.
    EXPECT_EQ(send({{"cmd", "restoreObjectBg"}, {"index", 5}})["ok"], false);
    a.imageOriginalPNG = png;
    a.mattingModel = "isnet";
    put(5, a);
    EXPECT_EQ(send({{"cmd", "restoreObjectBg"}, {"index", 5}}), (json{{"ok", true}}));
    EXPECT_EQ(at(5).imagePNG, png);
    // Both fields are cleared with the restore, so the object no longer counts as cut out.
    EXPECT_FALSE(at(5).imageOriginalPNG.has_value());
    EXPECT_FALSE(at(5).mattingModel.has_value());
}

TEST(MattingModelsCommand, ListsTheSevenModelsWithoutAnEditor) {
    // No editor is opened in this host; the command must answer without one.
    test::FakeCommandHost host;
    CommandLog log{[] { return 0.0; }};
    SessionCommandDates dates{[] { return 0.0; }};
    Dispatcher dispatcher(host, log, dates, [](const json &, const std::string &) {
        return json{{"ok", true}};
    });
    const json r = dispatcher.handle(json{{"cmd", "mattingModels"}}.dump());
    ASSERT_EQ(r["ok"], true) << r.dump();
    ASSERT_EQ(r["models"].size(), 7u);
    // The first entry needs to be usable at once, without a download.
    EXPECT_EQ(r["models"][0]["id"], "vision");
    EXPECT_EQ(r["models"][0]["ready"], true);
    for (const json &m : r["models"])
        for (const char *key : {"id", "name", "ready", "downloadable", "sizeMB"})
            EXPECT_TRUE(m.contains(key)) << key;
}

} // namespace
} // namespace pictavo
