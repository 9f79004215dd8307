#include "settings/tabs/CheatSheetTab.h"

#include "settings/blocks/FooterNote.h"
#include "settings/blocks/KeyChips.h"
#include "settings/blocks/SettingsCard.h"
#include "settings/blocks/SettingsStyle.h"
#include "settings/logic/CheatSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace pictavo {

CheatSheetTab::CheatSheetTab(QWidget *parent) : SettingsPage(18, parent) {
    for (const auto &section : CheatSheet::sections()) {
        auto *block = new QWidget(this);
        auto *col = new QVBoxLayout(block);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(8);
        col->addWidget(new SectionCaption(section.title, 12, block));
        auto *card = new SettingsCard(block);
        for (const auto &item : section.items) {
            auto *row = new QWidget(card);
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(16, 8, 16, 8);
            line->setSpacing(12);
            // The description sits in a box of its own, as a settings row's title does: the box
            // passes the wrapped text's height for its width up to the card, so a description
            // of two lines makes its row taller instead of being cut off.
            auto *descBox = new QWidget(row);
            auto *descColumn = new QVBoxLayout(descBox);
            descColumn->setContentsMargins(0, 0, 0, 0);
            auto *desc = new QLabel(item.desc, descBox);
            desc->setFont(SettingsStyle::font(13));
            desc->setWordWrap(true);
            descColumn->addWidget(desc);
            descBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
            line->addWidget(descBox, 1);
            auto *caps = new QHBoxLayout;
            caps->setSpacing(4);
            for (const QString &k : item.keys)
                caps->addWidget(new KeyCap(k, row));
            line->addLayout(caps);
            card->addRow(row);
        }
        col->addWidget(card);
        add(block);
    }
    column()->addStretch(1);
}

} // namespace pictavo
