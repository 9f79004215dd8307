/*
 * Builds a settings row whose control is disabled when the session gives a reason for withholding
 * the feature.
 */
#include "settings/blocks/SessionSwitchRow.h"

#include "foundation/Localization.h"
#include "settings/blocks/SettingsRow.h"

namespace pictavo {

SettingsRow *sessionSwitchRow(const QString &title, const QString &usualSubtitle, QWidget *control,
                              Session::Withheld what) {
    const char *withheld = Session::withheldReason(what);
    auto *row =
        new SettingsRow(title, withheld ? LE(QString::fromUtf8(withheld)) : usualSubtitle, control);
    // SettingsRow accepts a null control, but this call dereferences it, so callers must pass one.
    row->control()->setEnabled(!withheld);
    return row;
}

} // namespace pictavo
