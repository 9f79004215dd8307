#include "AnnotationReaderFuzz.h"

#include "document/Annotation.h"
#include "document/JsonPieces.h"
#include "foundation/DecodeError.h"
#include "foundation/JsonRead.h"

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pictavo::fuzz {

namespace {
[[noreturn]] void die(const char *what) {
    std::fprintf(stderr, "annotation reader fuzz: %s\n", what);
    std::abort();
}

// What a text reader made of the input: what it read, or the text of the error it threw (a
// DecodeError, or nlohmann's for text that is no JSON or holds a number beyond double).
template <class T> struct Outcome {
    std::optional<T> read;
    std::string error;
    bool refusedAsNoJson() const { return !read && error.rfind("[json.exception.", 0) == 0; }
};

template <class T, class F> Outcome<T> outcomeOf(F &&read) {
    Outcome<T> out;
    try {
        out.read = read();
    } catch (const DecodeError &e) {
        out.error = e.what();
    } catch (const nlohmann::json::exception &e) {
        out.error = e.what();
    }
    return out;
}
} // namespace

int readAnnotation(const std::uint8_t *data, std::size_t size) {
    const auto *begin = reinterpret_cast<const char *>(data);
    const std::string_view text(begin, size);
    // The text reader must agree with the tree reader on every input: the same annotation, the
    // same error, or the same refusal of the text as JSON.
    const auto outcome = outcomeOf<Annotation>([&] { return Annotation::fromJsonText(text); });
    const std::optional<Annotation> &viaText = outcome.read;
    const std::string &textError = outcome.error;
    const nlohmann::json j = nlohmann::json::parse(begin, begin + size, nullptr, false);
    if (j.is_discarded()) {
        if (!outcome.refusedAsNoJson())
            die("the text reader accepted text that is no JSON");
        return 0;
    }
    std::optional<Annotation> first;
    try {
        first = Annotation::fromJson(j);
    } catch (const DecodeError &e) {
        if (viaText || textError != e.what())
            die("the text reader and the tree reader disagree on an error");
        return 0; // refused as a whole: nothing was produced
    }
    if (!viaText || !(*viaText == *first) || viaText->toJsonText() != first->toJsonText())
        die("the text reader and the tree reader read different annotations");
    // What was read must write (every number read is finite) and read back to a fixed point:
    // the first write normalises grouped and derived keys, the second must change nothing.
    try {
        // The same through the text writer and the text reader, to the byte: every number
        // written reads back to the bits it was written from.
        const std::string again = Annotation::fromJsonText(first->toJsonText()).toJsonText();
        if (Annotation::fromJsonText(again).toJsonText() != again)
            die("text -> read -> text is not stable");
        const auto once = first->toJson();
        const Annotation second = Annotation::fromJson(nlohmann::json(once));
        const auto twice = second.toJson();
        if (once != twice)
            die("write -> read -> write is not stable");
        if (!(Annotation::fromJson(nlohmann::json(twice)) == second))
            die("read -> write -> read is not stable");
    } catch (const Error &e) {
        std::fprintf(stderr, "%s\n", e.what());
        die("an accepted annotation failed to round-trip");
    }
    return 0;
}

int readAnnotationList(const std::uint8_t *data, std::size_t size) {
    const auto *begin = reinterpret_cast<const char *>(data);
    const std::string_view text(begin, size);
    const auto outcome =
        outcomeOf<std::vector<Annotation>>([&] { return Annotation::listFromJsonText(text); });
    const std::optional<std::vector<Annotation>> &viaText = outcome.read;
    // Cut in pieces as a long document is (or read whole where the pieces do not work out), the
    // text gives what it gives read whole.
    const auto pieced = outcomeOf<std::vector<Annotation>>([&] {
        std::vector<Annotation> out;
        if (!jsonpieces::readInPieces(text, "[", 3, [&](const jsonread::Dom &root) {
                out = Annotation::listFromJson(root, "");
            }))
            return Annotation::listFromJsonText(text);
        return out;
    });
    if (pieced.error != outcome.error || pieced.read.has_value() != viaText.has_value())
        die("the list read in pieces and read whole disagree on an error");
    if (viaText) {
        bool same = pieced.read->size() == viaText->size();
        for (std::size_t i = 0; same && i < viaText->size(); ++i)
            same = (*pieced.read)[i] == (*viaText)[i] &&
                   (*pieced.read)[i].toJsonText() == (*viaText)[i].toJsonText();
        if (!same)
            die("the list read in pieces and read whole read different annotations");
    }
    const nlohmann::json j = nlohmann::json::parse(begin, begin + size, nullptr, false);
    if (j.is_discarded()) {
        if (!outcome.refusedAsNoJson())
            die("the list reader accepted text that is no JSON");
        return 0;
    }
    if (!j.is_array()) {
        if (viaText || outcome.refusedAsNoJson())
            die("the list reader took something other than an array");
        return 0;
    }
    std::vector<Annotation> viaTree;
    for (std::size_t i = 0; i < j.size(); ++i) {
        try {
            viaTree.push_back(Annotation::fromJson(j[i]));
        } catch (const DecodeError &e) {
            if (viaText || outcome.error != e.within(jsonread::elementKey("", i)).what())
                die("the list reader and the tree reader disagree on an error");
            return 0;
        }
    }
    if (!viaText || viaText->size() != viaTree.size())
        die("the list reader refused a list the tree reader reads");
    for (std::size_t i = 0; i < viaTree.size(); ++i)
        if (!((*viaText)[i] == viaTree[i]) || (*viaText)[i].toJsonText() != viaTree[i].toJsonText())
            die("the list reader and the tree reader read different annotations");
    return 0;
}

} // namespace pictavo::fuzz
