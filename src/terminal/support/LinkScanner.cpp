#include "terminal/support/LinkScanner.h"

#include <QChar>

#include <array>
#include <optional>
#include <string_view>

namespace pictavo::term {

// The three alternatives: a URL, a path with an explicit start, a relative path with a dot.
const char *const implicitLinkExpression =
    R"((?:https?://|mailto:|ftp://|file:|ssh:|git://|ssh://|tel:|magnet:|ipfs://|ipns://|)"
    R"(gemini://|gopher://|news:)(?:(?:\[[:0-9a-fA-F]+\](?::[0-9]+)?)|)"
    R"([\w\-.~:/?#@!$&*+,;=%]+(?:[\(\[]\w*[\)\]])?)+(?<![,.]))"
    R"(|(?:\.\.\/|\.\/|(?<!\w)~\/|(?:[\w][\w\-.]*\/)*(?<!\w)\$[A-Za-z_]\w*\/|)"
    R"(\.[\w][\w\-.]*\/|(?<![\w~\/])\/(?!\/)))"
    R"((?:(?=[\w\-.~:\/?#@!$&*+;=%]*\.)[\w\-.~:\/?#@!$&*+;=%]+)"
    R"((?:(?<!:) (?!\w+:\/\/)[\w\-.~:\/?#@!$&*+;=%]*[\/.])*(?<!:)(?: +(?= *$))?)"
    R"(|(?![\w\-.~:\/?#@!$&*+;=%]*\.)[\w\-.~:\/?#@!$&*+;=%]+)"
    R"((?:(?<!:) (?!\w+:\/\/)[\w\-.~:\/?#@!$&*+;=%]+)*(?<!:)(?: +(?= *$))?))"
    R"(|(?=[\w\-.~:\/?#@!$&*+;=%]*\.)(?<!\w)[\w][\w\-.]*\/[\w\-.~:\/?#@!$&*+;=%]+)"
    R"((?:(?<!:) (?!\w+:\/\/)[\w\-.~:\/?#@!$&*+;=%]*[\/.])*(?<!:)(?: +(?= *$))?)";

namespace {
// Per thread, as the scans themselves run: see linkScanStepsOnThisThread. Every character class
// below counts its calls, so that a walk over the text, however written, shows in the count.
thread_local std::uint64_t stepsHere = 0;
} // namespace

bool isLinkWordCharacter(char32_t c) {
    ++stepsHere;
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_';
    if (c == 0x200C || c == 0x200D)
        return true;
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Punctuation_Connector:
        return true;
    default:
        return false;
    }
}

namespace {

constexpr std::size_t none = std::size_t(-1);

bool isOneOf(char32_t c, std::string_view set) {
    return c < 0x80 && set.find(char(c)) != std::string_view::npos;
}

bool isUrlCharacter(char32_t c) {
    return isLinkWordCharacter(c) || isOneOf(c, "-.~:/?#@!$&*+,;=%");
}
bool isPathCharacter(char32_t c) {
    return c != ',' && isUrlCharacter(c);
}
bool isSegmentCharacter(char32_t c) {
    return isLinkWordCharacter(c) || c == '-' || c == '.';
}
bool isHexOrColon(char32_t c) {
    ++stepsHere;
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':';
}
bool isDigit(char32_t c) {
    ++stepsHere;
    return c >= '0' && c <= '9';
}
bool isNameStart(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// In the expression's order; "ssh:" also stands for "ssh://", whose "//" the URL characters
// after it take.
constexpr std::array<std::u32string_view, 14> schemes = {
    U"https://", U"http://", U"mailto:", U"ftp://",  U"file:",     U"ssh:",      U"git://",
    U"tel:",     U"magnet:", U"ipfs://", U"ipns://", U"gemini://", U"gopher://", U"news:"};

// Per position of the text: where each character-class run starting there ends, and the
// nearest characters of some kinds.
struct ScanTables {
    std::vector<std::size_t> word, url, path, segment, hex, digits;
    std::vector<std::size_t> nextDot, segmentChain, lastSlashOrDot, colonRunStart;
    std::vector<bool> spacesToEnd;
};

// Texts up to this length reuse their thread's tables: a hover looks links up again and again,
// and allocating and releasing the tables each time costs more than the scan.
constexpr std::size_t reusedTablesLimit = 1 << 16;

// Every quantifier of the expression runs over one character class, so each choice a
// backtracking engine would explore is settled by where a run of that class ends (worked out
// once, right to left) or by the nearest character of some kind (worked out once).
class Scanner {
public:
    Scanner(std::u32string_view text, ScanTables &tables)
        : c_(text), n_(text.size()), word_(tables.word), url_(tables.url), path_(tables.path),
          segment_(tables.segment), hex_(tables.hex), digits_(tables.digits),
          nextDot_(tables.nextDot), segmentChain_(tables.segmentChain),
          lastSlashOrDot_(tables.lastSlashOrDot), colonRunStart_(tables.colonRunStart),
          spacesToEnd_(tables.spacesToEnd) {
        fillRunEnds(word_, isLinkWordCharacter);
        fillRunEnds(url_, isUrlCharacter);
        fillRunEnds(path_, isPathCharacter);
        fillRunEnds(segment_, isSegmentCharacter);
        fillRunEnds(hex_, isHexOrColon);
        fillRunEnds(digits_, isDigit);
        stepsHere += 2 * n_; // the two passes below
        nextDot_.assign(n_ + 1, n_);
        spacesToEnd_.assign(n_ + 1, true);
        segmentChain_.assign(n_ + 1, n_);
        for (std::size_t i = n_; i-- > 0;) {
            nextDot_[i] = c_[i] == '.' ? i : nextDot_[i + 1];
            spacesToEnd_[i] = c_[i] == ' ' && spacesToEnd_[i + 1];
            const std::size_t s = segment_[i];
            segmentChain_[i] =
                isLinkWordCharacter(c_[i]) && at(s) == '/' ? segmentChain_[s + 1] : i;
        }
        lastSlashOrDot_.assign(n_ + 1, none);
        colonRunStart_.assign(n_ + 1, 0);
        for (std::size_t k = 1; k <= n_; ++k) {
            const char32_t prev = c_[k - 1];
            lastSlashOrDot_[k] = prev == '/' || prev == '.' ? k - 1 : lastSlashOrDot_[k - 1];
            colonRunStart_[k] = prev == ':' ? colonRunStart_[k - 1] : k;
        }
    }

    std::vector<TextSpan> findAll() const {
        std::vector<TextSpan> out;
        std::size_t i = 0;
        while (i < n_) {
            ++stepsHere;
            if (const auto end = matchAt(i)) {
                out.push_back({i, *end});
                i = *end;
            } else {
                ++i;
            }
        }
        return out;
    }

private:
    // NUL stands for "no character": past the end, and before the start.
    char32_t at(std::size_t i) const { return i < n_ ? c_[i] : U'\0'; }
    char32_t before(std::size_t i) const { return i > 0 ? c_[i - 1] : U'\0'; }
    bool wordBefore(std::size_t i) const { return i > 0 && isLinkWordCharacter(c_[i - 1]); }
    bool startsWith(std::size_t i, std::u32string_view s) const {
        return c_.substr(std::min(i, n_)).starts_with(s);
    }

    template <typename Pred> void fillRunEnds(std::vector<std::size_t> &ends, Pred inClass) const {
        ends.assign(n_ + 1, n_);
        for (std::size_t i = n_; i-- > 0;)
            ends[i] = inClass(c_[i]) ? ends[i + 1] : i;
    }

    std::optional<std::size_t> matchAt(std::size_t i) const {
        if (auto end = url(i))
            return end;
        if (auto end = path(i))
            return end;
        return relativePath(i);
    }

    // Runs of URL characters, each optionally closed by one bracketed group, and bracketed
    // hosts with an optional port; the longest such text that does not end in "," or ".".
    std::optional<std::size_t> url(std::size_t i) const {
        std::size_t q = none;
        for (std::u32string_view scheme : schemes)
            if (startsWith(i, scheme)) {
                q = i + scheme.size();
                break;
            }
        if (q == none)
            return std::nullopt;
        std::optional<std::size_t> best;
        while (q < n_) {
            ++stepsHere;
            if (isUrlCharacter(c_[q])) {
                const std::size_t runEnd = url_[q];
                std::size_t e = runEnd;
                while (e > q && (c_[e - 1] == ',' || c_[e - 1] == '.')) {
                    ++stepsHere;
                    --e;
                }
                if (e > q)
                    best = e;
                q = runEnd;
                if (at(q) == '(' || at(q) == '[') {
                    const std::size_t close = word_[q + 1];
                    if (at(close) == ')' || at(close) == ']') {
                        q = close + 1;
                        best = q;
                        continue;
                    }
                }
            }
            if (at(q) != '[')
                break;
            const std::size_t close = hex_[q + 1];
            if (close == q + 1 || at(close) != ']')
                break;
            q = close + 1;
            if (at(q) == ':' && isDigit(at(q + 1)))
                q = digits_[q + 1];
            best = q;
        }
        return best;
    }

    // A path with an explicit start: "../", "./", "~/", "$NAME/" (after word segments),
    // ".dir/" or a lone "/". Each start is tried in turn until one is followed by a path.
    std::optional<std::size_t> path(std::size_t i) const {
        const char32_t c0 = at(i), c1 = at(i + 1);
        if (c0 == '.' && c1 == '.' && at(i + 2) == '/')
            if (auto end = pathBody(i + 3))
                return end;
        if (c0 == '.' && c1 == '/')
            if (auto end = pathBody(i + 2))
                return end;
        if (c0 == '~' && c1 == '/' && !wordBefore(i))
            if (auto end = pathBody(i + 2))
                return end;
        const std::size_t dollar = segmentChain_[i];
        if (at(dollar) == '$' && (dollar > i || !wordBefore(i)) && isNameStart(at(dollar + 1))) {
            const std::size_t nameEnd = word_[dollar + 2];
            if (at(nameEnd) == '/')
                if (auto end = pathBody(nameEnd + 1))
                    return end;
        }
        if (c0 == '.' && isLinkWordCharacter(c1)) {
            const std::size_t slash = segment_[i + 1];
            if (at(slash) == '/')
                if (auto end = pathBody(slash + 1))
                    return end;
        }
        const char32_t b = before(i);
        if (c0 == '/' && c1 != '/' && !(isLinkWordCharacter(b) || b == '~' || b == '/'))
            return pathBody(i + 1);
        return std::nullopt;
    }

    // A relative path "word/..." whose first run holds a ".".
    std::optional<std::size_t> relativePath(std::size_t i) const {
        if (!isLinkWordCharacter(at(i)) || wordBefore(i) || nextDot_[i] >= path_[i])
            return std::nullopt;
        const std::size_t slash = segment_[i];
        if (at(slash) != '/')
            return std::nullopt;
        return dottedBody(slash + 1);
    }

    std::optional<std::size_t> pathBody(std::size_t p) const {
        if (nextDot_[p] < path_[p])
            return dottedBody(p);
        return plainBody(p);
    }

    struct PathRun {
        std::size_t end;
        // The run ended in ":", which the path leaves out and cannot go on after.
        bool last;
    };
    // The run of path characters at `s`, without a trailing ":" run; none when nothing is left.
    std::optional<PathRun> pathRun(std::size_t s) const {
        const std::size_t r = path_[s];
        if (r == s)
            return std::nullopt;
        if (c_[r - 1] != ':')
            return PathRun{r, false};
        const std::size_t e = colonRunStart_[r];
        return e > s ? std::optional(PathRun{e, true}) : std::nullopt;
    }

    // A run of path characters and then more segments after single spaces, each segment cut
    // after its last "/" or ".".
    std::optional<std::size_t> dottedBody(std::size_t p) const {
        const auto first = pathRun(p);
        if (!first || first->last)
            return first ? std::optional(first->end) : std::nullopt;
        std::size_t q = first->end;
        while (mayContinueAfter(q)) {
            ++stepsHere;
            const std::size_t s = q + 1;
            const std::size_t cut = lastSlashOrDot_[path_[s]];
            if (cut == none || cut < s)
                break;
            q = cut + 1;
        }
        return trailingSpaces(q);
    }

    // Whole runs of path characters after single spaces; the text never ends in ":".
    std::optional<std::size_t> plainBody(std::size_t p) const {
        const auto first = pathRun(p);
        if (!first || first->last)
            return first ? std::optional(first->end) : std::nullopt;
        std::size_t q = first->end;
        while (mayContinueAfter(q)) {
            ++stepsHere;
            const auto next = pathRun(q + 1);
            if (!next)
                break;
            if (next->last)
                return next->end;
            q = next->end;
        }
        return trailingSpaces(q);
    }

    // A space, not after ":" and not before "word://", may join another segment.
    bool mayContinueAfter(std::size_t q) const {
        if (at(q) != ' ' || before(q) == ':')
            return false;
        const std::size_t w = word_[q + 1];
        return !(w > q + 1 && startsWith(w, U"://"));
    }

    // Spaces that run to the end of the text belong to the path.
    std::size_t trailingSpaces(std::size_t q) const { return q < n_ && spacesToEnd_[q] ? n_ : q; }

    std::u32string_view c_;
    std::size_t n_;
    std::vector<std::size_t> &word_, &url_, &path_, &segment_, &hex_, &digits_;
    std::vector<std::size_t> &nextDot_, &segmentChain_, &lastSlashOrDot_, &colonRunStart_;
    std::vector<bool> &spacesToEnd_;
};

} // namespace

std::uint64_t linkScanStepsOnThisThread() {
    return stepsHere;
}

std::vector<TextSpan> findImplicitLinks(std::u32string_view text) {
    if (text.empty())
        return {};
    if (text.size() <= reusedTablesLimit) {
        thread_local ScanTables tables;
        return Scanner(text, tables).findAll();
    }
    ScanTables tables;
    return Scanner(text, tables).findAll();
}

} // namespace pictavo::term
