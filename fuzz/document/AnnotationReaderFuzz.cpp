#include "AnnotationReaderFuzz.h"

#include "document/Annotation.h"
#include "foundation/DecodeError.h"

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

namespace pictavo::fuzz {

namespace {
[[noreturn]] void die(const char *what) {
    std::fprintf(stderr, "annotation reader fuzz: %s\n", what);
    std::abort();
}
} // namespace

int readAnnotation(const std::uint8_t *data, std::size_t size) {
    const auto *begin = reinterpret_cast<const char *>(data);
    const nlohmann::json j = nlohmann::json::parse(begin, begin + size, nullptr, false);
    if (j.is_discarded())
        return 0;
    std::optional<Annotation> first;
    try {
        first = Annotation::fromJson(j);
    } catch (const DecodeError &) {
        return 0; // refused as a whole: nothing was produced
    }
    // What was read must write (every number read is finite) and read back to a fixed point:
    // the first write normalises grouped and derived keys, the second must change nothing.
    try {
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

} // namespace pictavo::fuzz
