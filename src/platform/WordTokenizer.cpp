#include "platform/WordTokenizer.h"

#include <memory>
#include <unicode/brkiter.h>
#include <unicode/unistr.h>

namespace pictavo::WordTokenizer {

std::vector<Token> words(const QString &text, const char *locale) {
    std::vector<Token> out;
    if (text.isEmpty())
        return out;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(
        icu::BreakIterator::createWordInstance(icu::Locale(locale), status));
    if (U_FAILURE(status) || !it)
        return out;
    const icu::UnicodeString source(reinterpret_cast<const char16_t *>(text.utf16()),
                                    static_cast<int32_t>(text.size()));
    it->setText(source);
    int32_t start = it->first();
    for (int32_t end = it->next(); end != icu::BreakIterator::DONE; start = end, end = it->next())
        if (it->getRuleStatus() != UBRK_WORD_NONE)
            out.push_back({start, end - start});
    return out;
}

} // namespace pictavo::WordTokenizer
