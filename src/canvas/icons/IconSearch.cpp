/*
 * Turns a picker query into icon names. A query is first tried as a Japanese category word, then
 * as an English word that leads to one of those categories, and is otherwise taken as plain text.
 * Whichever applies gives a list of lower-case fragments, and a name is kept when it holds one of
 * them. The tables are built on first use and not changed afterwards, so references and pointers
 * into them stay valid.
 */
#include "canvas/icons/IconSearch.h"

#include "canvas/icons/Icons.h"

#include <algorithm>
#include <map>

namespace pictavo::IconSearch {

namespace {

// Fragments must be in lower case, because names are lowered before a case-sensitive comparison.
// Where a list runs over two literals, the first needs its trailing space, or two fragments would
// join into one.
QStringList iconSearchFragments(const char *list) {
    return QString::fromLatin1(list).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Blanks are spaces of every kind and tabs, not line breaks.
bool iconSearchBlank(QChar c) {
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

// Line breaks at either end survive, which QString::trimmed would remove. Text made of blanks
// alone comes back empty.
QString iconSearchTrim(const QString &text) {
    qsizetype start = 0, end = text.size();
    while (start < end && iconSearchBlank(text[start]))
        ++start;
    while (end > start && iconSearchBlank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

// Each value must be spelled exactly like a name in categoryHints, since matchNamesIn relies on
// that second lookup succeeding.
const std::map<QString, QString> &englishCategories() {
    static const std::map<QString, QString> table = {
        {"person", "人"},   {"people", "人"},  {"face", "顔"},        {"animal", "動物"},
        {"food", "食べ物"}, {"arrow", "矢印"}, {"media", "メディア"}, {"weather", "天気"},
        {"shape", "図形"},  {"money", "お金"}, {"time", "時間"},      {"place", "場所"},
    };
    return table;
}

const QStringList *categoryFragments(const QString &category) {
    for (const auto &[name, fragments] : categoryHints())
        if (name == category)
            return &fragments;
    return nullptr;
}

} // namespace

const std::vector<std::pair<QString, QStringList>> &categoryHints() {
    static const std::vector<std::pair<QString, QStringList>> table = {
        {"人", iconSearchFragments("user person contact users baby accessibility")},
        {"顔", iconSearchFragments("smile face frown meh annoyed laugh")},
        {"動物", iconSearchFragments("cat dog bird fish rabbit paw bug turtle snail squirrel rat")},
        {"食べ物", iconSearchFragments("apple coffee pizza cake utensils cup-soda ice-cream cookie "
                                       "egg beef sandwich carrot wheat")},
        {"矢印", iconSearchFragments("arrow chevron move corner redo undo")},
        {"チェック", iconSearchFragments("check badge-check")},
        {"十字", iconSearchFragments("crosshair plus target grip")},
        {"トンボ", iconSearchFragments("crosshair plus target")},
        {"星", iconSearchFragments("star sparkle")},
        {"ハート", iconSearchFragments("heart")},
        {"時間", iconSearchFragments("clock timer alarm hourglass calendar watch")},
        {"場所", iconSearchFragments("map pin navigation compass globe flag")},
        {"通信", iconSearchFragments("message mail send phone bell share rss wifi at-sign")},
        {"メディア", iconSearchFragments("play pause music video image camera film mic volume tv "
                                         "newspaper radio")},
        {"ファイル", iconSearchFragments("file folder clipboard book bookmark archive save")},
        {"天気", iconSearchFragments("sun cloud rain snow moon wind umbrella thermometer")},
        {"図形", iconSearchFragments("circle square triangle hexagon diamond shapes")},
        {"お金",
         iconSearchFragments("dollar coins credit-card banknote wallet piggy-bank receipt")},
        {"設定", iconSearchFragments("settings sliders cog wrench tool")},
    };
    return table;
}

QStringList matchNamesIn(const QStringList &names, const QString &query, int limit) {
    if (limit < 1)
        return {};
    limit = std::min(limit, maxLimit);
    const QString q = iconSearchTrim(query.toLower());
    if (q.isEmpty())
        return names.mid(0, limit);
    QStringList terms;
    // The category lookup takes the query as typed, the English one its trimmed and lowered form:
    // " Food " becomes "food", which leads to 食べ物 and so to apple, coffee and the rest.
    if (const QStringList *f = categoryFragments(query))
        terms = *f;
    else if (const auto it = englishCategories().find(q); it != englishCategories().end())
        terms = *categoryFragments(it->second);
    else
        terms = {q};
    QStringList out;
    for (const QString &name : names) {
        const QString lower = name.toLower();
        // A name is added once however many fragments it holds: "badge-check" holds both fragments
        // of チェック.
        if (std::any_of(terms.begin(), terms.end(),
                        [&](const QString &t) { return lower.contains(t); })) {
            out.push_back(name);
            if (out.size() >= limit)
                break;
        }
    }
    return out;
}

// Asking for emoji may block while that set is resolved. A set that could not be loaded gives an
// empty list.
QStringList matchNames(ObjectSource source, const QString &query, int limit) {
    IconSet *set = source == ObjectSource::emoji ? Icons::emoji() : Icons::lucide();
    return set ? matchNamesIn(set->names(), query, limit) : QStringList{};
}

} // namespace pictavo::IconSearch
