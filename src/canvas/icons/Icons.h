#pragma once

#include "canvas/icons/IconSet.h"
#include "canvas/icons/ObjectSource.h"

#include <string>

namespace pictavo {

// The icon sets stamps draw from, and the one entry point that renders a stamp.
//  - lucide: the bundled outline set (":/icons/lucide.json", made from the Lucide SVGs at build
//    time), loaded on first use.
//  - emoji: the Fluent Emoji Flat collection in Iconify's format, downloaded once from the
//    address the user set under "emojiSetAddress" (none by default: no download, no emoji) into
//    $XDG_CACHE_HOME/com.zantrel.Pictavo/icons/fluent-emoji-flat.json. Only a body that parses
//    as an icon set is written (atomically), so a captive portal's page is never cached.
//  - symbols: platform symbol names drawn through their outline stand-ins (the bundled table).
namespace Icons {

// Posted on the main thread when a background load of the emoji set has finished.
inline constexpr const char *iconsReady = "pictavo.iconsReady";

IconSet *lucide();
// The outline set when something has loaded it in this run; nothing otherwise (nothing is read).
IconSet *lucideIfLoaded();
// What platform symbols draw from: the whole outline set once it is loaded, else a set of only
// the icons the symbol table names (":/icons/lucide-symbols.json", cut from the whole set at
// build time). The tray's menu and the HUD (built 2 s after every start) draw symbols alone: a
// start that idles in the tray then reads 40 KB, not 800 KB, and holds some 150 icons, not
// 2,500 (about 2 MB), for the life of the process.
IconSet *symbolIcons();
// For tests: forget the loaded outline sets, as a fresh launch would (the old ones stay alive,
// since their pointers may be held).
void resetLucideForTesting();

// The emoji set, resolving it first when that has not happened in this run (may block up to
// 30 s for the download).
IconSet *emoji();
// The emoji set when it has been resolved, without waiting; nothing otherwise.
IconSet *emojiIfResolved();
bool emojiResolved();
// Resolves the emoji set on a background thread when unresolved, then posts `iconsReady`.
void prefetchEmoji();

// The outline icon a platform symbol name stands for, if any.
std::optional<QString> lucideForSymbol(const QString &symbol);

// A stamp's picture: emoji keep their own colours; outline icons, cursors and symbols take the
// colour and stroke width. A cursor id that is one of the cursor labels picks it, else `kind`.
std::shared_ptr<const IconImage> objectImage(ObjectSource source, const QString &id,
                                             std::int64_t kind,
                                             const std::optional<QColor> &color = std::nullopt,
                                             std::optional<double> strokeWidth = std::nullopt);

// The emoji download: a test's override, else the "emojiSetAddress" setting when it is an http
// or https address, else empty (nothing is downloaded). For tests: point it at a local server,
// and forget the resolved state as a fresh launch would.
std::string emojiURL();
void overrideEmojiURL(const std::string &url);
void resetEmojiForTesting();

} // namespace Icons
} // namespace pictavo
