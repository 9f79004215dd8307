#pragma once

#include "control/commands/CommandContext.h"

#include <QString>
#include <vector>

namespace pictavo::TextFontCommands {

// One family scripts are pointed to by "fonts" and shown on the default specimen sheet.
struct FontCandidate {
    QString family;
    bool onSpecimen; // part of the default specimen sheet
};

// The recommended families in their fixed order: the designer's list, then the faces Debian
// installs; a candidate counts only when the font database holds exactly that name.
const std::vector<FontCandidate> &fontCandidates();

// selText, setText, setTextPath, setTextPathPoints, setFont, fonts, loadFont, fontSpecimen,
// textToPath and replaceText.
void add(CommandBodies &bodies);

} // namespace pictavo::TextFontCommands
