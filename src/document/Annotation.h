#pragma once

#include "document/AnimKeyframe.h"
#include "document/AnimLoopSpec.h"
#include "document/Color.h"
#include "document/GradientStop.h"
#include "document/MCPIdentity.h"
#include "document/MeshSpec.h"
#include "document/ShadowSpec.h"
#include "document/SmartInvert.h"
#include "document/StyleFieldList.h"
#include "document/TextStyle.h"
#include "document/TextStyleRun.h"
#include "document/Tool.h"
#include "document/VectorSubpath.h"
#include "foundation/JsonFwd.h"

#include <QByteArray>
#include <QPointF>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pictavo {

// One object drawn on the editor canvas. A plain value: copying copies every field (and shares
// the identity box). Most fields are style parameters that only some tools read; every
// annotation carries all of them and a field its tool ignores keeps its value. Angles are
// degrees unless marked radians; fractions are 0...1; lengths are canvas points.
struct Annotation {
    // Made from the four values that have no default; every other field takes its default.
    Annotation(Tool tool, QPointF start, QPointF end, Color color);

    // --- Identity and organisation
    std::shared_ptr<MCPIdentity> mcpIdentity = std::make_shared<MCPIdentity>();
    Tool tool;
    bool locked = false;
    std::int64_t groupID = 0;   // 0 = not grouped
    std::int64_t linkGroup = 0; // timeline link group of a clip; 0 = none

    // --- Geometry and transform
    QPointF start;
    QPointF end;
    std::vector<QPointF> points; // pencil/pen/leader vertices; curve: ends + control points
    double smoothing = 0.5;
    double rotation = 0; // radians, about the pivot
    double rotationPivotX = 0.5;
    double rotationPivotY = 0.5;
    double yaw = 0;   // radians
    double pitch = 0; // radians
    bool flipH = false;
    bool flipV = false;
    double waveAmplitude = 0;
    std::vector<QPointF> curveTangents;
    std::vector<QPointF> shapeAnchors;
    std::vector<QPointF> shapeTangents;
    std::vector<VectorSubpath> vectorSubpaths;

    // --- Main colour, stroke and line ends
    Color color;
    double lineWidth = 3;
    double opacity = 1;
    bool filled = false;
    bool dashed = false;         // older flag; dashStyle supersedes it
    bool arrowStartHead = false; // older flag; written from headStart
    bool arrowEndHead = true;    // older flag; written from headEnd
    std::int64_t headStart =
        0; // LineEnd: 0 none, 1 arrow, 2 triangle, 3 circleOpen, 4 circleFilled
    std::int64_t headEnd = 0;
    double headStartSize = 1;
    double headEndSize = 1;
    std::optional<Color> fillColor;
    bool strokeEnabled = true;
    std::int64_t strokeEdges = 15; // 1 top, 2 right, 4 bottom, 8 left
    std::int64_t dashStyle = 0;    // 0 solid, 1 dashed, 2 dotted, 3 tapered
    double dashGap = 1;
    double widthEnd = 0;
    bool lineCapRound = false;
    bool lineJump = false;
    bool knockout = false;
    double strokeOpacity = 1;
    double fillOpacity = 1;

    // --- Shape parameters
    double cornerRadius = 3;
    std::vector<std::int64_t> cornerStyles; // 4 entries: 0 square, 1 round, 2 inverted, 3 chamfer
    std::vector<double> cornerRadii;        // 4 entries; negative = cornerRadius
    double pointRadius = 0;
    double arcStart = 0;
    double arcEnd = 360;
    std::int64_t starPoints = 5;
    double starInnerRatio = 0.42;
    std::int64_t triangleDir = 0; // 0 up, 1 down, 2 left, 3 right
    std::int64_t polygonSides = 6;

    // --- Paint of fill and stroke (kinds: 0 solid, 1 linear gradient, 2 mesh, 3 image)
    std::int64_t fillGradient = -1;
    std::int64_t strokeGradient = -1;
    double gradientAngle = 0;
    std::vector<GradientStop> fillGradientStops;
    std::vector<GradientStop> strokeGradientStops;
    PICTAVO_STYLE_SURFACE_PAINT_FIELDS(PICTAVO_STYLE_MEMBER, fill)
    std::int64_t fillPattern = 0; // 0 none, 1 stripe, 2 dot screen, 3 checker, 4 grid, 5 grain
    double patternScale = 24;
    double patternAngle = 0;
    std::optional<Color> patternColor2;
    double grain = 0;
    PICTAVO_STYLE_SURFACE_PAINT_FIELDS(PICTAVO_STYLE_MEMBER, stroke)

    // --- Outlines
    double outlineWidth = 0;
    std::optional<Color> outlineColor;
    PICTAVO_STYLE_RING_PAINT_FIELDS(PICTAVO_STYLE_MEMBER, outline)
    double outline2Width = 0;
    std::optional<Color> outline2Color;
    PICTAVO_STYLE_RING_PAINT_FIELDS(PICTAVO_STYLE_MEMBER, outline2)

    // --- Shadows
    double shadowStrength = 0; // simple shadow; 0 = none
    double shadowOpacity = 0.5;
    std::vector<ShadowSpec> shadows;
    bool shadowsOn = true;

    // --- Blur, mosaic and halftone
    double blurPixelScale = 0;
    bool blurIsGaussian = false;  // older flag; mosaicStyle supersedes it
    std::int64_t mosaicStyle = 0; // 0 square mosaic, 1 blur, 2 hexagon, 3 crystal
    std::int64_t halftoneStyle = 0;
    double halftoneDotSize = 8;
    double halftoneAngle = 0;
    double halftoneSharpness = 0.7;
    std::int64_t halftoneColorMode = 0;
    std::optional<Color> halftoneFg;
    std::optional<Color> halftoneBg;
    bool halftoneOn = false;
    std::int64_t halftoneFade = 0;
    double halftoneFadeAngle = 90;
    bool halftoneFadeInvert = false;

    // --- Magnifier
    double magnification = 2;
    bool isSquare = false; // older flag behind counterShape
    bool magScope = false;
    QPointF magMonitorStart;
    QPointF magMonitorEnd;

    // --- Counter badge
    std::int64_t number = 0;
    std::int64_t counterGroup = 0;
    std::optional<std::int64_t> counterValue; // pinned number; absent = automatic
    QString counterSuffix;
    std::int64_t counterNumberStyle = 0; // 0 digits, 1 Roman, 2 A-Z, 3 a-z
    std::int64_t counterShape = 0;       // 0 round, 1 square, 2 balloon, 3 square balloon
    double counterScale = 1;

    // --- Callout
    QPointF calloutTail;
    QPointF calloutTailBase1; // (0, 0) = not set
    QPointF calloutTailBase2;
    double calloutTailWidth = 22;
    bool hasTail = true;
    bool calloutOval = false;

    // --- Text
    QString text;
    double fontSize = 24;
    std::int64_t textBoxStyle = 2; // 1 one rect, 2 rect per line, 3 capsule per line
    TextStyle textStyle = TextStyle::standard;
    std::optional<QString> fontFamily; // absent = system; "__rounded__", "__mono__"
    double fontWeight = 0.4;           // -1 thinnest ... 1 heaviest
    bool isItalic = false;
    std::int64_t textAlign = 0;  // 0 left, 1 centre, 2 right
    std::int64_t textVAlign = 1; // 0 top, 1 middle, 2 bottom
    double lineSpacingMul = 1;
    double letterSpacing = 0; // em
    std::int64_t textUnderline = 0;
    std::optional<Color> textUnderlineColor;
    bool vertical = false;
    bool hasTextShadow = false;
    bool autoContrastText = false;
    SmartInvert smartInvert;
    double textBoxPadX = -1; // negative = default padding
    double textBoxPadY = -1;
    double textWrapWidth = 0;      // 0 = no wrapping
    std::int64_t textPathMode = 0; // 0 straight, 1 free curve, 2 arc
    double textPathCurvature = 0;  // radians
    bool textPathInside = false;
    std::vector<TextStyleRun> textRuns;

    // --- Icon and image objects
    std::int64_t objectKind = 0;
    std::int64_t objectSource = 0; // 0 cursors, 1 Lucide, 2 emoji, 3 system symbols
    QString objectID;
    double iconStrokeWidth = 0;
    std::optional<QByteArray> imagePNG;
    std::optional<QByteArray> imageOriginalPNG;
    std::optional<QString> mattingModel; // in memory only, never written
    std::int64_t maskShape = 0;
    std::int64_t maskUID = 0;
    std::int64_t clipMaskUID = 0;
    std::optional<std::vector<double>> imageBalanceCrop;
    std::int64_t objectFrame = 0;
    std::int64_t objectFrameColor = 0;
    std::optional<QByteArray> objectFrameOriginalPNG;
    bool silhouetteEnabled = false;
    std::int64_t silhouetteSource = 0; // 0 detected subject, 1 alpha
    std::optional<Color> silhouetteColor;
    std::vector<GradientStop> silhouetteGradientStops;
    double silhouetteGradientAngle = 0;

    // --- Timing and animation (video mode)
    double animTIn = 0;
    double animTOut = -1;               // -1 = until the end
    std::vector<AnimKeyframe> animKeys; // ordered by t
    std::optional<AnimLoopSpec> animLoop;
    double animFadeIn = 0;
    double animFadeOut = 0;
    std::vector<std::string> animatedParams;

    // --- Video clip on the canvas, its timeline row, audio and colour
    QString videoObjectPath;
    double videoSrcIn = -1; // -1 = not set
    double videoSrcOut = -1;
    QString linkedSourceURL;
    QString trackName;
    double timelineRowH = 30;
    bool timelineHidden = false;
    bool clipAudioOn = false;
    double clipAudioVolume = 1;
    double clipAudioFadeIn = 0;
    double clipAudioFadeOut = 0;
    bool clipAudioMuted = false;
    bool clipAudioSolo = false;
    double clipAudioRowH = 20;
    double clipColorBrightness = 0;
    double clipColorContrast = 1;
    double clipColorSaturation = 1;
    double clipColorTemperature = 0;
    std::vector<std::vector<double>> clipColorCurve;

    // --- HTML smart objects
    std::optional<QByteArray> htmlProvenanceData; // JSON key "htmlProvenance"
    std::optional<QByteArray> smartPayload;
    QString htmlSource;
    double htmlScale = 2;
    double htmlDuration = 0;
    double htmlFPS = 30;
    double htmlPadX = 0;
    double htmlPadY = 0;
    double htmlRenderW = 0;
    double htmlRenderH = 0;

    // Every stored field but mcpIdentity, exactly (0 equals -0, NaN equals nothing; texts by
    // canonical equivalence).
    bool operator==(const Annotation &other) const;

    // --- JSON (AnnotationCoding.cpp)
    // Throws EncodeError when a number is not finite.
    nlohmann::ordered_json toJson() const;
    // The text of toJson().dump(), written without building the tree; the document writers use
    // it. Throws as toJson() and dump() do.
    void writeJson(jsonwrite::TextWriter &w) const;
    std::string toJsonText() const;
    // A JSON array of the annotations in document order.
    static std::string listToJsonText(const std::vector<Annotation> &list);
    // Throws DecodeError naming the key; never yields a partly read annotation.
    static Annotation fromJson(const nlohmann::json &object);
    template <jsonread::DomValue D> static Annotation fromJson(const D &object);
    // fromJson(nlohmann::json::parse(text)) with the same results and errors, read through a
    // faster parser; text that is no JSON throws nlohmann's parse error.
    static Annotation fromJsonText(std::string_view text);
    // An array of annotations under `key`; a failing element is named by its index
    // ("annotations[3].lineWidth"). Long lists are read on several threads.
    static std::vector<Annotation> listFromJson(const nlohmann::json &list, std::string_view key);
    template <jsonread::DomValue D>
    static std::vector<Annotation> listFromJson(const D &list, std::string_view key);
    // The same of a text, under no key ("[3].lineWidth").
    static std::vector<Annotation> listFromJsonText(std::string_view text);

    // --- Keyframe evaluation (AnnotationAnimation.cpp)
    struct AnimParam {
        const char *name;
        double Annotation::*field;
    };
    static const std::array<AnimParam, 32> &animParams();
    Annotation animated(double time) const;
    std::optional<AnimKeyframe> interpolatedKeyframe(double time) const;
    double fadeFactor(double time) const;
    AnimKeyframe makeKeyframe(double time, double scale) const;
    void syncStaticParamsToKeyframes();

    // --- Derived properties (AnnotationDerived.cpp)
    bool hasLiveCorners() const;
    std::optional<double> uniformCornerRadius() const;
    std::optional<std::array<double, 4>> textBoxLiveCornerRadii() const;
    QString clipColorKey() const;
    std::vector<TextStyleRun> normalizedTextRuns() const;
};

} // namespace pictavo
