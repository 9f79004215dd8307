#include "settings/tabs/AboutTab.h"

#include "foundation/Settings.h"
#include "foundation/SettingsKeys.h"
#include "platform/DebugLog.h"
#include "settings/SettingsHooks.h"
#include "settings/SettingsSidebar.h"
#include "settings/blocks/SettingsCard.h"
#include "settings/blocks/SettingsRow.h"
#include "settings/blocks/SettingsStyle.h"
#include "settings/blocks/SettingsSwitch.h"

#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace pictavo {

namespace {

constexpr const char *aboutWebAddress = "https://pictavo.app";

// Makes a centred, wrapping label owned by `parent`. An invalid colour, such as the {} passed for
// the name, skips the palette change, so that label keeps its inherited text colour.
QLabel *aboutLabel(const QString &text, double size, QFont::Weight weight, QColor color,
                   QWidget *parent) {
    auto *l = new QLabel(text, parent);
    l->setFont(SettingsStyle::font(size, weight));
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    // Only WindowText is replaced, on a copy of the label's own palette, so the other roles stay
    // as they were.
    if (color.isValid()) {
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, color);
        l->setPalette(pal);
    }
    return l;
}

} // namespace

AboutTab::AboutTab(QWidget *parent) : SettingsPage(14, parent) {
    using SettingsStyle::text;
    auto *head = new SettingsCard(this);
    auto *box = new QWidget(head);
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(16, 26, 16, 26);
    col->setSpacing(10);
    auto *icon = new QLabel(box);
    icon->setPixmap(SettingsHooks::appIcon(72));
    icon->setAlignment(Qt::AlignCenter);
    col->addWidget(icon);
    col->addWidget(aboutLabel(QStringLiteral("Pictavo"), 20, QFont::Bold, {}, box));
    col->addWidget(
        aboutLabel(text("about.tagline"), 12, QFont::Normal, SettingsStyle::secondary(this), box));
    // The translated text carries a "%@" placeholder, so each language can put the version where
    // it belongs.
    col->addWidget(aboutLabel(text("about.version").replace("%@", SettingsSidebar::appVersion()),
                              11, QFont::Normal, SettingsStyle::tertiary(this), box));
    auto *link = new QPushButton(QString::fromLatin1(aboutWebAddress), box);
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    link->setFont(SettingsStyle::font(12));
    // The colour is written into the sheet as the text name() returns, #RRGGBB without alpha, and
    // it is fixed when the page is built.
    link->setStyleSheet(QStringLiteral("QPushButton { border: none; color: %1; }")
                            .arg(SettingsStyle::accent().name()));
    // The link itself is the context object, so the connection goes away with the button.
    connect(link, &QPushButton::clicked, link, [] {
        const QUrl url(QString::fromLatin1(aboutWebAddress));
        if (url.isValid())
            QDesktopServices::openUrl(url);
    });
    // Aligned in the layout so that the button keeps its own width; otherwise it would stretch and
    // the whole row would be clickable.
    col->addWidget(link, 0, Qt::AlignHCenter);
    col->addWidget(
        aboutLabel(text("about.copyright"), 11, QFont::Normal, SettingsStyle::tertiary(this), box));
    head->addContent(box);
    add(head);

    // No update feed is configured on this platform, so the update row is never offered.
    auto *card = new SettingsCard(this);
    // Both off until the user turns them on, and nothing is sent before an address is set.
    card->addRow(new SettingsRow(text("gen.crashReports"), text("gen.crashReportsSub"),
                                 defaultsSwitch(SettingsKeys::crashReportingEnabled.key,
                                                SettingsKeys::crashReportingEnabled.defaultValue)));
    card->addRow(
        new SettingsRow(text("priv.improve"), text("priv.improveSub"),
                        defaultsSwitch(SettingsKeys::improveDataSharing.key,
                                       SettingsKeys::improveDataSharing.defaultValue, [](bool on) {
                                           // Only switching off has a side effect: the queue of
                                           // shared data is cleared through the hook. The hook may
                                           // be unset, and calling an empty std::function would
                                           // throw, so that case is logged instead.
                                           if (on)
                                               return;
                                           if (SettingsHooks::shared().clearImproveQueue)
                                               SettingsHooks::shared().clearImproveQueue();
                                           else
                                               DebugLog::log("settings: no improve-queue hook");
                                       })));
    auto *address = boundField(
        [] {
            // An address that was never stored shows as an empty field.
            return QString::fromStdString(Settings::shared()
                                              .defaults()
                                              .string(SettingsKeys::reportServerAddress)
                                              .value_or(""));
        },
        [](const QString &t) {
            // Trimmed so that spaces pasted around the address are not stored. Emptying the field
            // stores an empty string rather than removing the key.
            Settings::shared().setString(SettingsKeys::reportServerAddress,
                                         t.trimmed().toStdString());
        },
        230, text("priv.reportAddressPlaceholder"));
    address->setObjectName(QStringLiteral("reportServerAddress"));
    card->addRow(
        new SettingsRow(text("priv.reportAddress"), text("priv.reportAddressSub"), address));
    add(card);
    // The stretch takes the spare height, which keeps the cards at the top.
    column()->addStretch(1);
}

} // namespace pictavo
