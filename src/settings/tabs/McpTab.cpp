#include "settings/tabs/McpTab.h"

#include "foundation/Settings.h"
#include "settings/blocks/FooterNote.h"
#include "settings/blocks/SettingsCard.h"
#include "settings/blocks/SettingsRow.h"
#include "settings/blocks/SettingsStyle.h"
#include "settings/blocks/SettingsSwitch.h"
#include "settings/logic/PortText.h"

#include <QLineEdit>

namespace pictavo {

McpTab::McpTab(QWidget *parent) : SettingsPage(14, parent) {
    using SettingsStyle::text;
    auto *card = new SettingsCard(this);
    card->addRow(new SettingsRow(
        text("mcp.enable"), text("mcp.enableSub"),
        boundSwitch([] { return Settings::shared().controlServerEnabled(); },
                    [](bool on) { Settings::shared().setControlServerEnabled(on); })));
    auto *port = boundField(
        [] {
            return QString::number(PortText::shown(
                Settings::shared().int_("controlServerPort", PortText::defaultPort)));
        },
        // Stored keystroke by keystroke: every text that names a port is kept.
        [](const QString &t) {
            if (auto p = PortText::parse(t))
                Settings::shared().setInt("controlServerPort", *p);
        },
        80, QStringLiteral("7777"));
    port->setObjectName(QStringLiteral("mcpPort"));
    card->addRow(new SettingsRow(text("mcp.port"), {}, port));
    add(card);
    add(new FooterNote(text("mcp.footer"), this));
    column()->addStretch(1);
}

} // namespace pictavo
