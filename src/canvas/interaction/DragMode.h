#pragma once

#include "document/Annotation.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <cstdint>
#include <map>
#include <variant>
#include <vector>

namespace pictavo {

enum class MagnifierScopePart { target, monitor };

// One record per drag a press can arm, holding what that drag needs from the press.
namespace drag {

using Originals = std::map<std::int64_t, Annotation>; // index -> the annotation at the press

// The selection (or the Option copies of it) follows the pointer.
struct Move {
    Originals originals;
};
// One handle of the single selection: a shape handle, the rotation knob, a corner-radius knob
// (HitTester's handle numbers).
struct Handle {
    int handle = 0;
    Annotation original;
};
// A corner of the multi-selection's box.
struct GroupResize {
    Originals originals;
    QRectF start; // the box at the press
    int corner = 0;
};
// The knob above the multi-selection's box.
struct GroupRotate {
    Originals originals;
    QPointF pivot;
    double startAngle = 0;
};
struct CardMove {
    QPointF startOffset; // the card's offset at the press
    QPointF startView;   // the press in view coordinates
};
struct CardResize {
    double startScale = 1; // the card scale at the press
    QSizeF startCard;
    int corner = 0;
    QPointF anchor;       // the fixed corner
    QPointF startMeasure; // the pointer's reach from the anchor
    QPointF aux;          // the card centre of a 3D card
};
// The card's rotation knob: the card centre and the pointer's angle about it at the press (view
// coordinates), and the card's rotation then.
struct CardRotate {
    QPointF centre;
    double startAngle = 0;
    double startRotation = 0;
};
struct CardCornerRadius {
    int corner = 0;
};
// A crop handle (0...7, HandleGeometry's numbers) of the card or of an image object: the
// uncropped frame (view coordinates for the card, document points for an object) and the crop at
// the press, [top, bottom, left, right] margins for the card, [x, y, w, h] kept for an object.
struct Crop {
    int handle = 0;
    QRectF full;
    std::vector<double> startCrop;
};
// The lens or the monitor of a scoped magnifier.
struct MagnifierScopeMove {
    std::size_t index = 0;
    MagnifierScopePart part = MagnifierScopePart::target;
    Annotation original;
};
// The rubber band on empty canvas.
struct Marquee {};

} // namespace drag

// The drag in progress, armed by a press and cleared by its release.
struct DragMode {
    // In the order of `Gesture`'s alternatives.
    enum class Kind {
        move,
        handle,
        groupResize,
        groupRotate,
        cardMove,
        cardResize,
        cardRotate,
        cardCornerRadius,
        crop,
        magnifierScopeMove,
        marquee
    };
    using Gesture =
        std::variant<drag::Move, drag::Handle, drag::GroupResize, drag::GroupRotate, drag::CardMove,
                     drag::CardResize, drag::CardRotate, drag::CardCornerRadius, drag::Crop,
                     drag::MagnifierScopeMove, drag::Marquee>;

    Gesture gesture;

    Kind kind() const { return static_cast<Kind>(gesture.index()); }
    // The record of gesture G, or null while another gesture is armed.
    template <class G> const G *as() const { return std::get_if<G>(&gesture); }
};

} // namespace pictavo
