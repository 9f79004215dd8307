#pragma once

#include <QString>

class QAbstractButton;
class QMessageBox;

namespace pictavo {

// The warning that guards every deletion of a colour, gradient or mesh preset: `message` (through
// LE), "this cannot be undone", and the buttons Delete (the default, Return) and Cancel
// (Escape). Application-modal; true exactly when Delete was chosen.
bool confirmDeletion(const QString &message);

// The alert itself, not yet shown (tests drive it); `deleteButton` receives the Delete button.
QMessageBox *makeDeletionAlert(const QString &message, QAbstractButton **deleteButton);

} // namespace pictavo
