/*
 * Turns the command name in a request into the catalogue's spelling, and builds the error text
 * with suggestions for a name that is unknown. A request passes through commandOf, which hands its
 * "cmd" to canonical; unknownCommandMessage is a separate step that tries looser and looser
 * matches until one gives a suggestion. The lower-cased and split forms of the catalogue are built
 * once, on first use, in the order of CommandManifest::entries(), so one index serves all three
 * lists. The catalogue must therefore keep its content and order after that first use.
 */
#include "control/catalogue/CommandNames.h"

#include "control/catalogue/CommandManifest.h"

#include <QString>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <vector>

namespace pictavo::CommandNames {

namespace {

// Composes to NFC first, so that equal-looking text gives equal pieces, then cuts at each grapheme
// boundary. Empty text gives an empty list.
std::vector<QString> graphemes(std::string_view text) {
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
                          .normalized(QString::NormalizationForm_C);
    std::vector<QString> out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        out.push_back(s.mid(start, end - start));
        start = end;
    }
    return out;
}

std::string lower(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
        .toLower()
        .toStdString();
}

// The catalogue names lower-cased, in catalogue order, and the same split into characters.
const std::vector<std::string> &lowerNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const CommandEntry &e : CommandManifest::entries())
            out.push_back(lower(e.name));
        return out;
    }();
    return names;
}

const std::vector<std::vector<QString>> &lowerNameCharacters() {
    static const std::vector<std::vector<QString>> names = [] {
        std::vector<std::vector<QString>> out;
        for (const std::string &n : lowerNames())
            out.push_back(graphemes(n));
        return out;
    }();
    return names;
}

// Levenshtein distance that keeps only two rows of the table: prev is the finished row for i - 1
// characters of x, cur the one being filled. "addtxt" against "addtext" gives 1, for the one
// inserted "e".
int distance(const std::vector<QString> &x, const std::vector<QString> &y) {
    if (x.empty())
        return static_cast<int>(y.size());
    if (y.empty())
        return static_cast<int>(x.size());
    std::vector<int> prev(y.size() + 1), cur(y.size() + 1);
    for (std::size_t j = 0; j <= y.size(); ++j)
        prev[j] = static_cast<int>(j);
    for (std::size_t i = 1; i <= x.size(); ++i) {
        cur[0] = static_cast<int>(i);
        for (std::size_t j = 1; j <= y.size(); ++j) {
            const int substitution = prev[j - 1] + (x[i - 1] == y[j - 1] ? 0 : 1);
            cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, substitution});
        }
        std::swap(prev, cur);
    }
    // The last swap moved the finished row into prev, so the result is read there and not in cur.
    return prev[y.size()];
}

std::string baseText(std::string_view name) {
    return "unknown cmd '" + std::string(name) +
           "'. Command names are the camelCase control commands listed by `manifest` "
           "(e.g. addText), not MCP tool names (pictavo_add_text → addText)";
}

} // namespace

// Joins the pieces between underscores, upper-casing the first character of each piece after the
// first: "add_text" becomes "add" + "Text". The first piece keeps its case, so "Add_text" gives
// "AddText", which counts only if the catalogue has that exact spelling.
std::string canonical(std::string_view name) {
    if (name.find('_') == std::string_view::npos)
        return std::string(name);
    std::string joined;
    bool first = true;
    std::size_t at = 0;
    // An underscore at the very end leaves at equal to name.size(), which yields one last empty
    // piece; after the final piece at is size + 1 and the loop ends.
    while (at <= name.size()) {
        const std::size_t end = std::min(name.find('_', at), name.size());
        std::string piece(name.substr(at, end - at));
        at = end + 1;
        // Leading, trailing and doubled underscores give empty pieces, so "_add__text" also joins
        // to "addText".
        if (piece.empty())
            continue;
        if (!first) {
            // Upper-case the first character (a whole UTF-8 sequence), keep the rest.
            QString q = QString::fromStdString(piece);
            const qsizetype firstLen = q.size() > 1 && q[0].isHighSurrogate() ? 2 : 1;
            q = q.left(firstLen).toUpper() + q.mid(firstLen);
            piece = q.toStdString();
        }
        joined += piece;
        first = false;
    }
    return CommandManifest::contains(joined) ? joined : std::string(name);
}

// A returned name need not exist in the catalogue: an unknown "cmd" comes back as sent, and only a
// missing or non-string one gives none.
std::optional<std::string> commandOf(const nlohmann::json &request) {
    if (!request.is_object())
        return std::nullopt;
    const auto it = request.find("cmd");
    if (it == request.end() || !it->is_string())
        return std::nullopt;
    return canonical(it->get_ref<const std::string &>());
}

int editDistance(std::string_view a, std::string_view b) {
    return distance(graphemes(a), graphemes(b));
}

// Tries three matches in turn: the same name apart from case and underscores, then names within a
// small edit distance, then names that contain the query. The message quotes the name as sent,
// while matching uses the lower-cased query without underscores, so "Add_Text" is looked up as
// "addtext".
std::string unknownCommandMessage(std::string_view name) {
    std::string query = lower(name);
    query.erase(std::remove(query.begin(), query.end(), '_'), query.end());
    const auto &entries = CommandManifest::entries();

    const auto &lowered = lowerNames();
    if (!query.empty()) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (lowered[i] == query)
                return "unknown cmd '" + std::string(name) + "' — did you mean '" +
                       std::string(entries[i].name) + "'? (command names are camelCase)";
        }
    }
    const std::string base = baseText(name);
    const std::vector<QString> queryCharacters = graphemes(query);
    const int n = static_cast<int>(queryCharacters.size());
    // With one or two characters, a single edit or a substring match would fit too many names to
    // be a useful hint.
    if (n < 3)
        return base;

    // The allowed distance grows with the length: 1 edit for 3 to 7 characters, 2 for 8 to 11, and
    // 3 from 12 on.
    const int threshold = std::clamp(n / 4, 1, 3);
    std::vector<std::pair<int, std::string_view>> candidates;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const int d = distance(lowerNameCharacters()[i], queryCharacters);
        if (d <= threshold)
            candidates.emplace_back(d, entries[i].name);
    }
    if (!candidates.empty()) {
        // Pairs sort by distance first and by name on a tie, so the closest name leads and the
        // order is stable between calls.
        std::sort(candidates.begin(), candidates.end());
        std::string text = "unknown cmd '" + std::string(name) + "' — did you mean '" +
                           std::string(candidates[0].second) + "'?";
        if (candidates.size() >= 2) {
            text += " (or: ";
            // The first candidate is already in the question, so at most four more follow it.
            for (std::size_t i = 1; i < candidates.size() && i <= 4; ++i) {
                if (i > 1)
                    text += ", ";
                text += candidates[i].second;
            }
            text += ")";
        }
        return text;
    }

    // Nothing was close enough, so the query may be a fragment: "volume" is too far from
    // "setMasterVolume" by distance but is contained in it. At most six such names are listed,
    // alphabetically.
    std::vector<std::string_view> similar;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (lowered[i].find(query) != std::string::npos)
            similar.push_back(entries[i].name);
    }
    if (similar.empty())
        return base;
    std::sort(similar.begin(), similar.end());
    std::string text = base + ". Similar: ";
    for (std::size_t i = 0; i < similar.size() && i < 6; ++i) {
        if (i > 0)
            text += ", ";
        text += similar[i];
    }
    return text;
}

} // namespace pictavo::CommandNames
