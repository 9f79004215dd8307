#include "settings/blocks/FooterNote.h"

#include "settings/blocks/SettingsStyle.h"

namespace pictavo {

FooterNote::FooterNote(const QString &text, QWidget *parent) : QLabel(text, parent) {
    setFont(SettingsStyle::font(11));
    setWordWrap(true);
    setContentsMargins(4, 0, 4, 0);
    setAlignment(Qt::AlignLeading | Qt::AlignTop);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, SettingsStyle::tertiary(parent));
    setPalette(pal);
}

SectionCaption::SectionCaption(const QString &text, double size, QWidget *parent)
    : QLabel(text, parent) {
    setFont(SettingsStyle::font(size, QFont::DemiBold));
    setContentsMargins(4, 0, 0, 0);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, SettingsStyle::secondary(parent));
    setPalette(pal);
}

} // namespace pictavo
