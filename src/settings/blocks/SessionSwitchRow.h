#pragma once

#include "platform/Session.h"

#include <QString>

class QWidget;

namespace pictavo {

class SettingsRow;

// A row whose switch needs what the session may withhold (`what`): where it is withheld the
// switch is off and the reason stands in for the usual subtitle; elsewhere it is a plain row.
SettingsRow *sessionSwitchRow(const QString &title, const QString &usualSubtitle, QWidget *control,
                              Session::Withheld what);

} // namespace pictavo
