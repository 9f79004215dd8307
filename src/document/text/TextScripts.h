#pragma once

#include <QString>
#include <hb.h>
#include <optional>
#include <vector>

// The scripts a line of text is shaped in.
namespace pictavo::TextScripts {

// The script of every UTF-16 unit of `text`, written to `out`: common and inherited characters
// join the script before them (the ones that open the text, the first script after them).
void perUnit(const QString &text, std::vector<hb_script_t> &out);

// For a text in ASCII alone, the one script perUnit gives every unit of it: Latin when it has a
// letter, else common; null for any other text. Found in one pass without looking characters
// up, and such a text has no right-to-left character and no emoji either.
std::optional<hb_script_t> ofAscii(const QString &text);

} // namespace pictavo::TextScripts
