/*
 * Styles widgets through their palettes, with most colours taken from EditorTheme; children of a
 * panel inherit its palette except for the roles they set themselves. The functions that make
 * widgets return them without a parent, so the caller must place them in a layout or delete them.
 */
#include "kit/color/picker/PickerLook.h"

#include "kit/theme/EditorTheme.h"

#include <QLabel>
#include <QPalette>
#include <QWidget>

namespace pictavo::PickerLook {

void apply(QWidget *panel) {
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, EditorTheme::panelBg());
    pal.setColor(QPalette::WindowText, EditorTheme::text());
    pal.setColor(QPalette::Base, EditorTheme::field().toRgb());
    pal.setColor(QPalette::AlternateBase, EditorTheme::card());
    pal.setColor(QPalette::Text, EditorTheme::text());
    pal.setColor(QPalette::Button, EditorTheme::card());
    pal.setColor(QPalette::ButtonText, EditorTheme::text());
    pal.setColor(QPalette::Highlight, EditorTheme::accent());
    pal.setColor(QPalette::HighlightedText, Qt::white);
    pal.setColor(QPalette::PlaceholderText, EditorTheme::textFaint());
    // setColor without a group sets the role for all groups, so the disabled colours must come
    // after the calls above or they would be overwritten.
    pal.setColor(QPalette::Disabled, QPalette::ButtonText, EditorTheme::disabledText());
    pal.setColor(QPalette::Disabled, QPalette::Text, EditorTheme::disabledText());
    pal.setColor(QPalette::Disabled, QPalette::WindowText, EditorTheme::disabledText());
    panel->setPalette(pal);
    panel->setAutoFillBackground(true);
}

QLabel *label(const QString &text, double size, bool bold) {
    auto *l = new QLabel(text);
    l->setFont(EditorTheme::font(size, bold ? QFont::Bold : QFont::Normal));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, EditorTheme::textDim());
    l->setPalette(pal);
    return l;
}

QWidget *divider(bool vertical) {
    auto *d = new QWidget;
    // A plain QWidget paints no background by default; auto fill makes it paint its Window colour,
    // here blended over the parent.
    d->setAutoFillBackground(true);
    QPalette pal = d->palette();
    pal.setColor(QPalette::Window, QColor(255, 255, 255, 20));
    d->setPalette(pal);
    // Only the thickness is fixed; the length is left to the layout.
    if (vertical)
        d->setFixedWidth(1);
    else
        d->setFixedHeight(1);
    return d;
}

} // namespace pictavo::PickerLook
