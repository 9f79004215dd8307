// The corner and rotation groups.
#include "editor/framing/FramingInspector.h"

#include "editor/inspector/AnnotationInspector.h"
#include "foundation/Localization.h"
#include "kit/choosers/CapsuleSegmentedControl.h"
#include "kit/rows/InspectorRows.h"
#include "kit/slider/LabeledSlider.h"

#include <QLabel>
#include <algorithm>

namespace pictavo {

void FramingInspector::buildCornerGroup() {
    // The segment callback holds this QPointer instead of a bare `this`, so a click that arrives
    // after the inspector is destroyed does nothing.
    QPointer<FramingInspector> self(this);
    // Corners: the style (outward, inward, chamfer) over the radius.
    std::vector<QPixmap> icons;
    // The icon drawer is an optional hook. Without it the bar still gets three segments with null
    // pixmaps, so the indices passed to `cornerStylePicked` stay 0 to 2.
    const auto &draw = AnnotationInspector::drawnIcons().cornerStyle;
    for (int i = 0; i < 3; ++i)
        icons.push_back(draw ? draw(i) : QPixmap());
    auto *styles = rows_.add(
        "fgCornerStyleBar", new CapsuleSegmentedControl(icons,
                                                        {LE(QStringLiteral("外向きの丸め")),
                                                         LE(QStringLiteral("内向きの丸め(えぐり)")),
                                                         LE(QStringLiteral("直線で面取り"))},
                                                        InspectorRows::rowWidth, 28, 6.0));
    styles->onSelect = [self](int i) {
        if (self)
            self->cornerStylePicked(i);
    };
    QWidget *stylePair = InspectorRows::fullColumn(
        {InspectorRows::sectionHeader(QStringLiteral("種類")), styles}, 8);
    columnRows("fgCornerContent", {stylePair, slider("cornerLS")});
}

void FramingInspector::buildRotationGroup() {
    columnRows("fgRotationContent", {slider("rotationLS"), slider("yawLS"), slider("pitchLS")});
}

void FramingInspector::cornerStylePicked(int index) {
    pick(
        [&](CanvasView &c) {
            CanvasFraming &f = c.document().framing;
            // Segments count from 0 and stored styles from 1, so segment 2 is stored as 3; the
            // clamp keeps an unexpected index inside 1 to 3.
            f.bgCornerStyle = std::clamp<std::int64_t>(index + 1, 1, 3);
            // An inward or chamfered corner needs a radius to show.
            if (f.bgCorner < 6) {
                // A radius of 5 becomes 24, while 6 or more is left alone. Per-corner radii are
                // dropped with it so that the single radius applies, and the slider is moved to
                // match the stored value.
                f.bgCorner = 24;
                f.bgCornerRadii.reset();
                if (auto *radius = rows_.slider("cornerLS"))
                    radius->setValue(24);
            }
            c.refreshCard(CardRefresh::redraw);
        },
        false);
}

} // namespace pictavo
