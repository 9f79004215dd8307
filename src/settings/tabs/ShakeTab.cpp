#include "settings/tabs/ShakeTab.h"

#include "capture/ShakeDetector.h"
#include "foundation/Localization.h"
#include "foundation/Settings.h"
#include "panels/HUDModifierTap.h"
#include "platform/Session.h"
#include "settings/SettingsBridge.h"
#include "settings/blocks/SessionSwitchRow.h"
#include "settings/blocks/SettingsCard.h"
#include "settings/blocks/SettingsRow.h"
#include "settings/blocks/SettingsStyle.h"
#include "settings/blocks/SettingsSwitch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <cmath>

namespace pictavo {

ShakeTab::ShakeTab(QWidget *parent) : SettingsPage(14, parent) {
    using SettingsStyle::text;
    auto *card = new SettingsCard(this);
    // Where the session shows no client the pointer over other windows, the gesture cannot be
    // seen: the switch is off with the reason under it.
    card->addRow(sessionSwitchRow(text("shake.enable"), QString(),
                                  defaultsSwitch("shakeToOpenMenu", true),
                                  Session::Withheld::globalPointer));
    // No "Show with Control Center" row: X11 desktops have no such panel for the watcher to
    // see, so the switch could never take effect.
    // The tap is a pair of modifiers pressed over any window: a Wayland session shows none.
    card->addRow(
        sessionSwitchRow(text("shake.modTap"), text("shake.modTapSub"),
                         defaultsSwitch("hudModTap", true,
                                        [](bool) {
                                            if (Settings::shared().bool_("hudModTap", true))
                                                HUDModifierTap::shared().start();
                                            else
                                                HUDModifierTap::shared().stop();
                                        }),
                         Session::Withheld::globalModifierTap));

    auto *strict = new QWidget(this);
    auto *row = new QHBoxLayout(strict);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // The slider works in thousandths so that the stored value moves smoothly.
    auto *slider = new QSlider(Qt::Horizontal, strict);
    slider->setRange(0, 1000);
    slider->setFixedWidth(130);
    auto *percent = new QLabel(strict);
    QFont mono = SettingsStyle::font(11);
    mono.setFamily(QStringLiteral("monospace"));
    percent->setFont(mono);
    percent->setFixedWidth(34);
    percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette pal = percent->palette();
    pal.setColor(QPalette::WindowText, SettingsStyle::secondary(this));
    percent->setPalette(pal);
    auto reread = [slider, percent] {
        const double s = Settings::shared().shakeStrictness();
        const QSignalBlocker block(slider);
        slider->setValue(int(std::lround(std::clamp(s, 0.0, 1.0) * 1000)));
        percent->setText(QString::number(std::llround(s * 100)) + "%");
    };
    reread();
    addRefresher(reread);
    connect(slider, &QSlider::valueChanged, slider, [percent](int v) {
        const double s = v / 1000.0;
        SettingsBridge::shared().write([s] {
            Settings::shared().setDouble("shakeStrictness", s);
            if (ShakeDetector *d = ShakeDetector::current())
                d->setStrictness(s);
        });
        percent->setText(QString::number(std::llround(s * 100)) + "%");
    });
    row->addWidget(slider);
    row->addWidget(percent);
    card->addRow(new SettingsRow(text("shake.strictness"), text("shake.strictnessSub"), strict));
    add(card);
    column()->addStretch(1);
}

} // namespace pictavo
