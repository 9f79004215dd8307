#include "settings/tabs/CreditsTab.h"

#include "settings/blocks/FooterNote.h"
#include "settings/blocks/SettingsCard.h"
#include "settings/blocks/SettingsStyle.h"

namespace pictavo {

CreditsTab::CreditsTab(QWidget *parent) : SettingsPage(14, parent) {
    add(new FooterNote(SettingsStyle::text("credits.footer"), this));
    // No device model ships with this build, so there is nothing to credit: the card stays
    // empty under the note.
    auto *card = new SettingsCard(this);
    card->setMinimumHeight(24);
    add(card);
    column()->addStretch(1);
}

} // namespace pictavo
