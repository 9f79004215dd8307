#pragma once

#include <QString>
#include <vector>

namespace pictavo {

// Word tokens of a text, as a natural-language word tokenizer gives them: the UTF-16 ranges
// of the words (letters, numbers, kana, ideographs), in order; spaces and punctuation between
// them are not tokens. Japanese text splits at dictionary word boundaries.
namespace WordTokenizer {

struct Token {
    int start = 0;  // UTF-16 offset
    int length = 0; // UTF-16 units
};

// `locale` is a BCP-47 name ("ja", "en"); an unknown one falls back to the root rules.
std::vector<Token> words(const QString &text, const char *locale);

} // namespace WordTokenizer
} // namespace pictavo
