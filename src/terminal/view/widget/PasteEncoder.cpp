/*
 * Turns pasted text into UTF-8 writes, composed to NFC first, with the markers as separate writes
 * around it in bracketed mode.
 */
#include "terminal/view/widget/PasteEncoder.h"

namespace pictavo::term {

const std::string PasteEncoder::bracketStart = "\x1b[200~";
const std::string PasteEncoder::bracketEnd = "\x1b[201~";

std::string PasteEncoder::withoutMarkers(std::string text) {
    // Removing one marker can join the bytes around it into another, of either kind. The rounds
    // repeat until one removes nothing; each removal shortens the text, so they end.
    for (bool removed = true; removed;) {
        removed = false;
        for (const std::string *marker : {&bracketStart, &bracketEnd}) {
            for (auto at = text.find(*marker); at != std::string::npos; at = text.find(*marker)) {
                text.erase(at, marker->size());
                removed = true;
            }
        }
    }
    return text;
}

std::vector<std::string> PasteEncoder::writes(const QString &text, bool bracketed) {
    std::string bytes = text.normalized(QString::NormalizationForm_C).toUtf8().toStdString();
    if (!bracketed) {
        if (bytes.empty())
            return {};
        return {std::move(bytes)};
    }
    bytes = withoutMarkers(std::move(bytes));
    // An empty bracketed paste still sends both markers.
    if (bytes.empty())
        return {bracketStart, bracketEnd};
    return {bracketStart, std::move(bytes), bracketEnd};
}

} // namespace pictavo::term
