/*
 * Builds the control server page from bound controls that read and write Settings directly, so the
 * page keeps no copy of the values. Turning the token switch off goes through a replaceable
 * question first; a refusal writes nothing and schedules a refresh that puts the switch back. The
 * red warning below the card follows the stored value, not the switch, through a function run once
 * while building and again on refresh.
 */
#include "settings/tabs/McpTab.h"

#include "foundation/Settings.h"
#include "foundation/SettingsKeys.h"
#include "settings/blocks/FooterNote.h"
#include "settings/blocks/SettingsCard.h"
#include "settings/blocks/SettingsRow.h"
#include "settings/blocks/SettingsStyle.h"
#include "settings/blocks/SettingsSwitch.h"
#include "settings/logic/PortText.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace pictavo {

// The static is handed out by reference, so assigning to the result replaces the question for
// later calls.
std::function<bool(QWidget *)> &McpTab::turnOffTokenQuestion() {
    static std::function<bool(QWidget *)> ask = [](QWidget *parent) {
        using SettingsStyle::text;
        QMessageBox box(parent);
        box.setIcon(QMessageBox::Warning);
        box.setText(text("mcp.tokenOffTitle"));
        box.setInformativeText(text("mcp.tokenOffWarning"));
        QPushButton *allow = box.addButton(text("mcp.tokenOffConfirm"), QMessageBox::AcceptRole);
        QPushButton *cancel = box.addButton(text("common.cancel"), QMessageBox::RejectRole);
        // Cancel answers both Enter and Escape, so only an explicit press of the other button
        // returns true.
        box.setDefaultButton(cancel);
        box.setEscapeButton(cancel);
        box.exec();
        return box.clickedButton() == allow;
    };
    return ask;
}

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
            // Text that does not parse writes nothing: the last valid port stays stored while the
            // field is half edited.
            if (auto p = PortText::parse(t))
                Settings::shared().setInt("controlServerPort", *p);
        },
        80, QStringLiteral("7777"));
    port->setObjectName(QStringLiteral("mcpPort"));
    card->addRow(new SettingsRow(text("mcp.port"), {}, port));
    auto *token =
        boundSwitch([] { return Settings::shared().bool_(SettingsKeys::controlAuthRequired); },
                    [this](bool on) {
                        // Only switching off asks; switching on is stored at once. The refresh
                        // waits for the next turn of the event loop, after this handler has
                        // returned, and `this` as its context drops it if the page is destroyed
                        // first.
                        if (!on && !turnOffTokenQuestion()(this)) {
                            // Declined: the switch shows the stored value again.
                            QTimer::singleShot(0, this, [this] { refreshAll(); });
                            return;
                        }
                        Settings::shared().setBool(SettingsKeys::controlAuthRequired.key, on);
                    });
    token->setObjectName(QStringLiteral("mcpRequireToken"));
    card->addRow(new SettingsRow(text("mcp.requireToken"), text("mcp.requireTokenSub"), token));
    add(card);
    tokenWarning_ = new FooterNote(text("mcp.tokenOffWarning"), this);
    tokenWarning_->setObjectName(QStringLiteral("mcpTokenOffWarning"));
    // The palette is copied and one role changed, so the note's other colours stay as they were.
    QPalette warningPalette = tokenWarning_->palette();
    warningPalette.setColor(QPalette::WindowText, QColor(0xFF, 0x3B, 0x30));
    tokenWarning_->setPalette(warningPalette);
    add(tokenWarning_);
    const auto showWarning = [this] {
        tokenWarning_->setVisible(!Settings::shared().bool_(SettingsKeys::controlAuthRequired));
    };
    showWarning();
    addRefresher(showWarning);
    add(new FooterNote(text("mcp.footer"), this));
    column()->addStretch(1);
}

} // namespace pictavo
