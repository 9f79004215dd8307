#pragma once

#include <QString>
#include <QStringList>

namespace pictavo {

// The part of the font store the catalogue needs today: whether a family is usable, and the
// registration of a font file with the process's font database. Downloading catalogue fonts is
// not done here.
class FontStore {
public:
    // True when the system already offers the family; false otherwise (no downloadable
    // catalogue is known here, so nothing is fetched).
    static bool ensureLoaded(const QString &family);
    // Registers a font file for this process; returns the families it added (empty when the
    // file is not a readable font). The catalogue forgets its cached face lists afterwards so
    // that the new families are seen at once.
    static QStringList registerFontFile(const QString &path);
};

} // namespace pictavo
