#pragma once

class QLineEdit;

namespace pictavo {

// Gives `field` its clear button when the field is first shown rather than now. The button's
// icon comes from the icon theme, and the first lookup in a process reads the theme's folders
// (15-20 ms): a search field built with a window but hidden until its panel opens should not
// hold up that window. A field already visible gets the button at once; either way the button
// is there before the field first paints.
void enableClearButtonOnShow(QLineEdit *field);

} // namespace pictavo
