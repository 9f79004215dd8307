// The framing and crop commands on a real editor window: what the commands change is
// what the inspector shows, the capture history takes the crop, and an export draws the card
// where the commands say it is.
#include "EditorControlFixture.h"
#include "LookGrab.h"
#include "app/ControlWiring.h"
#include "canvas/CanvasView.h"
#include "control/server/ControlServer.h"
#include "document/payload/CapturedImage.h"
#include "editor/framing/FramingInspector.h"
#include "editor/window/AnnotationEditor.h"
#include "editor/window/CaptureHistory.h"
#include "editor/window/EditorRegistry.h"
#include "foundation/Settings.h"
#include "kit/slider/LabeledSlider.h"

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace pictavo;
using nlohmann::json;

namespace {

// A control server and one editor on a capture the test paints.
class FramingCommandsEditor : public test::EditorControlFixture {
protected:
    AnnotationEditor *open(const QImage &pixels) { return presentPicture(pixels); }
    json send(const json &request) { return sendSettled(request); }
};

QImage filledCapture(int w, int h, QColor colour) {
    QImage image(w, h, QImage::Format_RGBA8888);
    image.fill(colour);
    return image;
}

// The bare crop is refused and keeps the capture; a real one goes through the capture history,
// so that its undo brings the uncut capture back.
TEST_F(FramingCommandsEditor, CropCutsThroughTheCaptureHistory) {
    AnnotationEditor *editor = open(filledCapture(320, 200, QColor(30, 140, 90)));
    ASSERT_NE(editor, nullptr);
    const auto pixelW = [&] { return send({{"cmd", "currentFile"}})["pixelW"].get<int>(); };
    EXPECT_EQ(send({{"cmd", "crop"}}), (json{{"ok", false}, {"error", "bad args"}}));
    EXPECT_EQ(send({{"cmd", "crop"}, {"x", 400}, {"y", 0}, {"w", 50}, {"h", 50}})["error"],
              "bad args");
    EXPECT_EQ(pixelW(), 320);

    const QSizeF points = editor->canvas()->document().image().pointSize;
    const double k = 320 / points.width();
    const json cut = send({{"cmd", "crop"}, {"x", 0}, {"y", 0}, {"w", 100 / k}, {"h", 50 / k}});
    EXPECT_EQ(cut, (json{{"ok", true}, {"count", 0}}));
    EXPECT_EQ(pixelW(), 100);
    EXPECT_TRUE(editor->captureHistory().undo());
    QCoreApplication::processEvents();
    EXPECT_EQ(pixelW(), 320);
}

// setBg and setBgRotation bring the framing controls in line; the dump reports what the section
// shows, and the picture tags are the background grid's swatches.
TEST_F(FramingCommandsEditor, FramingCommandsReachTheInspector) {
    AnnotationEditor *editor = open(filledCapture(320, 200, QColor(30, 140, 90)));
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor->framingInspector(), nullptr);
    EXPECT_EQ(send({{"cmd", "setBg"}, {"kind", 2}, {"padding", 20}, {"corner", 30}}),
              (json{{"ok", true}}));
    const InspectorRowRegistry &rows = editor->framingInspector()->rows();
    ASSERT_NE(rows.slider("paddingLS"), nullptr);
    EXPECT_EQ(rows.slider("paddingLS")->value(), 20);

    const json dump = send({{"cmd", "framingDump"}});
    EXPECT_EQ(dump.size(), 21u) << dump.dump();
    EXPECT_EQ(dump["ok"], true);
    EXPECT_EQ(dump["corner"], 30);
    EXPECT_EQ(dump["cornerSliderValue"], 30);
    EXPECT_EQ(dump["alignX"], 0.5);
    EXPECT_EQ(dump["frameColorRowHidden"], true);
    EXPECT_EQ(dump["blank"], false);
    EXPECT_EQ(dump["canvasW"], editor->canvas()->document().layout().canvas.width());

    // Only "kind": every other field takes its default again.
    send({{"cmd", "setBg"}, {"kind", 2}});
    const CanvasFraming &f = editor->canvas()->document().framing;
    EXPECT_EQ(f.bgPadding, 64);
    EXPECT_EQ(f.bgShadow, 0.45);
    EXPECT_EQ(f.bgCropLeft, 0);
    EXPECT_EQ(f.bgScale, 1);
    EXPECT_EQ(send({{"cmd", "framingDump"}})["cornerSliderValue"], 12);
    EXPECT_EQ(rows.slider("paddingLS")->value(), 64);

    const json tags = send({{"cmd", "bgImageTags"}});
    EXPECT_EQ(tags["ok"], true);
    EXPECT_EQ(tags["blank"], false);
    ASSERT_GE(tags["tags"].size(), 2u) << tags.dump();
    EXPECT_EQ(tags["tags"][0], "0");
    EXPECT_EQ(tags["tags"][1], "-1");
}

// After setBg and setBgRotation, the exported picture shows the card inside the rectangle
// moveCard reports, turned: the capture's red corner, top left, ends bottom right.
TEST_F(FramingCommandsEditor, ExportShowsTheCardWhereMoveCardSays) {
    QImage pixels = filledCapture(320, 200, QColor(0, 0, 255));
    {
        QPainter p(&pixels);
        p.fillRect(QRect(0, 0, 160, 100), QColor(255, 0, 0));
    }
    AnnotationEditor *editor = open(pixels);
    ASSERT_NE(editor, nullptr);
    send({{"cmd", "setBg"},
          {"kind", 2},
          {"color", {1, 1, 1}},
          {"padding", 60},
          {"shadow", 0},
          {"corner", 0}});
    editor->canvas()->document().framing.bgShadowSpecs.clear();
    EXPECT_EQ(send({{"cmd", "setBgRotation"}, {"deg", 180}})["ok"], true);
    const json moved = send({{"cmd", "moveCard"}, {"alignX", 0.5}, {"alignY", 0.5}});
    ASSERT_EQ(moved["ok"], true) << moved.dump();
    const double x = moved["card"][0], y = moved["card"][1];
    const double w = moved["card"][2], h = moved["card"][3];
    const double canvasW = moved["canvas"][0];

    const QString out = dir.filePath("probe.png");
    ASSERT_TRUE(editor->debugExport(out.toStdString(), false));
    const QImage written = QImage(out).convertToFormat(QImage::Format_RGBA8888);
    ASSERT_FALSE(written.isNull());
    const double s = written.width() / canvasW;
    const auto at = [&](double px, double py) {
        return written.pixelColor(int(px * s), int(py * s));
    };
    const auto near = [](QColor c, QColor want) {
        return std::abs(c.red() - want.red()) < 40 && std::abs(c.green() - want.green()) < 40 &&
               std::abs(c.blue() - want.blue()) < 40;
    };
    struct Probe {
        double fx, fy; // within the card, as fractions
        QColor want;
    };
    const Probe probes[] = {
        {0.1, 0.1, Qt::blue},    {0.9, 0.9, Qt::red},    {0.6, 0.6, Qt::red},
        {0.4, 0.4, Qt::blue},    {0.9, 0.1, Qt::blue},   {0.1, 0.9, Qt::blue},
        {-0.05, 0.5, Qt::white}, {1.05, 0.5, Qt::white}, {0.5, -0.08, Qt::white},
        {0.5, 1.08, Qt::white},
    };
    for (const Probe &p : probes) {
        const QColor got = at(x + p.fx * w, y + p.fy * h);
        EXPECT_TRUE(near(got, p.want)) << p.fx << "," << p.fy << " is " << got.name().toStdString()
                                       << " in " << out.toStdString();
    }
    test::saveLookGrab(written, QStringLiteral("FramingCommandsEditor"),
                       QStringLiteral("framing-export-probe"));
}

// The crop tool's card crop: only the left edge is cut, the tool is left again, and leaving it
// gives the canvas back its automatic size (it is no longer frozen at the uncut size).
TEST_F(FramingCommandsEditor, ToolCardCropLeavesTheToolWithAnAutomaticCanvas) {
    AnnotationEditor *editor = open(filledCapture(320, 200, QColor(30, 140, 90)));
    ASSERT_NE(editor, nullptr);
    const json reply = send({{"cmd", "bgCrop"}, {"tool", true}, {"left", 0.25}, {"top", 0.3}});
    ASSERT_EQ(reply["ok"], true) << reply.dump();
    const CanvasFraming &f = editor->canvas()->document().framing;
    EXPECT_EQ(f.bgCropLeft, 0.25);
    EXPECT_EQ(f.bgCropTop, 0); // only the left edge: the tool leaves the others whole
    EXPECT_FALSE(editor->canvas()->pointer().cropMode) << "the tool is left again";
    EXPECT_FALSE(f.bgCanvasSize) << "the canvas keeps the size from before the crop";
    EXPECT_EQ(send({{"cmd", "bgCrop"}, {"tool", true}, {"left", 2}})["ok"], true);
    EXPECT_EQ(f.bgCropLeft, 0.9);
}

} // namespace
