#pragma once

#include "foundation/AppLanguage.h"
#include "foundation/localization/L10nEntry.h"

#include <span>

namespace pictavo::EditorStringsData {

// The (Japanese source text, translation) rows of one language; empty for Japanese.
std::span<const L10nEntry> entries(AppLanguage language);

} // namespace pictavo::EditorStringsData
