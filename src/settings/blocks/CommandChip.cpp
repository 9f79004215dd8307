#include "settings/blocks/CommandChip.h"

#include "foundation/Localization.h"
#include "foundation/Toast.h"
#include "kit/settings/SettingsPills.h"
#include "platform/Clipboard.h"
#include "settings/blocks/SettingsStyle.h"

#include <QHBoxLayout>
#include <QLabel>

namespace pictavo {

CommandChip::CommandChip(const QString &command, QWidget *parent)
    : QWidget(parent), command_(command) {
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    label_ = new QLabel(command, this);
    QFont mono = SettingsStyle::font(11);
    mono.setFamily(QStringLiteral("monospace"));
    label_->setFont(mono);
    label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette pal = label_->palette();
    pal.setColor(QPalette::WindowText, SettingsStyle::secondary(this));
    label_->setPalette(pal);
    line->addWidget(label_);
    auto *copy = new PVPillButton(
        L10n::shared().string("menu.copy"), false,
        [command] {
            Clipboard::copyText(command);
            Toast::show(QStringLiteral("コマンドをコピーしました"), 1.5);
        },
        this);
    copy->setFixedHeight(24);
    copy->setToolTip(LE(QStringLiteral("コマンドをコピー")));
    copy->setObjectName(QStringLiteral("copyCommand"));
    copy_ = copy;
    line->addWidget(copy);
}

} // namespace pictavo
