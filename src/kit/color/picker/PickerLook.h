#pragma once

class QLabel;
class QString;
class QWidget;

namespace pictavo::PickerLook {

// The editor's dark look for a picker panel and everything in it: panel background, field and
// button colours, light text.
void apply(QWidget *panel);

// A small label in the secondary text colour (`size` points, bold when asked).
QLabel *label(const QString &text, double size = 11, bool bold = false);

// A one-point separator line in white at 8 % (horizontal or vertical).
QWidget *divider(bool vertical);

} // namespace pictavo::PickerLook
