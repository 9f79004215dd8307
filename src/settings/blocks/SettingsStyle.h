#pragma once

#include <QColor>
#include <QFont>

class QWidget;

namespace pictavo::SettingsStyle {

// The primary text colour of the widget's palette at `opacity` (0 to 1).
QColor primary(const QWidget *w, double opacity = 1.0);
QColor secondary(const QWidget *w); // primary at 50 %
QColor tertiary(const QWidget *w);  // primary at 35 %
QColor accent();
QFont font(double size, QFont::Weight weight = QFont::Normal);

} // namespace pictavo::SettingsStyle

#include <QString>
#include <string_view>

namespace pictavo::SettingsStyle {
// The text of a dotted id in the current interface language.
QString text(std::string_view id);
} // namespace pictavo::SettingsStyle
