#pragma once

class QWidget;

namespace pictavo::FocusRing {

// Draws the keyboard focus ring of a kit control: a 7-point rounded outline just inside its
// bounds in the focus colour. Does nothing unless the widget has focus.
void paint(QWidget *w);

// Scrolls `w`'s bounds into view in every enclosing scroll area (keyboard focus walks).
void revealInScrollAreas(QWidget *w);

} // namespace pictavo::FocusRing
