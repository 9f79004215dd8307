#pragma once

#include <QStringList>

namespace pictavo {

// How the program brings up its editors until the application shell (status item, menus) is
// built: the files named on the command line are shown, or, with none, the last capture; the
// program ends once no editor is open or held.
namespace EditorLaunch {

// Shows each readable file in an editor (in turn, as captures are shown); a file that cannot be
// read is reported on stderr. With no file shown, the last capture (or a blank canvas). Answers
// the number of files shown.
int openFiles(const QStringList &files);
// Ends the event loop once parking, holding or closing leaves no editor open or held. Checked
// after the current event, so a window replaced within one event does not end the program.
void quitWhenNoEditorRemains();

} // namespace EditorLaunch

} // namespace pictavo
