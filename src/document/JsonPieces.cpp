#include "document/JsonPieces.h"

#include "imaging/ParallelBands.h"

#include <QRandomGenerator>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

namespace pictavo::jsonpieces {

namespace {

using jsonread::Dom;

// Arrays shorter than this are parsed whole, and no part is made shorter: below it, handing the
// parts to other threads costs more than it saves.
constexpr std::size_t kMinPieceBytes = 128u << 10;

// Parsers of a capacity above this are let go after the reading rather than kept for the next.
constexpr std::size_t kKeptParserBytes = 8u << 20;
constexpr std::size_t kKeptParsers = 8;

bool isBlank(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// The comma before the '{' at `open` when a '}' stands before it (blanks aside), or npos.
std::size_t commaBefore(std::string_view text, std::size_t open) {
    std::size_t i = open;
    while (i > 0 && isBlank(text[i - 1]))
        --i;
    if (i == 0 || text[i - 1] != ',')
        return std::string_view::npos;
    const std::size_t comma = --i;
    while (i > 0 && isBlank(text[i - 1]))
        --i;
    return i > 0 && text[i - 1] == '}' ? comma : std::string_view::npos;
}

std::size_t offset(std::string_view text, const void *at) {
    return static_cast<std::size_t>(static_cast<const char *>(at) - text.data());
}

// How the objects of the array whose first element begins at `from` begin: the first one's '{' and its first key, quoted
// (objects of nested arrays mostly begin otherwise). Empty when no object follows `from`.
std::string_view objectLead(std::string_view text, std::size_t from) {
    while (from < text.size() && isBlank(text[from]))
        ++from;
    if (text.substr(from, 2) != "{\"")
        return {};
    for (std::size_t i = from + 2; i < text.size() && i < from + 64; ++i) {
        if (text[i] == '\\')
            return {};
        if (text[i] == '"')
            return text.substr(from, i + 1 - from);
    }
    return {};
}

// The first comma at or after `at` and before `end` of a "}, " before `lead`, or npos.
std::size_t cutAtOrAfter(std::string_view text, std::string_view lead, std::size_t at,
                         std::size_t end) {
    for (std::size_t from = at; from < text.size(); ++from) {
        const void *brace = std::memchr(text.data() + from, '{', text.size() - from);
        if (!brace)
            break;
        from = offset(text, brace);
        if (text.compare(from, lead.size(), lead) != 0)
            continue;
        const std::size_t comma = commaBefore(text, from);
        if (comma == std::string_view::npos || comma < at)
            continue;
        return comma < end ? comma : std::string_view::npos;
    }
    return std::string_view::npos;
}

// The last comma of a "}, " before `lead` after `after`, or npos.
std::size_t lastCutAfter(std::string_view text, std::string_view lead, std::size_t after) {
    for (std::size_t end = text.size(); end > after + 1;) {
        const void *brace = memrchr(text.data() + after + 1, '{', end - after - 1);
        if (!brace)
            break;
        end = offset(text, brace);
        if (text.compare(end, lead.size(), lead) != 0)
            continue;
        if (const std::size_t comma = commaBefore(text, end);
            comma != std::string_view::npos && comma > after)
            return comma;
    }
    return std::string_view::npos;
}

// The parsers of the parts, kept between readings so that their buffers are not allocated and
// faulted in again for every document.
struct PieceParser {
    simdjson::dom::parser parser;
    std::string padded;
};

class ParserShelf {
public:
    std::unique_ptr<PieceParser> take() {
        const std::lock_guard lock(mutex_);
        if (kept_.empty())
            return std::make_unique<PieceParser>();
        auto p = std::move(kept_.back());
        kept_.pop_back();
        return p;
    }
    void give(std::unique_ptr<PieceParser> p) {
        if (p->parser.capacity() > kKeptParserBytes)
            return;
        const std::lock_guard lock(mutex_);
        if (kept_.size() < kKeptParsers)
            kept_.push_back(std::move(p));
    }

private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<PieceParser>> kept_;
};

ParserShelf &shelf() {
    static ParserShelf s;
    return s;
}

// The reading in pieces running on this thread: its marker, the runs parsed as arrays, and how
// often a list reader took the marker.
struct Seam {
    std::string_view marker;
    const std::vector<Dom> *runs = nullptr;
    int taken = 0;
};
constinit thread_local Seam *currentSeam = nullptr;

class SeamScope {
public:
    explicit SeamScope(Seam &seam) : outer_(currentSeam) { currentSeam = &seam; }
    ~SeamScope() { currentSeam = outer_; }
    SeamScope(const SeamScope &) = delete;
    SeamScope &operator=(const SeamScope &) = delete;

private:
    Seam *outer_;
};

// A string no text holds by chance: made anew for every reading.
std::string freshMarker() {
    char digits[33];
    const quint64 a = QRandomGenerator::global()->generate64();
    const quint64 b = QRandomGenerator::global()->generate64();
    std::snprintf(digits, sizeof digits, "%016llx%016llx", static_cast<unsigned long long>(a),
                  static_cast<unsigned long long>(b));
    return std::string("pieces:") + digits;
}

} // namespace

std::vector<std::size_t> cutsBetweenObjects(std::string_view text, std::size_t from, int pieces) {
    const std::size_t size = text.size();
    if (pieces < 2 || from >= size)
        return {};
    const std::string_view lead = objectLead(text, from);
    if (lead.empty())
        return {};
    // The parts share the array's text (what comes before it, a document's other fields and
    // its image, is quick to parse): the stand-in takes half a share from each end of it.
    const std::size_t share = (size - from) / static_cast<std::size_t>(pieces);
    const std::size_t first = cutAtOrAfter(text, lead, from + share / 2, size);
    if (first == std::string_view::npos)
        return {};
    std::size_t last = cutAtOrAfter(text, lead, std::max(first + 1, size - share / 2), size);
    if (last == std::string_view::npos)
        last = lastCutAfter(text, lead, first);
    if (last == std::string_view::npos)
        return {};
    std::vector<std::size_t> cuts{first};
    const int runs = pieces - 1;
    for (int r = 1; r < runs; ++r) {
        const std::size_t target =
            first + (last - first) * static_cast<std::size_t>(r) / static_cast<std::size_t>(runs);
        const std::size_t c = cutAtOrAfter(text, lead, std::max(target, cuts.back() + 1), last);
        if (c == std::string_view::npos)
            break;
        cuts.push_back(c);
    }
    cuts.push_back(last);
    return cuts;
}

namespace {

// readInPieces with the array's first element at `from`.
bool readFrom(std::string_view text, std::size_t from, int pieces,
              const std::function<void(const Dom &)> &read) {
    const std::vector<std::size_t> cuts = cutsBetweenObjects(text, from, pieces);
    if (cuts.size() < 2)
        return false;

    // Part 0 is the stand-in; part k ≥ 1 the run between cuts k − 1 and k.
    const std::string marker = freshMarker();
    const std::string quoted = ",\"" + marker + "\"";
    const int parts = static_cast<int>(cuts.size());
    std::vector<std::unique_ptr<PieceParser>> parsers;
    for (int k = 0; k < parts; ++k)
        parsers.push_back(shelf().take());
    std::vector<Dom> roots(static_cast<std::size_t>(parts));
    std::vector<char> parsed(static_cast<std::size_t>(parts), 0);
    imaging::forEachPiece(parts, [&](int k) {
        PieceParser &p = *parsers[static_cast<std::size_t>(k)];
        Dom &root = roots[static_cast<std::size_t>(k)];
        bool ok;
        if (k == 0) {
            ok = jsonread::parsePadded(p.parser, p.padded,
                                       {text.substr(0, cuts.front()), quoted,
                                        text.substr(cuts.back())},
                                       root);
        } else {
            const std::size_t begin = cuts[static_cast<std::size_t>(k) - 1] + 1;
            const std::size_t end = cuts[static_cast<std::size_t>(k)];
            ok = jsonread::parsePadded(p.parser, p.padded,
                                       {"[", text.substr(begin, end - begin), "]"}, root) &&
                 root.is_array();
        }
        parsed[static_cast<std::size_t>(k)] = ok;
    });
    struct GiveBack {
        std::vector<std::unique_ptr<PieceParser>> &parsers;
        ~GiveBack() {
            for (auto &p : parsers)
                shelf().give(std::move(p));
        }
    } giveBack{parsers};
    if (std::find(parsed.begin(), parsed.end(), 0) != parsed.end())
        return false;

    const std::vector<Dom> runs(roots.begin() + 1, roots.end());
    Seam seam{marker, &runs};
    const SeamScope scope(seam);
    const jsonread::detail::ParseMemos memos;
    try {
        read(roots.front());
    } catch (...) {
        if (seam.taken != 1)
            return false; // the error may be the marker's: read the text whole
        throw;
    }
    return seam.taken == 1;
}

} // namespace

bool readInPieces(std::string_view text, std::string_view anchor,
                  const std::function<void(const Dom &)> &read) {
    const std::size_t at = text.find(anchor);
    if (at == std::string_view::npos)
        return false;
    const int cores = std::clamp(QThread::idealThreadCount(), 1, 8);
    const int pieces = static_cast<int>(std::min<std::size_t>(
        static_cast<std::size_t>(cores), (text.size() - at) / kMinPieceBytes));
    return pieces >= 2 && readFrom(text, at + anchor.size(), pieces, read);
}

bool readInPieces(std::string_view text, std::string_view anchor, int pieces,
                  const std::function<void(const Dom &)> &read) {
    const std::size_t at = text.find(anchor);
    return at != std::string_view::npos && readFrom(text, at + anchor.size(), pieces, read);
}

std::vector<Dom> elementsWithSeam(const simdjson::dom::array &list) {
    std::vector<Dom> out;
    out.reserve(list.size());
    Seam *seam = currentSeam;
    for (const Dom e : list) {
        std::string_view s;
        if (seam && e.is_string() && e.get_string().get(s) == simdjson::SUCCESS &&
            s == seam->marker) {
            if (++seam->taken == 1)
                for (const Dom &run : *seam->runs)
                    for (const Dom x : simdjson::dom::array(run))
                        out.push_back(x);
            continue;
        }
        out.push_back(e);
    }
    return out;
}

} // namespace pictavo::jsonpieces
