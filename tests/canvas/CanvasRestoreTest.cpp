/*
 * Runs restore() on a canvas view with a saved payload and reads the live document back. Most
 * expectations sit in one table: a row edits a sound payload, a single loop restores it into a new
 * view, and the row's check looks at the framing that comes out. The other tests cover effects
 * beyond single framing values, namely replaced content, selection callbacks, the new layout and
 * the dirty flag. All of them share the capture and payload helpers, so changing a helper shifts
 * the starting point of the whole suite.
 */
#include "canvas/CanvasView.h"

#include "CanvasTestSupport.h"

#include <functional>
#include <gtest/gtest.h>

using namespace pictavo;

namespace {

// Pixel size and point size are equal, so one pixel is one point. restorePayload() repeats 200 x
// 120 as its base size, so the two have to change together.
CapturedImage restoreCapture() {
    QImage image(200, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(60, 120, 200));
    return {image, QSizeF(200, 120), false};
}

// A 30 x 30 box whose left edge is x. The payload's boxes at 10, 60 and 110 end at 40, 90 and 140,
// so they neither overlap nor leave the 200-point card.
Annotation restoreBox(double x) {
    return Annotation(Tool::rect, {x, 10}, {x + 30, 40}, Color::rgba(1, 0, 0));
}

// A document as a current version writes it: three annotations, a plain card.
EditablePayload restorePayload() {
    EditablePayload p;
    p.baseImagePNG = test::pngBytes(restoreCapture().cgImage);
    p.basePointWidth = 200;
    p.basePointHeight = 120;
    // The number of annotations is the upper limit for the card's layer: with three of them, a
    // stored 99 comes back as 3. Adding one here changes that row's expected value.
    p.annotations = {restoreBox(10), restoreBox(60), restoreBox(110)};
    // Engages the optional with an empty list, which differs from leaving it unset. Rows about the
    // older single shadow strength have to reset it first.
    p.bgShadowSpecs.emplace();
    return p;
}

// The edit runs on the payload before restoring and the check on the document afterwards, so a row
// holds both the stored form and its expected result.
struct RestoreCase {
    const char *name;
    std::function<void(EditablePayload &)> edit;
    std::function<void(const CanvasDocument &)> check;
};

// A row sets just the fields it is about; the rest keep their values from restorePayload().
// Expectations on fields a row doesn't set therefore depend on the payload's defaults.
const RestoreCase kRestoreCases[] = {
    {"old blurred background, wallpaper 2, no blur",
     [](EditablePayload &p) {
         // Kind 4 is accepted on reading but comes back as the wallpaper kind with wallpaper -1.
         // The row leaves brightness alone and still expects -0.4, so the conversion itself
         // supplies the darkening, just as it replaces blur 0 with 40.
         p.bgKind = 4;
         p.bgWallpaper = 2;
         p.bgBlur = 0;
     },
     [](const CanvasDocument &d) {
         EXPECT_EQ(d.framing.bgKind, BGKind::wallpaper);
         EXPECT_EQ(d.framing.bgWallpaper, -1);
         EXPECT_DOUBLE_EQ(d.framing.bgBlur, 40);
         EXPECT_DOUBLE_EQ(d.framing.bgBrightness, -0.4);
     }},
    {"old blurred background, wallpaper 1, own blur",
     [](EditablePayload &p) {
         p.bgKind = 4;
         p.bgWallpaper = 1;
         // A blur and a brightness stored in the file survive the conversion: 12 and 0.3 come back
         // unchanged instead of 40 and -0.4.
         p.bgBlur = 12;
         p.bgBrightness = 0.3;
     },
     [](const CanvasDocument &d) {
         EXPECT_EQ(d.framing.bgKind, BGKind::wallpaper);
         EXPECT_EQ(d.framing.bgWallpaper, -1);
         EXPECT_DOUBLE_EQ(d.framing.bgBlur, 12);
         EXPECT_DOUBLE_EQ(d.framing.bgBrightness, 0.3);
     }},
    {"old blurred background, other wallpaper",
     [](EditablePayload &p) {
         p.bgKind = 4;
         p.bgWallpaper = 7;
         // A blur of 0.4 counts as no blur and becomes 40, so the test for a missing blur is not a
         // comparison with exactly zero. Wallpaper 7 falls back to 0 here, not to the -1 that 1
         // and 2 give.
         p.bgBlur = 0.4;
     },
     [](const CanvasDocument &d) {
         EXPECT_EQ(d.framing.bgWallpaper, 0);
         EXPECT_DOUBLE_EQ(d.framing.bgBlur, 40);
     }},
    {"wallpaper kind is not converted",
     [](EditablePayload &p) {
         // The counterpart of the first row, with the same wallpaper and blur under kind 3. It
         // shows that kind 4 alone triggers the conversion; otherwise a plain wallpaper without
         // blur would be blurred and darkened.
         p.bgKind = 3;
         p.bgWallpaper = 2;
         p.bgBlur = 0;
     },
     [](const CanvasDocument &d) {
         EXPECT_EQ(d.framing.bgWallpaper, 2);
         EXPECT_DOUBLE_EQ(d.framing.bgBlur, 0);
         EXPECT_DOUBLE_EQ(d.framing.bgBrightness, 0);
     }},
    {"unknown background kinds and frames are none",
     [](EditablePayload &p) {
         p.bgKind = 9;
         p.bgFrame = 8;
         p.bgFrameColor = -3;
     },
     [](const CanvasDocument &d) {
         EXPECT_EQ(d.framing.bgKind, BGKind::none);
         EXPECT_EQ(d.framing.bgFrame, FrameStyle::none);
         EXPECT_EQ(d.framing.bgFrameColor, 0);
     }},
    {"negative background kind", [](EditablePayload &p) { p.bgKind = -1; },
     [](const CanvasDocument &d) { EXPECT_EQ(d.framing.bgKind, BGKind::none); }},
    {"colour without four components is system red, outline colour none",
     [](EditablePayload &p) {
         // The number of components decides, not their values. The background must have a colour
         // and so gets a fallback, while the outline colours are optional and stay unset.
         p.bgColor = {0.1, 0.2, 0.3};
         p.bgInsetColor = {0.1, 0.2, 0.3};
         p.bgInset2Color = {1, 1};
     },
     [](const CanvasDocument &d) {
         EXPECT_EQ(d.framing.bgColor, Color::systemRed());
         EXPECT_FALSE(d.framing.bgInsetColor);
         EXPECT_FALSE(d.framing.bgInset2Color);
     }},
    {"four components give the colour",
     [](EditablePayload &p) {
         p.bgColor = {0.1, 0.2, 0.3, 0.5};
         p.bgInsetColor = {0, 0, 1, 1};
     },
     [](const CanvasDocument &d) {
         EXPECT_EQ(d.framing.bgColor, Color::rgba(0.1, 0.2, 0.3, 0.5));
         EXPECT_EQ(d.framing.bgInsetColor, Color::rgba(0, 0, 1, 1));
     }},
    {"crop 1.5 and scale 0",
     [](EditablePayload &p) {
         // Crops are held within 0 to 0.9, so a single crop leaves at least a tenth of the side,
         // and scale has a floor of 0.1, which keeps the card from shrinking to nothing.
         p.bgCropT = 1.5;
         p.bgCropL = -0.2;
         p.bgScale = 0;
     },
     [](const CanvasDocument &d) {
         EXPECT_DOUBLE_EQ(d.framing.bgCropTop, 0.9);
         EXPECT_DOUBLE_EQ(d.framing.bgCropLeft, 0);
         EXPECT_DOUBLE_EQ(d.framing.bgScale, 0.1);
     }},
    {"brightness beyond one", [](EditablePayload &p) { p.bgBrightness = 3; },
     [](const CanvasDocument &d) { EXPECT_DOUBLE_EQ(d.framing.bgBrightness, 1); }},
    {"corner radii need four values, canvas size both sides above half a point",
     [](EditablePayload &p) {
         // Neither value is repaired in part: three radii are dropped, not padded to four, and the
         // height of 0.4 discards the valid width of 300 with it.
         p.bgCornerRadii = std::vector<double>{4, 5, 6};
         p.bgCanvasW = 300;
         p.bgCanvasH = 0.4;
     },
     [](const CanvasDocument &d) {
         EXPECT_FALSE(d.framing.bgCornerRadii);
         EXPECT_FALSE(d.framing.bgCanvasSize);
     }},
    {"four radii and a fixed size are kept",
     [](EditablePayload &p) {
         p.bgCornerRadii = std::vector<double>{4, 5, 6, 7};
         p.bgCanvasW = 300;
         p.bgCanvasH = 200;
     },
     [](const CanvasDocument &d) {
         EXPECT_EQ(d.framing.bgCornerRadii, (std::vector<double>{4, 5, 6, 7}));
         EXPECT_EQ(d.framing.bgCanvasSize, QSizeF(300, 200));
     }},
    {"corner style absent, above and below its range",
     [](EditablePayload &p) { p.bgCornerStyle.reset(); },
     [](const CanvasDocument &d) { EXPECT_EQ(d.framing.bgCornerStyle, 1); }},
    {"corner style 7", [](EditablePayload &p) { p.bgCornerStyle = 7; },
     [](const CanvasDocument &d) { EXPECT_EQ(d.framing.bgCornerStyle, 3); }},
    {"corner style 0", [](EditablePayload &p) { p.bgCornerStyle = 0; },
     [](const CanvasDocument &d) { EXPECT_EQ(d.framing.bgCornerStyle, 1); }},
    {"outline kinds outside 0...4 are auto; second outline brought into range",
     [](EditablePayload &p) {
         // Outline kinds outside the range fall back to auto instead of moving to the nearest
         // kind, so 5 does not become 4. The measurements are clamped: -4 to 0, 2 to 1, -3 to -1.
         p.bgInsetKind = 5;
         p.bgInset2Kind = -1;
         p.bgInset2 = -4;
         p.bgInset2Opacity = 2;
         p.bgInset2Brightness = -3;
         p.bgInset2Blur = -1;
     },
     [](const CanvasDocument &d) {
         EXPECT_EQ(d.framing.bgInsetKind, InsetKind::auto_);
         EXPECT_EQ(d.framing.bgInset2Kind, InsetKind::auto_);
         EXPECT_DOUBLE_EQ(d.framing.bgInset2, 0);
         EXPECT_DOUBLE_EQ(d.framing.bgInset2Opacity, 1);
         EXPECT_DOUBLE_EQ(d.framing.bgInset2Brightness, -1);
         EXPECT_DOUBLE_EQ(d.framing.bgInset2Blur, 0);
     }},
    {"second outline of the file is applied",
     [](EditablePayload &p) {
         // Kind 4 is the last outline kind accepted and means image. It has nothing to do with the
         // 4 in bgKind, which is the older blurred background.
         p.bgInset2 = 6;
         p.bgInset2Kind = 4;
         p.bgInset2Color = {0, 1, 0, 1};
     },
     [](const CanvasDocument &d) {
         EXPECT_DOUBLE_EQ(d.framing.bgInset2, 6);
         EXPECT_EQ(d.framing.bgInset2Kind, InsetKind::image);
         EXPECT_EQ(d.framing.bgInset2Color, Color::rgba(0, 1, 0, 1));
     }},
    {"card layer 99 with three annotations", [](EditablePayload &p) { p.cardLayerIndex = 99; },
     [](const CanvasDocument &d) { EXPECT_EQ(d.framing.cardLayerIndex, 3); }},
    {"card layer -5", [](EditablePayload &p) { p.cardLayerIndex = -5; },
     [](const CanvasDocument &d) { EXPECT_EQ(d.framing.cardLayerIndex, 0); }},
    {"single shadow strength without a shadow list",
     [](EditablePayload &p) {
         p.bgShadowSpecs.reset();
         p.bgShadow = 0.5;
         p.bgShadowOpacity = 0.5;
     },
     [](const CanvasDocument &d) {
         // Guards the access to element 0. A failing ASSERT returns from this lambda only, so the
         // loop goes on with the next row.
         ASSERT_EQ(d.framing.bgShadowSpecs.size(), 1u);
         const ShadowSpec &s = d.framing.bgShadowSpecs[0];
         EXPECT_DOUBLE_EQ(s.offsetX, 0);
         EXPECT_DOUBLE_EQ(s.offsetY, 9);
         EXPECT_DOUBLE_EQ(s.blur, 28);
         EXPECT_DOUBLE_EQ(s.opacity, 0.75);
         EXPECT_EQ(s.color, (std::vector<double>{0, 0, 0}));
         EXPECT_FALSE(s.useGlobalLight);
         EXPECT_DOUBLE_EQ(d.framing.bgShadowOpacity, 0.5);
     }},
    {"a faint single shadow gives none",
     [](EditablePayload &p) {
         p.bgShadowSpecs.reset();
         // A strength of 0.01 is treated as no shadow at all, so no nearly invisible entry ends up
         // in the list.
         p.bgShadow = 0.01;
     },
     [](const CanvasDocument &d) { EXPECT_TRUE(d.framing.bgShadowSpecs.empty()); }},
    {"the file's own shadow list wins over the single strength",
     [](EditablePayload &p) {
         ShadowSpec s;
         s.offsetY = 3;
         s.blur = 5;
         s.opacity = 0.2;
         // The strength alone would give offset 9 and opacity 0.75; the list says 3 and 0.2. The
         // values differ so that the check can tell which source was used.
         p.bgShadow = 0.5;
         p.bgShadowSpecs = std::vector<ShadowSpec>{s};
     },
     [](const CanvasDocument &d) {
         ASSERT_EQ(d.framing.bgShadowSpecs.size(), 1u);
         EXPECT_DOUBLE_EQ(d.framing.bgShadowSpecs[0].offsetY, 3);
         EXPECT_DOUBLE_EQ(d.framing.bgShadowSpecs[0].opacity, 0.2);
     }},
    {"missing colour adjustment and halftone are neutral and off",
     [](EditablePayload &p) {
         p.imageColor.reset();
         p.bgHalftone.reset();
     },
     [](const CanvasDocument &d) {
         EXPECT_TRUE(d.framing.imageColor.isNeutral());
         EXPECT_EQ(d.framing.bgHalftone, HalftoneSpec{});
     }},
    {"the file's colour adjustment",
     [](EditablePayload &p) {
         ColorAdjustment c;
         c.brightness = 0.2;
         c.saturation = 0.5;
         p.imageColor = c;
     },
     [](const CanvasDocument &d) {
         EXPECT_DOUBLE_EQ(d.framing.imageColor.brightness, 0.2);
         EXPECT_DOUBLE_EQ(d.framing.imageColor.saturation, 0.5);
     }},
};

TEST(CanvasRestore, BringsEveryValueIntoRangeAndConvertsOlderFiles) {
    for (const RestoreCase &c : kRestoreCases) {
        SCOPED_TRACE(c.name);
        // Payload and view are made anew for each row, so no edit or restored value leaks into the
        // next one.
        EditablePayload payload = restorePayload();
        c.edit(payload);
        CanvasView view(restoreCapture());
        view.restore(payload);
        c.check(view.document());
    }
}

TEST(CanvasRestore, ReplacesTheContentAndClearsTheSelection) {
    CanvasView view(restoreCapture());
    CanvasDocument &doc = view.document();
    doc.setAnnotations({restoreBox(0)});
    doc.setSelection({0});
    // An annotation still being drawn is view state, not document content. Restoring has to drop
    // it too, or it would linger over the loaded picture.
    view.viewState().current = restoreBox(5);
    int selectionChanges = 0;
    // Installed after the selection is set up, so the count covers the restore alone.
    doc.onSelectionChanged = [&] { ++selectionChanges; };

    EditablePayload payload = restorePayload();
    // Deliberately unsorted, so a restore that reordered the numbers would fail the comparison.
    payload.counterStartNumbers = {4, 1, 9};
    payload.counterPositionOrder = true;
    // Lies within 0 to 3 for three annotations, so it must come through unclamped.
    payload.cardLayerIndex = 2;
    // These bytes are no real PNG, which is enough here: the test asks only that they are carried
    // through unchanged, both into the document and back out.
    payload.baseImageOriginalPNG = QByteArray("original pixels");
    view.restore(payload);

    EXPECT_EQ(doc.annotations(), payload.annotations);
    EXPECT_EQ(doc.framing.cardLayerIndex, 2);
    EXPECT_EQ(doc.counterStartNumbers, (std::vector<std::int64_t>{4, 1, 9}));
    EXPECT_TRUE(doc.counterPositionOrder);
    EXPECT_TRUE(doc.selection().empty());
    EXPECT_GE(selectionChanges, 1);
    EXPECT_FALSE(view.viewState().current);
    ASSERT_TRUE(doc.image().editable);
    EXPECT_EQ(doc.image().editable->baseImageOriginalPNG, QByteArray("original pixels"));
    // The saved document reads back as it was written.
    const EditablePayload again = view.editablePayload();
    EXPECT_EQ(again.annotations, payload.annotations);
    EXPECT_EQ(again.baseImageOriginalPNG, payload.baseImageOriginalPNG);
}

TEST(CanvasRestore, RelaysOutTheCardForTheRestoredFraming) {
    CanvasView view(restoreCapture());
    int resized = 0;
    // Set after construction, so the view's first layout is not counted. More than one report
    // during the restore is accepted.
    view.onContentResized = [&] { ++resized; };
    const QSize before = view.size();
    EditablePayload payload = restorePayload();
    payload.bgKind = 2;
    payload.bgPadding = 100;
    view.restore(payload);
    EXPECT_GE(resized, 1);
    EXPECT_NE(view.size(), before) << "the workspace follows the padded canvas";
}

TEST(CanvasRestore, LeavesTheSavedMarkersAlone) {
    CanvasView view(restoreCapture());
    // Starts from a clean document, so the dirty state seen below can only come from the restore.
    view.document().markSaved();
    view.restore(restorePayload());
    EXPECT_TRUE(view.document().isDirty()) << "the opener marks the loaded document clean";
    view.document().markSaved();
    EXPECT_FALSE(view.document().isDirty());
}

} // namespace
