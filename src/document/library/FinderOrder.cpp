/*
 * Compares names as people read them rather than as bytes: search reduces both sides to a folded
 * form, while sorting asks an ICU collator opened for the system locale. The two differ on
 * accents, which search drops and sorting still counts.
 */
#include "document/library/FinderOrder.h"

#include <QLocale>
#include <algorithm>
#include <unicode/ucol.h>

namespace pictavo {

QString foldedForSearch(const QString &text) {
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    // Decomposition has split é into e and a combining accent, so skipping the marks turns Café
    // into cafe once folded.
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    return out.toCaseFolded();
}

bool containsLikeFileManager(const QString &name, const QString &query) {
    return query.isEmpty() || foldedForSearch(name).contains(foldedForSearch(query));
}

void sortLikeFileManager(std::vector<std::string> &names) {
    // The C locale has no collation rules of its own; ICU's root rules stand in for it.
    QString localeName = QLocale::system().name();
    if (localeName == QLatin1String("C"))
        localeName.clear();
    UErrorCode status = U_ZERO_ERROR;
    UCollator *collator = ucol_open(localeName.toLatin1().constData(), &status);
    if (U_FAILURE(status) || !collator) {
        std::stable_sort(names.begin(), names.end());
        return;
    }
    ucol_setAttribute(collator, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
    // Secondary strength ignores case but not accents, so A and a tie and the stable sort keeps
    // their input order.
    ucol_setStrength(collator, UCOL_SECONDARY);
    std::stable_sort(names.begin(), names.end(), [&](const std::string &a, const std::string &b) {
        UErrorCode s = U_ZERO_ERROR;
        const UCollationResult r =
            ucol_strcollUTF8(collator, a.data(), static_cast<int32_t>(a.size()), b.data(),
                             static_cast<int32_t>(b.size()), &s);
        if (U_FAILURE(s))
            return a < b;
        return r == UCOL_LESS;
    });
    ucol_close(collator);
}

} // namespace pictavo
