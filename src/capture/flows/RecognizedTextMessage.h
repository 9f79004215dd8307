#pragma once

#include <QString>

namespace pictavo {

// What the text capture puts on the clipboard and says about it.
namespace RecognizedTextMessage {

// The text as copied: line feeds become spaces unless line breaks are kept.
QString clipboardText(const QString &recognized, bool keepLineBreaks);
// Characters as a reader counts them (a flag or an accented letter is one).
int characterCount(const QString &text);
// Links in the text: scheme URLs ("https://…", "mailto:…"), "www." hosts and mail addresses.
int linkCount(const QString &text);
// "12 文字をコピーしました", with " (リンク 2 件を検出)" when links were counted.
QString toast(const QString &copied, bool detectLinks);

} // namespace RecognizedTextMessage

} // namespace pictavo
