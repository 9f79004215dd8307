#include "document/text/TextLineBreaks.h"

#include <QTextBoundaryFinder>
#include <array>
#include <cstdint>

namespace pictavo::TextLineBreaks {

namespace {

// Plain prose in ASCII (letters, digits, spaces and the common punctuation below) breaks after
// every run of spaces and between a few pairs of characters, and nowhere else: its
// opportunities are found from a table instead of Qt's full line-breaking pass, which costs
// more than shaping the text does. The classes are the line-breaking classes of the characters
// as far as they matter among these characters.
enum Class : std::uint8_t {
    Other,       // outside the set: the text takes Qt's pass
    Word,        // letters, digits, # & * @ _ (alphabetic and numeric)
    Space,       // the space
    Open,        // (
    BreakAfter,  // ! ? - / (exclamation, hyphen, solidus: a line may end after them)
    CloseOrStop, // , . : ; ) (infix separators and closing parenthesis)
    Quote,       // ' " (ambiguous quotation: no break on either side)
};

constexpr std::array<Class, 128> classTable() {
    std::array<Class, 128> t{};
    for (char c = 'a'; c <= 'z'; ++c)
        t[std::size_t(c)] = Word;
    for (char c = 'A'; c <= 'Z'; ++c)
        t[std::size_t(c)] = Word;
    for (char c = '0'; c <= '9'; ++c)
        t[std::size_t(c)] = Word;
    for (char c : {'#', '&', '*', '@', '_'})
        t[std::size_t(c)] = Word;
    t[' '] = Space;
    t['('] = Open;
    for (char c : {'!', '?', '-', '/'})
        t[std::size_t(c)] = BreakAfter;
    for (char c : {',', '.', ':', ';', ')'})
        t[std::size_t(c)] = CloseOrStop;
    t['\''] = Quote;
    t['"'] = Quote;
    return t;
}

constexpr std::array<Class, 128> classes = classTable();

bool isDigit(char16_t c) {
    return c >= '0' && c <= '9';
}

// For a character of the set: neither a letter, a digit nor the space.
bool isPunctuation(char16_t c) {
    return c != ' ' && !isDigit(c) && !((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
}

// The text's opportunities from the table, or false when the text is not plain prose. A digit
// next to punctuation may start a number ("3.5", "(12)"), whose breaks depend on the characters
// around it: such a text takes Qt's pass as well.
bool fromTable(const QString &text, std::vector<int> &out) {
    const char16_t *units = reinterpret_cast<const char16_t *>(text.utf16());
    const int length = int(text.size());
    Class before = Space;
    char16_t previous = ' ';
    for (int i = 0; i < length; ++i) {
        const char16_t c = units[i];
        const Class k = c < 128 ? classes[c] : Other;
        if (k == Other)
            return false;
        if (i > 0 && ((isDigit(c) && isPunctuation(previous)) ||
                      (isDigit(previous) && isPunctuation(c))))
            return false;
        if (i > 0 && k != Space &&
            (before == Space || (k == Word && before == BreakAfter) ||
             (k == Open && (before == BreakAfter || before == CloseOrStop))))
            out.push_back(i);
        before = k;
        previous = c;
    }
    out.push_back(length);
    return true;
}

} // namespace

std::vector<int> opportunities(const QString &text) {
    std::vector<int> out;
    if (text.isEmpty())
        return out;
    out.reserve(std::size_t(text.size() / 4 + 1));
    if (fromTable(text, out))
        return out;
    return opportunitiesFromQt(text);
}

std::vector<int> opportunitiesFromQt(const QString &text) {
    std::vector<int> out;
    const int length = int(text.size());
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    int from = 0;
    while (from < length) {
        int end = int(finder.toNextBoundary());
        if (end <= from || end > length)
            end = length;
        for (int i = from + 1; i < end; ++i)
            if (text.at(i - 1).isSpace() && !text.at(i).isSpace())
                out.push_back(i);
        out.push_back(end);
        from = end;
    }
    return out;
}

} // namespace pictavo::TextLineBreaks
