/*
 * Checks how a CanvasDocument is turned into an EditablePayload, which JSON keys that payload
 * writes, and whether the saved PNG can be read back by other programs. Each test changes a
 * document, calls EditablePayloadBuilder::build and inspects the payload or its JSON. Neutral
 * settings are left out of the JSON for a fixed group of optional keys, while the remaining keys
 * must be present each time. The last test writes a file and runs exiftool, pngcheck and Python on
 * it, so those programs have to be installed.
 */
#include "canvas/state/EditablePayloadBuilder.h"
#include "canvas/state/CanvasDocument.h"
#include "document/payload/PNGSidecar.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

namespace pictavo {
namespace {

// A single colour throughout, so a decoded copy can be checked at any one pixel.
QImage pixels(int w, int h) {
    QImage image(w, h, QImage::Format_RGBA8888);
    image.fill(QColor(30, 120, 200));
    return image;
}

// 80 x 60 pixels shown at 40 x 30 points, two pixels to a point. The differing sizes reveal a
// mix-up of the pixel size with the point size.
CapturedImage capture(bool blank = false) {
    return CapturedImage(pixels(80, 60), QSizeF(40, 30), blank);
}

// Every key of the payload; the optional ones only appear when the canvas holds something that
// is not neutral. Readers look keys up by name, so the order of the text is free.
// clang-format off
const std::vector<std::string> kKeys = {"version",
                                            "baseImagePNG",
                                            "basePointWidth",
                                            "basePointHeight",
                                            "annotations",
                                            "bgKind",
                                            "bgGradient",
                                            "bgColor",
                                            "bgPadding",
                                            "bgInset",
                                            "bgCorner",
                                            "bgCornerRadii",
                                            "bgCornerStyle",
                                            "bgShadow",
                                            "bgShadowOpacity",
                                            "bgShadowSpecs",
                                            "globalLight",
                                            "bgOpacity",
                                            "bgAlignX",
                                            "bgAlignY",
                                            "bgOffsetX",
                                            "bgOffsetY",
                                            "bgRatio",
                                            "bgWallpaper",
                                            "bgAutoBalance",
                                            "bgFrame",
                                            "bgFrameColor",
                                            "bgEdgeMargin",
                                            "bgBlur",
                                            "bgPanX",
                                            "bgPanY",
                                            "bgScale",
                                            "bgCanvasW",
                                            "bgCanvasH",
                                            "bgCropT",
                                            "bgCropB",
                                            "bgCropL",
                                            "bgCropR",
                                            "bgInsetColor",
                                            "bgBrightness",
                                            "bgRotation",
                                            "bgYaw",
                                            "bgPitch",
                                            "bgDepth",
                                            "cardLayerIndex",
                                            "bgMeshSpec",
                                            "bgSizeMode",
                                            "bgLinearGradient",
                                            "bgLinearStops",
                                            "bgLinearAngle",
                                            "bgInsetGradient",
                                            "bgInsetStops",
                                            "bgInsetAngle",
                                            "bgInsetKind",
                                            "bgInsetMesh",
                                            "bgInsetImage",
                                            "bgInsetBrightness",
                                            "bgInsetBlur",
                                            "bgInsetMeshSpec",
                                            "bgInsetOpacity",
                                            "bgInset2",
                                            "bgInset2Kind",
                                            "bgInset2Color",
                                            "bgInset2Gradient",
                                            "bgInset2Stops",
                                            "bgInset2Angle",
                                            "bgInset2Mesh",
                                            "bgInset2MeshSpec",
                                            "bgInset2Image",
                                            "bgInset2Brightness",
                                            "bgInset2Blur",
                                            "bgInset2Opacity",
                                            "imageColor",
                                            "bgHalftone",
                                            "bgShadowsOn",
                                            "draft",
                                            "isBlankCanvas",
                                            "ipadLandscape",
                                            "baseImageOriginalPNG",
                                            "counterStartNumbers",
                                            "counterPositionOrder"};

// A set would silently swallow a key that occurs twice, so the result of each insert is checked as
// well.
std::set<std::string> keysOf(const nlohmann::ordered_json &j) {
    std::set<std::string> keys;
    for (const auto &item : j.items())
        EXPECT_TRUE(keys.insert(item.key()).second) << item.key();
    return keys;
}

TEST(EditablePayloadBuilder, NeutralFieldsLeftOut) {
    struct Case {
        const char *name;
        std::function<void(CanvasDocument &)> setUp;
        // Names the keys of the optional group that this case should bring out. The comparison is
        // exact, so a key that appears without being listed fails just like one that is missing.
        std::set<std::string> present; // optional keys expected beside bgShadowSpecs
        std::function<void(const EditablePayload &)> check;
    };
    const std::vector<Case> cases = {
        {"fresh canvas", [](CanvasDocument &) {}, {}, {}},
        {"corner style 1 left out", [](CanvasDocument &d) { d.framing.bgCornerStyle = 1; }, {}, {}},
        {"corner style 0 written",
         [](CanvasDocument &d) { d.framing.bgCornerStyle = 0; },
         {"bgCornerStyle"},
         [](const EditablePayload &p) { EXPECT_EQ(p.bgCornerStyle, 0); }},
        {"corner style 3 written",
         [](CanvasDocument &d) { d.framing.bgCornerStyle = 3; },
         {"bgCornerStyle"},
         [](const EditablePayload &p) { EXPECT_EQ(p.bgCornerStyle, 3); }},
        {"curve only: adjustment written whole",
         [](CanvasDocument &d) {
             // Only the curve is touched; the check then finds contrast at its neutral 1, which
             // shows that the adjustment is stored as a whole and not field by field.
             d.framing.imageColor.curve = {{0, 0}, {0.5, 0.7}, {1, 1}};
         },
         {"imageColor"},
         [](const EditablePayload &p) {
             // ASSERT returns from the lambda alone, which is enough to keep the next lines from
             // reading an empty optional.
             ASSERT_TRUE(p.imageColor);
             EXPECT_EQ(p.imageColor->curve.size(), 3u);
             EXPECT_EQ(p.imageColor->contrast, 1);
         }},
        {"halftone configured but off left out",
         [](CanvasDocument &d) {
             // These settings differ from the defaults, yet the switch decides: with the halftone
             // off the key is left out, and the dot size and style do not reach the file.
             d.framing.bgHalftone.dotSize = 20;
             d.framing.bgHalftone.style = 2;
             d.framing.bgHalftone.on = false;
         },
         {},
         {}},
        {"halftone on written",
         [](CanvasDocument &d) {
             // The same dot size as above, this time with the switch on, so the two cases differ
             // in what is written because of the switch.
             d.framing.bgHalftone.on = true;
             d.framing.bgHalftone.dotSize = 20;
         },
         {"bgHalftone"},
         [](const EditablePayload &p) { EXPECT_EQ(p.bgHalftone->dotSize, 20); }},
        {"shadow list empty but present",
         [](CanvasDocument &d) { d.framing.bgShadowSpecs.clear(); },
         {},
         [](const EditablePayload &p) { EXPECT_TRUE(p.bgShadowSpecs->empty()); }},
        {"corner radii and fixed size",
         [](CanvasDocument &d) {
             // The radii belong to the optional group, while the canvas size and inset colour set
             // next have keys that are present in each case. Those are therefore tested by value
             // in the check below.
             d.framing.bgCornerRadii = std::vector<double>{1, 2, 3, 4};
             d.framing.bgCanvasSize = QSizeF(300, 200);
             d.framing.bgInsetColor = Color::rgba(0, 1, 0, 0.5);
         },
         {"bgCornerRadii"},
         [](const EditablePayload &p) {
             // The one size of the document is split into two numbers in the payload.
             EXPECT_EQ(p.bgCanvasW, 300);
             EXPECT_EQ(p.bgCanvasH, 200);
             // Colours are stored as four numbers in the order red, green, blue, alpha. A colour
             // that was not set becomes an empty list, and its key is still written.
             EXPECT_EQ(p.bgInsetColor, (std::vector<double>{0, 1, 0, 0.5}));
             EXPECT_TRUE(p.bgInset2Color.empty());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh document, so settings of an earlier case cannot leak into
        // the expected keys.
        CanvasDocument doc(capture());
        c.setUp(doc);
        const EditablePayload p = EditablePayloadBuilder::build(doc);
        // Starts from the full key list and drops the optional keys the case did not ask for. A
        // new key that is written each time has to be added to kKeys; one that is left out when
        // neutral has to be added to the optional set too, or the fresh canvas case fails.
        std::set<std::string> expected;
        for (const std::string &k : kKeys) {
            static const std::set<std::string> optional = {
                "bgCornerRadii",    "bgCornerStyle", "bgMeshSpec", "bgInsetMeshSpec",
                "bgInset2MeshSpec", "imageColor",    "bgHalftone", "baseImageOriginalPNG"};
            if (!optional.count(k) || c.present.count(k))
                expected.insert(k);
        }
        EXPECT_EQ(keysOf(p.toJson()), expected);
        // Cases given {} hold an empty std::function, and calling one of those throws, hence the
        // test first.
        if (c.check)
            c.check(p);
    }
}

TEST(EditablePayloadBuilder, CopiesDocumentAndNeverMarksDraft) {
    // Plays the part of a file opened earlier. Its draft flag is set on purpose: the rebuilt
    // payload must not inherit it, while the kept original must come through.
    EditablePayload loaded;
    loaded.draft = true;
    // Not a real PNG. The bytes are expected back unchanged, so the test would notice if they were
    // decoded and encoded again.
    loaded.baseImageOriginalPNG = QByteArray("original");
    CanvasDocument doc(CapturedImage(pixels(80, 60), QSizeF(40, 30), loaded, std::nullopt, true));
    // Set after construction, so the payload has to reflect the current state of the document and
    // not the one it was loaded from.
    doc.setAnnotations({Annotation(Tool::arrow, {1, 2}, {10, 20}, Color::systemRed())});
    doc.counterStartNumbers = {3, 1, 7};
    doc.counterPositionOrder = true;
    doc.framing.bgKind = BGKind::solid;
    doc.framing.bgColor = Color::rgba(0.25, 0.5, 0.75, 1);
    doc.framing.bgIpadLandscape = true;

    const EditablePayload p = EditablePayloadBuilder::build(doc);
    EXPECT_FALSE(p.draft);
    EXPECT_EQ(p.version, 1);
    EXPECT_TRUE(p.isBlankCanvas);
    EXPECT_TRUE(p.ipadLandscape);
    // The base size is in points, so 40 x 30, although the picture has 80 x 60 pixels; the decoded
    // image below is measured in pixels.
    EXPECT_EQ(p.basePointWidth, 40);
    EXPECT_EQ(p.basePointHeight, 30);
    EXPECT_EQ(p.annotations, doc.annotations());
    EXPECT_EQ(p.counterStartNumbers, (std::vector<std::int64_t>{3, 1, 7}));
    EXPECT_TRUE(p.counterPositionOrder);
    // Quarter steps are exact in binary, so these colour values can be compared without a
    // tolerance.
    EXPECT_EQ(p.bgColor, (std::vector<double>{0.25, 0.5, 0.75, 1}));
    EXPECT_EQ(p.baseImageOriginalPNG, QByteArray("original"));
    const QImage decoded = PNGSidecar::decodeImage(p.baseImagePNG);
    EXPECT_EQ(decoded.size(), QSize(80, 60));
    // PNG is lossless, so the colour must match exactly.
    EXPECT_EQ(decoded.pixelColor(5, 5), QColor(30, 120, 200));
}

TEST(EditablePayloadBuilder, UnencodableImageGivesEmptyBytes) {
    // A null image cannot be written as PNG. The build still succeeds and leaves the bytes empty,
    // and the key stays in the JSON, so a reader can rely on finding it.
    CanvasDocument doc(CapturedImage(QImage(), QSizeF(40, 30)));
    const EditablePayload p = EditablePayloadBuilder::build(doc);
    EXPECT_TRUE(p.baseImagePNG.isEmpty());
    EXPECT_TRUE(p.toJson().contains("baseImagePNG"));
}

// Starts a program without a shell, waits up to 60 seconds and returns what it wrote to standard
// output; error output is not returned. A program that does not finish is reported but does not
// end the test, so callers check the exit code and the text as well.
QString run(const QString &program, const QStringList &args, int *exitCode = nullptr) {
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    if (exitCode)
        *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A framed canvas saved as an editable PNG reads back with the outside tools of the trade.
TEST(EditablePayloadBuilder, EditablePngReadByExiftoolPngcheckAndPillow) {
    CanvasDocument doc(capture());
    doc.framing.bgKind = BGKind::solid;
    doc.framing.bgPadding = 40;
    doc.setAnnotations({Annotation(Tool::rect, {2, 2}, {20, 20}, Color::rgba(0, 0, 1))});
    const EditablePayload payload = EditablePayloadBuilder::build(doc);
    // Removes itself and the file when the test ends, so it has to stay alive until the last
    // program has run.
    QTemporaryDir dir;
    const QString file = dir.filePath("f.png");
    {
        // The inner scope closes the file, which flushes it, before another program opens it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // An encoding error arrives as an exception and ends the test here instead of leaving an
        // empty file for the tools to complain about.
        f.write(PNGSidecar::encodeOrThrow(payload, doc.image().cgImage));
    }

    int code = -1;
    // The Description text of the PNG is the payload's JSON in base64. The second "sh" fills $0,
    // so the path arrives as $1 and needs no quoting of its own inside the script.
    const QString jq = run("sh",
                           {"-c",
                            "exiftool -b -Description \"$1\" | base64 -d | jq -c "
                            "'[.version, .draft, .bgCornerStyle]'",
                            "sh", file},
                           &code);
    // The shell reports the exit code of the last command in the pipe, jq. An earlier step could
    // fail and leave jq with no input, so the text is compared too.
    EXPECT_EQ(code, 0);
    // The corner style was left at its neutral value and therefore is not in the JSON; jq prints
    // null for a missing key.
    EXPECT_EQ(jq.trimmed(), "[1,false,null]");

    // Only the exit code counts here: pngcheck walks the chunks and their checksums and reports a
    // damaged file through it.
    run("pngcheck", {"-v", file}, &code);
    EXPECT_EQ(code, 0);

    // A second route to the same text through Pillow, this time decoding the whole payload and not
    // just three fields.
    const QString pillow = run("/usr/bin/python3",
                               {"-c",
                                "import sys,base64,json\nfrom PIL import Image\n"
                                "t=Image.open(sys.argv[1]).text['Description']\n"
                                "print(json.dumps(json.loads(base64.b64decode(t)),sort_keys=True))",
                                file},
                               &code);
    EXPECT_EQ(code, 0);
    // Parsed into the plain json type, which sorts its keys, so the two sides can be compared
    // although Python prints them in its own order.
    const nlohmann::json ours = nlohmann::json::parse(payload.toJsonText());
    // Parsing an empty text would throw, so a script that printed nothing is stopped here with a
    // clear failure.
    ASSERT_FALSE(pillow.trimmed().isEmpty());
    EXPECT_EQ(nlohmann::json::parse(pillow.toStdString()), ours);
}

} // namespace
} // namespace pictavo
