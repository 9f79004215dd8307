#pragma once

namespace pictavo {

class SelectionStyle;

// Rotation, yaw, pitch, pivot and flips of the selection (everything but select, blur, crop and
// pen turns), and the rigid rotation of several annotations as one body.
namespace TransformSetters {

// The rotation in radians. The running text edit is committed first. With several annotations
// selected, one of which (the lowest) turns by its own rotation and has no point list, the
// selection turns as one rigid body by the difference instead. Keyframes that do not animate
// the rotation follow. No default.
void setShapeRotation(SelectionStyle &s, double radians);
void setShapeYaw(SelectionStyle &s, double radians);
void setShapePitch(SelectionStyle &s, double radians);
// The pivot as fractions of the annotation's box. No default.
void setRotationPivot(SelectionStyle &s, double x, double y);
// Turns each by `delta` radians, the result kept within -pi...pi.
void rotateSelection(SelectionStyle &s, double delta);
void flipSelection(SelectionStyle &s, bool horizontal);
// Turns the selection as one body about the centre of its bounds by `degrees`; nothing at all
// for 1e-4 degrees or less. One undo step unless an inspector gesture coalesces.
void rotateSelectionRigid(SelectionStyle &s, double degrees);

} // namespace TransformSetters
} // namespace pictavo
