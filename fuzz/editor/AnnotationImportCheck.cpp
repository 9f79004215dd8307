#include "AnnotationImportCheck.h"

#include "editor/window/AnnotationImport.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace pictavo::fuzz {

namespace {
[[noreturn]] void importCheckDie(const char *what) {
    std::fprintf(stderr, "annotation import fuzz: %s\n", what);
    std::abort();
}
} // namespace

int checkAnnotationImport(const std::uint8_t *data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    AnnotationImport::Outcome outcome;
    try {
        outcome = AnnotationImport::decodeText(bytes, "fuzz.json");
    } catch (...) {
        importCheckDie("an exception escaped the import");
    }
    if (const auto *list = std::get_if<std::vector<Annotation>>(&outcome)) {
        const nlohmann::json parsed = nlohmann::json::parse(bytes, nullptr, false);
        if (!parsed.is_array() || parsed.size() != list->size())
            importCheckDie("an import succeeded without one annotation per item");
        return 0;
    }
    const nlohmann::json &reply = std::get<nlohmann::json>(outcome);
    if (!reply.is_object() || reply.value("ok", true) || !reply.contains("error") ||
        !reply["error"].is_string())
        importCheckDie("a failure without {\"ok\": false, \"error\": text}");
    const std::string &error = reply["error"].get_ref<const std::string &>();
    const bool named = error.rfind("annotations[", 0) == 0 || error == "invalid JSON: fuzz.json" ||
                       error.rfind("expected a JSON array of annotation objects (got ", 0) == 0;
    if (!named)
        importCheckDie("a failure that names neither the file nor an item");
    if (reply.size() > (reply.contains("tools") ? 3u : 2u))
        importCheckDie("a failure reply with unexpected keys");
    return 0;
}

} // namespace pictavo::fuzz
