/*
 * Readers and writers for lists of numbers, where the nested forms reuse the flat ones for each
 * inner list. Every number written here passes through number() and so through its finite check.
 */
#include "video/model/ProjectCoding.h"

#include "foundation/JsonWrite.h"

namespace pictavo::projectcoding {

std::vector<double> readNumbers(const nlohmann::json &value, std::string_view key) {
    // The element has no key of its own; readList() adds the position, so a string at index 2 of
    // "blankBase" is reported from blankBase[2].
    return readList<double>(value, key,
                            [](const nlohmann::json &e) { return jsonread::number(e, ""); });
}

std::vector<std::vector<double>> readNumberLists(const nlohmann::json &value,
                                                 std::string_view key) {
    return readList<std::vector<double>>(
        value, key, [](const nlohmann::json &e) { return readNumbers(e, ""); });
}

OJson number(double value, std::string_view key) {
    return OJson(jsonwrite::finite(value, key));
}

OJson numbers(const std::vector<double> &list, std::string_view key) {
    OJson out = OJson::array();
    for (const double v : list)
        out.push_back(number(v, key));
    return out;
}

OJson numberLists(const std::vector<std::vector<double>> &lists, std::string_view key) {
    OJson out = OJson::array();
    for (const auto &list : lists)
        out.push_back(numbers(list, key));
    return out;
}

} // namespace pictavo::projectcoding
